/*
 * Picks a whole-number Qt scale factor before the real application starts. ApplyDesktopScale opens
 * a short-lived QGuiApplication only to read the primary screen's size. It passes that size, with
 * the frame's fixed window size, to one of the two factor functions and exports the result as
 * QT_SCALE_FACTOR, which the real application reads when it is created. The probe sits in its own
 * block because Qt allows only one application object at a time.
 */
#include "app/DesktopScale.h"

#include "app/CMainFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

int DesktopScaleFactor(int availableHeight, int windowHeight) {
    if (availableHeight <= 0 || windowHeight <= 0)
        return 1;
    // Integer division rounds down: with a window 320 high, an available height of 1000 gives 800
    // / 320 = 2, while 700 gives 560 / 320 = 1.
    const int factor = int(0.8 * availableHeight) / windowHeight;
    return factor > 1 ? factor : 1;
}

int FullScreenScaleFactor(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return 1;
    // The tighter axis decides: a 1920 x 1080 screen with a 240 x 320 window gives min(8, 3) = 3.
    const int factor = std::min(screenWidth / windowWidth, screenHeight / windowHeight);
    return factor > 1 ? factor : 1;
}

void ApplyDesktopScale(int argc, char* argv[], bool fullScreen) {
    // The user's own choice wins.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    int width = 0;
    int height = 0;
    {
        // The probe may take Qt's own options out of its arguments: it gets copies.
        std::vector<char*> args(argv, argv + argc);
        // argv ends with a null pointer by convention, and the copy keeps that terminator.
        args.push_back(nullptr);
        // QGuiApplication takes argc by reference and may lower it, so it gets its own counter and
        // the caller's argc stays as it was.
        int probeArgc = argc;
        QGuiApplication probe(probeArgc, args.data());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Full screen, the whole screen counts; otherwise only the area left free by panels
            // and task bars.
            const QRect area = fullScreen ? screen->geometry() : screen->availableGeometry();
            width = area.width();
            height = area.height();
        }
    }
    const int factor = fullScreen ? FullScreenScaleFactor(width, height, CMainFrame::kScreenWidth,
                                                          CMainFrame::kScreenHeight)
                                  : DesktopScaleFactor(height, CMainFrame::kScreenHeight);
    if (factor > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
}
