#pragma once

#include "app/ColorValue.h"

#include <QBasicTimer>
#include <QBrush>
#include <QFont>

#include <optional>

class QTimerEvent;
class QWidget;

// The colour machinery shared by the colour label and the colour edit: text
// and background colours (or a background pattern), optional blinking of
// either on the control's own timer, and a font adjusted by flags and height.
// The control owns the brush it paints with; it is rebuilt whenever a colour,
// pattern or blink phase changes.
class CColorControl {
public:
    // The kinds of control that ask for colours; they differ in their default colours.
    enum class CtlKind { MsgBox, Edit, ListBox, Button, Dialog, ScrollBar, Static };
    enum FontFlag { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

    // What a colour request answers: useDefault means paint as a plain control.
    struct CtlColors {
        bool useDefault = true;
        QColor text;
        QColor background;
        Qt::BrushStyle pattern = Qt::NoBrush;
        bool opaque = false;
        QBrush brush;  // solid background, or the pattern over it
    };

    CColorControl(const CColorControl&) = delete;
    CColorControl& operator=(const CColorControl&) = delete;
    virtual ~CColorControl();

    // Store the colour and repaint.
    void SetBkColor(ColorValue value);
    void SetTextColor(ColorValue value);
    ColorValue BkColor() const { return m_bkColor; }
    ColorValue TextColor() const { return m_textColor; }

    // A background pattern drawn in the text colour over the background
    // colour; Qt::NoBrush (or Qt::SolidPattern) removes it.
    void SetBkPattern(Qt::BrushStyle pattern);

    // Blinking alternates between the phase 0 and phase 1 colours every interval.
    void SetBlinkTextColors(ColorValue phase0, ColorValue phase1);
    void SetBlinkBkColors(ColorValue phase0, ColorValue phase1);
    void SetBlinkBkPatterns(Qt::BrushStyle phase0, Qt::BrushStyle phase1);
    void SetBlinkText(bool on);
    void SetBlinkBk(bool on);
    void SetBlinkInterval(int ms);
    bool BlinkText() const { return m_blinkText; }
    bool BlinkBk() const { return m_blinkBk; }
    int BlinkInterval() const { return m_blinkInterval; }
    int BlinkPhase() const { return m_blinkPhase; }
    // The id of the running blink timer, 0 when none runs.
    int BlinkTimerId() const { return m_blinkTimer.timerId() > 0 ? m_blinkTimer.timerId() : 0; }

    // Map both colours to the nearest the display can show (a true-colour
    // display shows every colour, so this only makes the text opaque).
    void SetNearestColors(bool on);
    // Paint the text background opaquely (visible over a pattern).
    void SetOpaque(bool on);

    // Font flags: true sets the attribute, false clears it; a height > 0
    // (pixels) replaces the font's height; 0 keeps it.
    void SetFontBold(bool on) { SetFontFlag(FontBold, on); }
    void SetFontItalic(bool on) { SetFontFlag(FontItalic, on); }
    void SetFontUnderline(bool on) { SetFontFlag(FontUnderline, on); }
    void SetFontStrikeOut(bool on) { SetFontFlag(FontStrikeOut, on); }
    void SetFontHeight(int pixels);
    // Copies the font's description into the control's own font and applies
    // it together with the flags.
    void SetFont(const QFont& font, bool redraw = true);
    std::optional<QFont> OwnFont() const { return m_font; }

    // The colour request: the colours and brush the control paints with now.
    CtlColors CtlColor(CtlKind kind) const;

protected:
    CColorControl(QWidget* self, CtlKind kind);

    // Handles a tick of the blink timer; false for any other timer.
    bool BlinkTimerEvent(QTimerEvent* event);
    // Pushes the current colours into the widget's palette.
    void ApplyColors();
    CtlKind Kind() const { return m_kind; }

private:
    void SetFontFlag(int flag, bool on);
    void ApplyFont();
    void UpdateBlinkTimer();

    QWidget* m_self;
    CtlKind m_kind;
    ColorValue m_textColor = kColorNone;
    ColorValue m_bkColor = kColorNone;
    Qt::BrushStyle m_pattern = Qt::NoBrush;
    bool m_blinkText = false;
    bool m_blinkBk = false;
    ColorValue m_blinkTextColors[2] = {kColorNone, kColorNone};
    ColorValue m_blinkBkColors[2] = {kColorNone, kColorNone};
    Qt::BrushStyle m_blinkPatterns[2] = {Qt::NoBrush, Qt::NoBrush};
    int m_blinkInterval = 1000;
    int m_blinkPhase = 0;
    QBasicTimer m_blinkTimer;
    bool m_nearestColors = false;
    bool m_opaque = false;
    int m_fontSetFlags = 0;
    int m_fontClearFlags = 0;
    int m_fontHeight = 0;
    std::optional<QFont> m_font;
    bool m_paletteCustom = false;
};
