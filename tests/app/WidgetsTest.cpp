/*
 * Checks the custom colour widgets, the control styles, the icon lookup and the icon button
 * against the real Qt event loop. Small helpers send synthetic mouse events, read one pixel from a
 * freshly grabbed image and count paint events through an event filter. The colour tests compare a
 * label's resolved colours with the application palette for each control kind. The blinking tests
 * fire the blink timer by hand instead of waiting for it. The icon button tests follow the draw
 * state and the clicked signals across press, release, double click and disabling.
 */
#include "app/CColorEdit.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/ControlStyles.h"
#include "app/Icons.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {

// Sends a mouse event at a fixed point inside the widget. On release no button is reported as
// still held, as after a real release, while press and double click report the given button as
// held.
void Send(QWidget& w, QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(10, 10);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Grabs the widget on every call, so the colour comes from a fresh render of its current state.
QColor PixelAt(QWidget& w, int x, int y) {
    return w.grab().toImage().pixelColor(x, y);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets every event go on to the widget, so counting never changes what the
    // widget paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

// Each case sets one colour to none and the other to a fixed or system value. The side that is
// none falls back to a palette role that depends on the control kind: Button for static and
// message box backgrounds, Base for edit and list box backgrounds, and ButtonText or Text for
// missing text.
TEST(ColorRulesTest, ResolvesNoneSystemAndRgbPerControlKind) {
    CColorLabel label;
    const QPalette system = QApplication::palette(&label);
    const QColor red(255, 0, 0);
    using Kind = CColorControl::CtlKind;
    struct Case {
        const char* name;
        ColorValue text;
        ColorValue background;
        Kind kind;
        QColor expectText;
        QColor expectBackground;
    };
    const Case cases[] = {
        {"rgb on none, static", ColorRgb(255, 0, 0), kColorNone, Kind::Static, red,
         system.color(QPalette::Button)},
        {"rgb on none, edit", ColorRgb(255, 0, 0), kColorNone, Kind::Edit, red,
         system.color(QPalette::Base)},
        {"rgb on none, list box", ColorRgb(255, 0, 0), kColorNone, Kind::ListBox, red,
         system.color(QPalette::Base)},
        {"rgb on none, message box", ColorRgb(255, 0, 0), kColorNone, Kind::MsgBox, red,
         system.color(QPalette::Button)},
        {"none on rgb, button", kColorNone, ColorRgb(0x84, 0x84, 0x84), Kind::Button,
         system.color(QPalette::ButtonText), QColor(0x84, 0x84, 0x84)},
        {"none on rgb, static", kColorNone, ColorRgb(0x12, 0x34, 0x56), Kind::Static,
         system.color(QPalette::Text), QColor(0x12, 0x34, 0x56)},
        {"system colours", SysColor(SysHighlightText), SysColor(SysHighlight), Kind::Static,
         system.color(QPalette::HighlightedText), system.color(QPalette::Highlight)},
    };
    // The same label is reused for every case, and both colours are set anew each time, so no case
    // inherits the one before it.
    for (const Case& c : cases) {
        label.SetTextColor(c.text);
        label.SetBkColor(c.background);
        const CColorControl::CtlColors got = label.CtlColor(c.kind);
        EXPECT_FALSE(got.useDefault) << c.name;
        EXPECT_EQ(got.text, c.expectText) << c.name;
        EXPECT_EQ(got.background, c.expectBackground) << c.name;
        EXPECT_EQ(got.brush.style(), Qt::SolidPattern) << c.name;
    }
}

// Setting a colour and then clearing it back to none must leave the label identical to a plain
// QLabel in both palette and pixels, and the control must then report useDefault.
TEST(ColorRulesTest, UnsetColoursPaintAsAPlainLabelUntilAPatternIsSet) {
    CColorLabel label(QStringLiteral("Plain"));
    label.SetTextColor(ColorRgb(1, 2, 3));
    label.SetTextColor(kColorNone);
    EXPECT_TRUE(label.CtlColor(CColorControl::CtlKind::Static).useDefault);
    QLabel plain(QStringLiteral("Plain"));
    EXPECT_EQ(label.palette(), plain.palette());
    label.resize(60, 20);
    plain.resize(60, 20);
    EXPECT_EQ(label.grab().toImage(), plain.grab().toImage());

    // A background pattern alone turns custom colouring on, even with no colours set: the brush
    // becomes a texture and the text is drawn transparent.
    label.SetBkPattern(Qt::Dense4Pattern);
    const auto patterned = label.CtlColor(CColorControl::CtlKind::Static);
    EXPECT_FALSE(patterned.useDefault);
    EXPECT_EQ(patterned.pattern, Qt::Dense4Pattern);
    EXPECT_EQ(patterned.brush.style(), Qt::TexturePattern);
    EXPECT_FALSE(patterned.opaque);
    // Nearest colours make the text opaque only without a pattern.
    label.SetNearestColors(true);
    EXPECT_FALSE(label.CtlColor(CColorControl::CtlKind::Static).opaque);
    // Once the pattern is removed and a solid black background is set, nearest colours do make the
    // text opaque.
    label.SetBkPattern(Qt::NoBrush);
    label.SetBkColor(ColorRgb(0, 0, 0));
    EXPECT_TRUE(label.CtlColor(CColorControl::CtlKind::Static).opaque);
}

TEST(ColorLabelTest, BlinkingSwapsColoursAndRepaintsOnEachTick) {
    CColorLabel label(QStringLiteral("Alarm"));
    label.resize(60, 20);
    label.SetBlinkBkColors(ColorRgb(255, 0, 0), ColorRgb(0, 0, 255));
    label.SetBlinkInterval(250);
    EXPECT_EQ(label.BlinkTimerId(), 0);
    label.SetBlinkBk(true);
    // Enabling blinking starts a timer, so the id becomes non-zero; turning blinking off resets
    // the id to zero.
    ASSERT_NE(label.BlinkTimerId(), 0);
    label.show();
    QApplication::processEvents();
    // The filter goes on after the first show has been processed, so only paints caused by the
    // tick are counted.
    PaintCounter counter;
    label.installEventFilter(&counter);

    EXPECT_EQ(PixelAt(label, 2, 2), QColor(255, 0, 0));
    // Sending the timer event directly avoids waiting out the interval. The phase moves from 0 to
    // 1, and the background swaps from the first blink colour (red) to the second (blue).
    QTimerEvent tick(label.BlinkTimerId());
    QApplication::sendEvent(&label, &tick);
    QApplication::processEvents();
    EXPECT_EQ(label.BlinkPhase(), 1);
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(PixelAt(label, 2, 2), QColor(0, 0, 255));

    // A foreign timer leaves the phase alone.
    QTimerEvent other(label.BlinkTimerId() + 1000);
    QApplication::sendEvent(&label, &other);
    EXPECT_EQ(label.BlinkPhase(), 1);

    label.SetBlinkBk(false);
    EXPECT_EQ(label.BlinkTimerId(), 0);
}

TEST(ColorLabelTest, BlinkingWithoutColoursLooksSteadyButStillRepaints) {
    CColorLabel label(QStringLiteral("Steady"));
    label.resize(60, 20);
    label.SetBlinkText(true);
    label.show();
    QApplication::processEvents();
    const QImage before = label.grab().toImage();
    PaintCounter counter;
    label.installEventFilter(&counter);
    QTimerEvent tick(label.BlinkTimerId());
    QApplication::sendEvent(&label, &tick);
    QApplication::processEvents();
    EXPECT_EQ(label.BlinkPhase(), 1);
    EXPECT_GE(counter.paints, 1);
    // With no blink colours set, both phases paint alike, so the image matches the one taken
    // before the tick even though a repaint happened.
    EXPECT_EQ(label.grab().toImage(), before);
}

TEST(ColorControlTest, StylesAndFontFlagsShapeTheFont) {
    CColorLabel title;
    SetTitleStyle(title);
    EXPECT_EQ(title.BkColor(), ColorRgb(0x84, 0x84, 0x84));
    EXPECT_EQ(title.TextColor(), ColorRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(title.font().pixelSize(), 16);
    EXPECT_EQ(title.font().weight(), QFont::Bold);

    CColorEdit field;
    SetFieldStyle(field, 20, false);
    EXPECT_EQ(field.font().pixelSize(), 20);
    EXPECT_EQ(field.font().weight(), QFont::Normal);
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(field.palette().color(QPalette::Text), QColor(0, 0, 0));

    // The font flags and the height are kept apart from the font itself, so clearing bold and
    // italic afterwards leaves the 14 pixel height in place.
    field.SetFontBold(true);
    field.SetFontItalic(true);
    field.SetFontHeight(14);
    EXPECT_EQ(field.font().weight(), QFont::Bold);
    EXPECT_TRUE(field.font().italic());
    EXPECT_EQ(field.font().pixelSize(), 14);
    field.SetFontBold(false);
    field.SetFontItalic(false);
    EXPECT_EQ(field.font().weight(), QFont::Normal);
    EXPECT_FALSE(field.font().italic());
    EXPECT_EQ(field.font().pixelSize(), 14);

    // A new base font gets the flags applied again.
    QFont base(QStringLiteral("Arial"));
    base.setPixelSize(30);
    base.setItalic(true);
    // The stored flags and height override the given font's italic and 30 pixel size, so the field
    // stays upright at 14 pixels.
    field.SetFont(base);
    EXPECT_FALSE(field.font().italic());
    EXPECT_EQ(field.font().pixelSize(), 14);
}

TEST(IconsTest, EveryButtonPictureIsInTheResources) {
    const int ids[] = {191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202,
                       203, 204, 205, 206, 207, 208, 210, 211, 212, 213, 214, 215,
                       216, 217, 218, 219, 220, 221, 222, 223, 225, 226, 227, 228};
    for (int id : ids) {
        EXPECT_FALSE(IconPixmap(id).isNull()) << id;
        // At a scale of 2.0 every picture must come out 84 by 84 pixels.
        EXPECT_EQ(IconPixmap(id, kIconSize, 2.0).size(), QSize(84, 84)) << id;
    }
    // The id left out of the list has no resource path, and id 0 gives a null pixmap.
    EXPECT_TRUE(IconPath(209).isEmpty());
    EXPECT_TRUE(IconPixmap(0).isNull());
}

class IconButtonTest : public ::testing::Test {
protected:
    // Each test gets a fresh 42 by 42 button with the OK pictures set, shown and painted, plus a
    // counter raised by every clicked signal.
    void SetUp() override {
        button.SetIcons(IconOk, IconOkPressed, IconOkDisabled);
        button.resize(42, 42);
        QObject::connect(&button, &QAbstractButton::clicked, [this] { ++clicks; });
        button.show();
        QApplication::processEvents();
    }
    CIconButton button;
    int clicks = 0;
};

TEST_F(IconButtonTest, PressShowsPressedStateAndReleaseClicks) {
    Send(button, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(button.DrawState(), CIconButton::StatePressed);
    EXPECT_EQ(clicks, 0);
    Send(button, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(button.DrawState(), CIconButton::StateNormal);
    EXPECT_EQ(clicks, 1);
    // A right release also brings the normal look back.
    button.SetDrawState(CIconButton::StateSecond);
    Send(button, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(button.DrawState(), CIconButton::StateNormal);
    // The right release did not emit clicked, so the count stays at one.
    EXPECT_EQ(clicks, 1);
}

TEST_F(IconButtonTest, DoubleTapClicksTwice) {
    Send(button, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(button, QEvent::MouseButtonRelease, Qt::LeftButton);
    // The double click event acts as a second press: it shows the pressed state, and the release
    // after it emits the second click.
    Send(button, QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(button.DrawState(), CIconButton::StatePressed);
    Send(button, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(IconButtonTest, DisabledButtonShowsItsDisabledPictureUntilEnabled) {
    // The pixel is read before disabling, so the look after re-enabling can be compared with the
    // original.
    const QColor normal = PixelAt(button, 4, 21);
    // Enable swaps in the disabled picture and disables the widget, so the press and release below
    // are ignored and no click is counted.
    button.Enable(false);
    EXPECT_EQ(button.CurrentIcon(), IconOkDisabled);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(PixelAt(button, 4, 21), QColor(0xDC, 0xDC, 0xDC));
    Send(button, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(button, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    button.Enable(true);
    EXPECT_EQ(button.CurrentIcon(), IconOk);
    EXPECT_EQ(PixelAt(button, 4, 21), normal);
    // Guards against a pass that proves nothing because the normal picture happens to have the
    // disabled colour at that pixel.
    EXPECT_NE(normal, QColor(0xDC, 0xDC, 0xDC));
}
