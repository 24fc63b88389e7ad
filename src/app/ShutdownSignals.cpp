/*
 * Turns termination signals into an orderly stop on the event loop's thread through a self-pipe.
 * The handler writes one byte to a socket pair, and a QSocketNotifier on the other end calls
 * OnSignal. OnSignal drains the pipe, runs the stop callback and exits the loop. The pipe ends and
 * the saved previous handlers are file-scope globals shared by the handler and the instance.
 */
#include "app/ShutdownSignals.h"

#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "config/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};  // [0] read by the event loop, [1] written by the handler
// Holds one saved action per entry of kSignals, in the same order, for the destructor to restore.
struct sigaction g_previous[std::size(kSignals)];

void OnSignalNumber(int number) {
    // Only async-signal-safe calls here; errno belongs to the interrupted code.
    const int savedErrno = errno;
    // The reader never looks at the byte's value; only its arrival matters.
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> stop, QObject* parent)
    : QObject(parent), m_stop(std::move(stop)) {
    // The pipe is non-blocking, so a full pipe makes the handler's write fail instead of blocking
    // inside a signal handler.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        std::fprintf(stderr, "mervo: cannot watch for shutdown signals: %s\n",
                     std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnSignalNumber;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    m_active = true;
}

ShutdownSignals::~ShutdownSignals() {
    if (!m_active)
        return;
    // The handlers are restored before the descriptors close, so no handler of ours writes to a
    // closed pipe.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ShutdownSignals::OnSignal() {
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so signals that arrive before this runs are
    // handled by a single stop.
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_stop)
        m_stop();
    // Every event loop ends, a modal dialog's too; none starts again.
    QCoreApplication::exit(0);
}

void SaveForShutdown(CMainFrame& frame) {
    CMervoDoc* doc = frame.GetDocument();
    if (!doc->SaveCurrentData(false, CMervoDoc::SaveNotice::CallerTells))
        WriteFailureLog(doc->Prefix(),
                        QStringLiteral("Stopped by a signal: the counts not saved are lost"));
    // The column ratio can only be stored when a view is active to take it from.
    if (doc->ColumnWidthChanged && frame.ActiveView())
        frame.ActiveView()->StoreColumnRatio();
}
