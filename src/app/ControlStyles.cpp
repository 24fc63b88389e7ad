/*
 * Applies the standard label looks by setting both colours and a fresh Arial font on a colour
 * control. The title and field styles are fixed presets of SetLabelStyle.
 */
#include "app/ControlStyles.h"

#include "app/CColorControl.h"

#include <QFont>

void SetLabelStyle(CColorControl& control, int height, ColorValue background, ColorValue text,
                   bool bold) {
    control.SetBkColor(background);
    control.SetTextColor(text);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // A height of 0 or less keeps the font's default size.
    if (height > 0)
        font.setPixelSize(height);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    control.SetFont(font);
}

void SetTitleStyle(CColorControl& label) {
    SetLabelStyle(label, 16, ColorRgb(0x84, 0x84, 0x84), ColorRgb(0xFF, 0xFF, 0xFF), true);
}

void SetFieldStyle(CColorControl& control, int height, bool bold) {
    SetLabelStyle(control, height, ColorRgb(0xFF, 0xFF, 0xFF), ColorRgb(0, 0, 0), bold);
}
