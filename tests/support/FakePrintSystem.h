#pragma once

#include "allocation/PrintSystem.h"

#include <QList>

// A print system with one queue whose state and answers a test sets;
// installed for its lifetime. It keeps what was submitted.
class FakePrintSystem : public CPrintSystem {
public:
    explicit FakePrintSystem(QString queueName) { queue.name = std::move(queueName); }
    FakePrintSystem(const FakePrintSystem&) = delete;
    FakePrintSystem& operator=(const FakePrintSystem&) = delete;
    ~FakePrintSystem() override { SetPrintSystem(nullptr); }
    void Install() { SetPrintSystem(this); }

    bool FindQueue(const QString& name, Queue* found, QString* error) override {
        if (!name.isEmpty() && name != queue.name) {
            *error = QStringLiteral("Printer \"%1\" not found.").arg(name);
            return false;
        }
        *found = queue;
        return true;
    }
    int Submit(const QString&, const QString&, const QByteArray& pdf, QString* error) override {
        if (!refusal.isEmpty()) {
            *error = refusal;
            return 0;
        }
        submitted.append(pdf);
        return nextJob++;
    }
    JobState StateOf(const QString&, int) override { return jobState; }

    Queue queue;
    QString refusal;  // Submit's answer when set
    JobState jobState = JobState::Pending;
    int nextJob = 7;
    QList<QByteArray> submitted;
};
