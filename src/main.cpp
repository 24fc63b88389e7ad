/*
 * Starts the handheld program: answers --help and --version without a display, otherwise sets the
 * scale, builds the Qt application, resolves the device root and hands it to CMervoApp, which runs
 * until the event loop ends. The application names must be set before the parser runs and before
 * the default device root is read, since the version text and the per-user data folder both come
 * from them.
 */
#include "app/CMervoApp.h"
#include "app/DesktopScale.h"
#include "app/Kiosk.h"
#include "app/ProgramScreens.h"
#include "app/ShutdownSignals.h"
#include "platform/RuntimeDir.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

#include <cstring>

namespace {

struct Options {
    QCommandLineParser parser;
    QCommandLineOption deviceRoot{QStringLiteral("device-root"),
                                  QStringLiteral("Host folder that holds the device's files."),
                                  QStringLiteral("DIR")};
    QCommandLineOption kiosk{
        QStringLiteral("kiosk"),
        QStringLiteral("Full screen for a dedicated handheld: the largest whole scale, no window "
                       "decorations.")};

    Options() {
        // The device root is the program's only data option; every setting
        // lives in the properties file on the device.
        parser.setApplicationDescription(QStringLiteral("Mervo linen-room handheld"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(deviceRoot);
        parser.addOption(kiosk);
    }
};

void NameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Mervo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Mervo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERVO_VERSION));
}

// Scans the raw arguments by exact text, before any Qt application exists to parse them; argv[0]
// is skipped, and an argument that merely contains an option's text does not count.
bool HasArgument(int argc, char* argv[], std::initializer_list<const char*> options) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : options) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    EnsureRuntimeDir();
    // --help and --version answer on the terminal, also where there is no display.
    if (HasArgument(argc, argv, {"-h", "--help", "-?", "--help-all", "-v", "--version"})) {
        QCoreApplication info(argc, argv);
        NameApplication();
        // Lower case only for the terminal answer: the parser prints this name in front of the
        // version.
        QCoreApplication::setApplicationName(QStringLiteral("mervo"));
        Options options;
        options.parser.process(info);  // prints and ends the program
        return 0;
    }

    // The scale is chosen before the application starts.
    ApplyDesktopScale(argc, argv, HasArgument(argc, argv, {"--kiosk"}));
    QApplication qtApp(argc, argv);
    NameApplication();

    Options options;
    options.parser.process(qtApp);
    // Without --device-root the root lies in the per-user data folder named after the organisation
    // and application, e.g. ~/.local/share/Mervo/Mervo/device on Linux.
    const QString deviceRoot =
        options.parser.isSet(options.deviceRoot)
            ? options.parser.value(options.deviceRoot)
            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                  QStringLiteral("/device");

    CMervoApp app;
    if (!app.InitInstance(deviceRoot, RegisterProgramScreens))
        return 1;
    if (options.parser.isSet(options.kiosk))
        ShowKiosk(*app.MainFrame());
    // The handler captures app by reference; app is declared first, so it outlives the handler.
    ShutdownSignals stopOnSignal([&app] { SaveForShutdown(*app.MainFrame()); });
    return qtApp.exec();
}
