#pragma once

#include <QObject>

#include <functional>

class CMainFrame;
class QSocketNotifier;

// A system shutdown, a closed terminal or Ctrl-C (SIGTERM, SIGHUP, SIGINT)
// ends the program the way Exit does, without asking anything: the handlers
// only write the signal's number into a pipe, and the event loop reads it
// and runs the stop on the user-interface thread. One instance at a time.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    // stop runs once per signal received; the program then ends with status 0.
    explicit ShutdownSignals(std::function<void()> stop, QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~ShutdownSignals() override;

    // False when the pipe or a handler could not be set up (the default
    // handlers then stay, and the reason is on standard error).
    bool IsActive() const { return m_active; }

private:
    void OnSignal();

    std::function<void()> m_stop;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};

// What Exit saves, without a question: the current customer data (a failure
// is logged, nobody is left to answer) and the department list's column
// ratio when it was changed.
void SaveForShutdown(CMainFrame& frame);
