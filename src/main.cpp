#include "app/CMervoApp.h"
#include "app/DesktopScale.h"
#include "app/ProgramScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
    ApplyDesktopScale(argc, argv);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervo"));
    QApplication::setOrganizationName(QStringLiteral("Mervo"));

    // The device root is the program's only launch option; every setting
    // lives in the properties file on the device.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Mervo linen-room handheld"));
    parser.addHelpOption();
    QCommandLineOption deviceRoot(
        QStringLiteral("device-root"), QStringLiteral("Host folder that holds the device's files."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
            QStringLiteral("/device"));
    parser.addOption(deviceRoot);
    parser.process(qtApp);

    CMervoApp app;
    if (!app.InitInstance(parser.value(deviceRoot), RegisterProgramScreens))
        return 1;
    return qtApp.exec();
}
