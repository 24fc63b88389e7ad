#pragma once

#include <QByteArray>
#include <QString>

// The system's print queues (CUPS) as the system-printer ticket backend
// uses them. The program talks to libcups; tests install a stand-in with
// the queue and job states they need (SetPrintSystem).
class CPrintSystem {
public:
    struct Queue {
        QString name;  // the queue's own name (the default queue's too)
        bool accepting = true;
        bool stopped = false;  // disabled: jobs would wait in the queue
        QString reasons;       // printer-state-reasons, for messages
        // The default medium's printable area, in inches.
        double width = 8.5;
        double length = 11.0;
        double left = 0.25;
        double top = 0.25;
        double right = 0.25;
        double bottom = 0.25;
    };
    // The print system's own job states (IPP job-state).
    enum class JobState { Unknown, Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };

    virtual ~CPrintSystem() = default;
    // The queue by name (empty: the default queue); false when there is none.
    virtual bool FindQueue(const QString& name, Queue* queue, QString* error) = 0;
    // Sends a PDF as one job: its job id, or 0 when the queue refused it
    // (*error holds the print system's answer).
    virtual int Submit(const QString& queue, const QString& title, const QByteArray& pdf,
                       QString* error) = 0;
    // The state of a job the queue took.
    virtual JobState StateOf(const QString& queue, int jobId) = 0;
};

// The installed print system: libcups unless a test set another.
CPrintSystem& PrintSystem();
// Installs a print system (not owned); nullptr goes back to libcups.
void SetPrintSystem(CPrintSystem* system);

// A job in this state will not print: the queue stopped, cancelled or aborted it.
bool JobFailed(CPrintSystem::JobState state);
// The state's name for messages and the log.
QString JobStateName(CPrintSystem::JobState state);
