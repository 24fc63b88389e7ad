// Renders the program's start screen on a device root into a PNG file, for
// the README. Usage: mervo_screenshot DEVICE_ROOT FILE.png
#include "app/CMainFrame.h"
#include "app/CMervoApp.h"
#include "app/ProgramScreens.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervo"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mervo_screenshot DEVICE_ROOT FILE.png\n");
        return 2;
    }
    CMervoApp app;
    if (!app.InitInstance(args[1], RegisterProgramScreens))
        return 1;
    QApplication::processEvents();
    return app.MainFrame()->grab().save(args[2]) ? 0 : 1;
}
