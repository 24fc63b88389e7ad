// mervoctl: the server exchange and the device's data from a terminal, for
// support and provisioning.
#include "ctl/MervoCtl.h"
#include "platform/Clock.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"
#include "platform/RuntimeDir.h"

#include <QGuiApplication>

#include <unistd.h>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Tickets are drawn with fonts, which need a Gui application; the terminal
    // has no display, so the offscreen platform serves unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureRuntimeDir();
    QGuiApplication app(argc, argv);
    // The same names as the app, so the default device root is the app's.
    QCoreApplication::setApplicationName(QStringLiteral("Mervo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Mervo"));

    SystemClock clock;
    DeviceLocale locale;
    Platform::Install(nullptr, &clock, &locale, nullptr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    CtlIo io{out, err, in, isatty(fileno(stdin)) != 0, isatty(fileno(stderr)) != 0};
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunMervoCtl(arguments, io);
}
