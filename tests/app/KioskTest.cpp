// mervo --kiosk: the whole screen, no decorations, the handheld's screen in
// the middle at the largest whole scale.
#include "app/DesktopScale.h"
#include "app/DialogPlacement.h"
#include "app/FrameTestShell.h"
#include "app/Kiosk.h"

#include <QApplication>
#include <QScreen>
#include <QToolButton>

namespace {

TEST(KioskScale, LargestWholeFactorThatFitsBothWays) {
    EXPECT_EQ(FullScreenScaleFactor(0, 0, 240, 320), 1);
    EXPECT_EQ(FullScreenScaleFactor(240, 320, 240, 320), 1);
    EXPECT_EQ(FullScreenScaleFactor(480, 800, 240, 320), 2);    // a handheld held upright
    EXPECT_EQ(FullScreenScaleFactor(1080, 1920, 240, 320), 4);  // the width decides
    EXPECT_EQ(FullScreenScaleFactor(1920, 1080, 240, 320), 3);  // the height decides
    EXPECT_EQ(FullScreenScaleFactor(200, 300, 240, 320), 1);    // smaller: never below 1
}

TEST_F(FrameTest, KioskFillsTheScreenWithTheHandheldInTheMiddle) {
    ASSERT_TRUE(frame.Start());
    frame.show();
    ShowKiosk(frame);
    QCoreApplication::processEvents();

    EXPECT_TRUE(frame.isFullScreen());
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect screen = frame.screen()->geometry();
    EXPECT_EQ(frame.size(), screen.size());

    // The screen and its soft keys keep the handheld's size, centred.
    const QWidget* area = frame.ScreenArea();
    const QRect placed(area->mapTo(&frame, QPoint(0, 0)), area->size());
    EXPECT_EQ(area->width(), CMainFrame::kScreenWidth);
    EXPECT_LE(std::abs(placed.center().x() - frame.width() / 2), 1);
    const QWidget* keys = frame.SoftKey(0)->parentWidget();
    const int bottom = keys->mapTo(&frame, QPoint(0, keys->height())).y();
    EXPECT_LE(std::abs((placed.top() + bottom) / 2 - frame.height() / 2), 1);
    EXPECT_EQ(bottom - placed.top(), CMainFrame::kScreenHeight);
    // Dialogs are placed on the handheld's screen, not in a corner of the window.
    const QRect handheld = HandheldScreen(frame.ActiveView());
    EXPECT_EQ(handheld.size(), QSize(CMainFrame::kScreenWidth, CMainFrame::kScreenHeight));
    EXPECT_LE((handheld.topLeft() - frame.mapToGlobal(placed.topLeft())).manhattanLength(), 1);
}

}  // namespace
