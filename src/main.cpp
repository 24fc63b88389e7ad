#include "app/CMainFrame.h"
#include "app/CMervoApp.h"
#include "counting/CountingScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

namespace {

// The screens of the other areas. The frame brings the start and task
// selection screens itself; a screen not registered here cannot be opened
// (the frame then stays on the current screen).
void RegisterScreens(CMainFrame& frame) {
    RegisterCountingScreens(frame);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervo"));
    QApplication::setOrganizationName(QStringLiteral("Mervo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Mervo linen-room handheld"));
    parser.addHelpOption();
    QCommandLineOption deviceRoot(
        QStringLiteral("device-root"), QStringLiteral("Host folder that holds the device's files."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
            QStringLiteral("/device"));
    parser.addOption(deviceRoot);
    QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the start screen into FILE (PNG) and quit."),
        QStringLiteral("FILE"));
    parser.addOption(screenshot);
    parser.process(qtApp);

    CMervoApp app;
    if (!app.InitInstance(parser.value(deviceRoot), RegisterScreens))
        return 1;
    if (parser.isSet(screenshot)) {
        QApplication::processEvents();
        return app.MainFrame()->grab().save(parser.value(screenshot)) ? 0 : 1;
    }
    return qtApp.exec();
}
