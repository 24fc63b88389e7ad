/*
 * Gives a widget chosen text and background colours, a background pattern, two-phase blinking and
 * a font adjusted by flags. Each setter stores its value and then calls ApplyColors or ApplyFont.
 * ApplyColors asks CtlColor for the current colours. CtlColor takes the blink phase's values while
 * blinking, resolves them against the application palette and fills any unset one with the system
 * default for the control kind. The result goes into the widget's palette. The blink timer runs on
 * the widget itself, so the owning widget's timerEvent must pass events to BlinkTimerEvent, which
 * flips the phase.
 */
#include "app/CColorControl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>

namespace {

bool IsPattern(Qt::BrushStyle style) {
    // Solid and empty styles need no tile; every other brush style counts as a pattern.
    return style != Qt::NoBrush && style != Qt::SolidPattern;
}

// One 8 x 8 tile of the pattern in the text colour over the background, so
// the pattern keeps both colours wherever the widget paints its background.
QBrush PatternBrush(const QColor& text, const QColor& background, Qt::BrushStyle pattern) {
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(background);
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), QBrush(text, pattern));
    painter.end();
    return QBrush(tile);
}

}  // namespace

// self is the widget this class is mixed into. It receives the palette, font, repaints and blink
// timer.
CColorControl::CColorControl(QWidget* self, CtlKind kind) : m_self(self), m_kind(kind) {}

CColorControl::~CColorControl() {
    m_blinkTimer.stop();
}

void CColorControl::SetBkColor(ColorValue value) {
    m_bkColor = value;
    ApplyColors();
}

void CColorControl::SetTextColor(ColorValue value) {
    m_textColor = value;
    ApplyColors();
}

void CColorControl::SetBkPattern(Qt::BrushStyle pattern) {
    m_pattern = pattern;
    ApplyColors();
}

void CColorControl::SetBlinkTextColors(ColorValue phase0, ColorValue phase1) {
    m_blinkTextColors[0] = phase0;
    m_blinkTextColors[1] = phase1;
    ApplyColors();
}

void CColorControl::SetBlinkBkColors(ColorValue phase0, ColorValue phase1) {
    m_blinkBkColors[0] = phase0;
    m_blinkBkColors[1] = phase1;
    ApplyColors();
}

void CColorControl::SetBlinkBkPatterns(Qt::BrushStyle phase0, Qt::BrushStyle phase1) {
    m_blinkPatterns[0] = phase0;
    m_blinkPatterns[1] = phase1;
    ApplyColors();
}

void CColorControl::SetBlinkText(bool on) {
    m_blinkText = on;
    UpdateBlinkTimer();
    ApplyColors();
}

void CColorControl::SetBlinkBk(bool on) {
    m_blinkBk = on;
    UpdateBlinkTimer();
    ApplyColors();
}

void CColorControl::SetBlinkInterval(int ms) {
    if (ms <= 0)
        return;  // a zero interval would spin the event loop
    m_blinkInterval = ms;
    // A running timer is restarted with the new interval. A stopped one keeps the value for its
    // next start.
    if (m_blinkTimer.isActive())
        m_blinkTimer.start(m_blinkInterval, m_self);
}

void CColorControl::SetNearestColors(bool on) {
    m_nearestColors = on;
    ApplyColors();
}

void CColorControl::SetOpaque(bool on) {
    m_opaque = on;
    ApplyColors();
}

void CColorControl::SetFontFlag(int flag, bool on) {
    // A flag sits in only one of the two masks, so the later call wins: bold on, then bold off,
    // leaves bold only in the clear mask.
    if (on) {
        m_fontSetFlags |= flag;
        m_fontClearFlags &= ~flag;
    } else {
        m_fontClearFlags |= flag;
        m_fontSetFlags &= ~flag;
    }
    ApplyFont();
}

void CColorControl::SetFontHeight(int pixels) {
    // A negative height is stored as 0, which keeps the font's own height.
    m_fontHeight = pixels > 0 ? pixels : 0;
    ApplyFont();
}

void CColorControl::SetFont(const QFont& font, bool redraw) {
    m_font = font;
    ApplyFont();
    if (redraw)
        m_self->update();
}

void CColorControl::ApplyFont() {
    // With no flags and no height, the stored font (if any) is applied unchanged. With no stored
    // font, the widget's font is left alone.
    if (m_fontSetFlags == 0 && m_fontClearFlags == 0 && m_fontHeight == 0) {
        if (m_font)
            m_self->setFont(*m_font);
        return;
    }
    QFont font = m_font ? *m_font : m_self->font();
    if (m_fontSetFlags & FontBold)
        font.setWeight(QFont::Bold);
    if (m_fontSetFlags & FontItalic)
        font.setItalic(true);
    if (m_fontSetFlags & FontUnderline)
        font.setUnderline(true);
    if (m_fontSetFlags & FontStrikeOut)
        font.setStrikeOut(true);
    if (m_fontClearFlags & FontBold)
        font.setWeight(QFont::Normal);
    if (m_fontClearFlags & FontItalic)
        font.setItalic(false);
    if (m_fontClearFlags & FontUnderline)
        font.setUnderline(false);
    if (m_fontClearFlags & FontStrikeOut)
        font.setStrikeOut(false);
    if (m_fontHeight > 0)
        font.setPixelSize(m_fontHeight);
    // The adjusted font is stored back, so later changes start from it; applying the same flags
    // again gives the same font.
    m_font = font;
    m_self->setFont(font);
}

CColorControl::CtlColors CColorControl::CtlColor(CtlKind kind) const {
    // The phase picks a blink colour only while blinking. When not blinking, the steady colours
    // are used whatever the phase is.
    const int phase = m_blinkPhase;
    const ColorValue text = m_blinkText ? m_blinkTextColors[phase] : m_textColor;
    const ColorValue background = m_blinkBk ? m_blinkBkColors[phase] : m_bkColor;
    const Qt::BrushStyle pattern = m_blinkBk ? m_blinkPatterns[phase] : m_pattern;

    const QPalette system = QApplication::palette(m_self);
    std::optional<QColor> t = ResolveColor(text, system);
    std::optional<QColor> b = ResolveColor(background, system);
    const bool hasPattern = IsPattern(pattern);

    CtlColors colors;
    if (!t && !b && !hasPattern)
        return colors;  // paint as a plain control

    colors.useDefault = false;
    if (!b) {
        // Edits and list boxes fall back to the window colour; every other kind falls back to the
        // button face.
        const bool windowLike = kind == CtlKind::Edit || kind == CtlKind::ListBox;
        b = SystemColor(windowLike ? SysWindow : SysBtnFace, system);
    }
    if (!t)
        t = SystemColor(kind == CtlKind::Button ? SysBtnText : SysWindowText, system);
    // Every colour of a true-colour display is its own nearest colour; the
    // flag still makes the text background opaque, as on the device.
    colors.text = *t;
    colors.background = *b;
    colors.pattern = hasPattern ? pattern : Qt::NoBrush;
    // The text background is opaque when asked for directly, or through the nearest-colour flag
    // when there is no pattern.
    colors.opaque = m_opaque || (m_nearestColors && !hasPattern);
    colors.brush = hasPattern ? PatternBrush(*t, *b, pattern) : QBrush(*b);
    return colors;
}

void CColorControl::ApplyColors() {
    const CtlColors colors = CtlColor(m_kind);
    if (colors.useDefault) {
        // Only a palette this class set is cleared. A control that never had custom colours keeps
        // the palette it was given.
        if (m_paletteCustom) {
            m_self->setPalette(QPalette());
            m_paletteCustom = false;
        }
        m_self->update();
        return;
    }
    // Only the roles set here override the inherited palette.
    QPalette palette;
    // Edits and list boxes paint their content with the Base and Text roles; other widgets use
    // Window and WindowText.
    if (m_kind == CtlKind::Edit || m_kind == CtlKind::ListBox) {
        palette.setBrush(QPalette::Base, colors.brush);
        palette.setColor(QPalette::Text, colors.text);
    } else {
        palette.setBrush(QPalette::Window, colors.brush);
        palette.setColor(QPalette::WindowText, colors.text);
    }
    m_self->setPalette(palette);
    m_paletteCustom = true;
    m_self->update();
}

void CColorControl::UpdateBlinkTimer() {
    const bool blinking = m_blinkText || m_blinkBk;
    // The timer starts only if it is not already running, so switching one blink flag while the
    // other is on does not restart the cycle.
    if (blinking && !m_blinkTimer.isActive())
        m_blinkTimer.start(m_blinkInterval, m_self);
    else if (!blinking && m_blinkTimer.isActive())
        m_blinkTimer.stop();
}

bool CColorControl::BlinkTimerEvent(QTimerEvent* event) {
    // Other timers return false so that the widget's own handler gets them.
    if (!m_blinkTimer.isActive() || event->timerId() != m_blinkTimer.timerId())
        return false;
    // A tick arriving after both flags were cleared is consumed but changes nothing.
    if (m_blinkText || m_blinkBk) {
        m_blinkPhase = m_blinkPhase == 0 ? 1 : 0;
        ApplyColors();
        m_self->update();
    }
    return true;
}
