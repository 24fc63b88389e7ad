#include "app/DesktopScale.h"

#include "app/CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

int DesktopScaleFactor(int availableHeight, int windowHeight) {
    if (availableHeight <= 0 || windowHeight <= 0)
        return 1;
    const int factor = int(0.8 * availableHeight) / windowHeight;
    return factor > 1 ? factor : 1;
}

void ApplyDesktopScale(int argc, char* argv[]) {
    // The user's own choice wins.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    int height = 0;
    {
        // The probe may take Qt's own options out of its arguments: it gets copies.
        std::vector<char*> args(argv, argv + argc);
        args.push_back(nullptr);
        int probeArgc = argc;
        QGuiApplication probe(probeArgc, args.data());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            height = screen->availableGeometry().height();
    }
    const int factor = DesktopScaleFactor(height, CMainFrame::kScreenHeight);
    if (factor > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
}
