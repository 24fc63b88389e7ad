/*
 * Draws a picture button from integer picture ids and a draw state, and keeps that state in step
 * with touches. Presses and double taps set the pressed state, and releases set the normal state;
 * each repaints at once, before the base class emits its signals. A pointer move, lost focus or a
 * caller's reset returns it to normal. paintEvent combines draw state, focus, the held-down flag
 * and the enabled state to pick the picture, caption colour, caption visibility and a sunken
 * frame. Enabling, through Enable or through a parent, swaps the current picture between the
 * normal and disabled ids.
 */
#include "app/CIconButton.h"

#include "app/ColorValue.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CIconButton::CIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CIconButton::SetIcons(int normalId, int pressedId, int disabledId) {
    SetIcons(normalId, pressedId, disabledId, kIconSize.width(), kIconSize.height());
}

void CIconButton::SetIcons(int normalId, int pressedId, int disabledId, int width, int height) {
    m_normalIcon = normalId;
    m_pressedIcon = pressedId;
    m_disabledIcon = disabledId;
    // The current picture follows the enabled state at load time, so pictures set on a disabled
    // button show the disabled id at once.
    m_currentIcon = isEnabled() ? normalId : disabledId;
    m_iconSize = QSize(width, height);
    // sizeHint returns the picture size, so layouts are told that it changed.
    updateGeometry();
    update();
}

void CIconButton::Enable(bool enable) {
    m_currentIcon = enable ? m_normalIcon : m_disabledIcon;
    setEnabled(enable);
    update();
}

void CIconButton::SetDrawState(int state) {
    // Values outside 1..3, such as 0 or 4, are ignored and the state is kept.
    if (state < StateNormal || state > StatePressed)
        return;
    m_drawState = state;
    update();
}

void CIconButton::SetNormalTextColor(const QColor& color) {
    m_normalTextColor = color;
    update();
}

void CIconButton::SetPressedTextColor(const QColor& color) {
    m_pressedTextColor = color;
    update();
}

void CIconButton::SetBackground(const QPixmap* background) {
    m_background = background;
    update();
}

QSize CIconButton::sizeHint() const {
    return m_iconSize;
}

void CIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect item = rect();
    const bool focused = hasFocus();
    const bool selected = isDown();

    if (m_background && !m_background->isNull()) {
        const qreal ratio = m_background->devicePixelRatio();
        // The source is the button's own rectangle in parent coordinates, scaled by the pixmap's
        // ratio: a 42 x 42 button at (10, 200) over a ratio-2 pixmap copies 84 x 84 pixels from
        // (20, 400).
        const QRectF source(QPointF(pos()) * ratio, QSizeF(size()) * ratio);
        painter.drawPixmap(QRectF(item), *m_background, source);
    }

    const QRect iconRect(QPoint(0, 0), m_iconSize);
    int icon = m_currentIcon;
    QColor textColor = m_normalTextColor;
    bool caption = true;
    // StateSecond shows the pressed picture whatever the focus; StatePressed shows it only with
    // focus, and hides the caption while the focused button is held down.
    switch (m_drawState) {
        case StateSecond:
            icon = m_pressedIcon;
            textColor = m_pressedTextColor;
            break;
        case StatePressed:
            textColor = m_pressedTextColor;
            if (focused)
                icon = m_pressedIcon;
            if (focused && selected)
                caption = false;
            break;
        default:
            break;
    }
    if (!isEnabled())
        icon = m_currentIcon;  // a disabled button never looks pressed

    if (m_drawState == StatePressed && focused && selected && isEnabled()) {
        DrawIcon(painter, icon, iconRect.translated(1, 1));
        // A sunken frame: shadow on the top and left, dark on the bottom and right.
        const QPalette& pal = palette();
        const QRect r = item.adjusted(0, 0, -1, -1);
        painter.setPen(SystemColor(SysBtnShadow, pal));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(SystemColor(SysBackground, pal));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    } else {
        DrawIcon(painter, icon, iconRect);
    }

    if (caption && !text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(textColor);
        painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void CIconButton::mousePressEvent(QMouseEvent* event) {
    SetDrawState(StatePressed);
    // repaint() rather than update() draws the pressed look before the base class emits pressed()
    // and its handlers run.
    repaint();
    QAbstractButton::mousePressEvent(event);
}

void CIconButton::mouseReleaseEvent(QMouseEvent* event) {
    SetDrawState(StateNormal);
    repaint();
    QAbstractButton::mouseReleaseEvent(event);
}

void CIconButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second tap of a double tap is a press of its own.
    mousePressEvent(event);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
    // Only the first move after the flag was set resets the look; the flag then stays off until
    // SetResetOnMove turns it on again.
    if (m_resetOnMove) {
        SetDrawState(StateNormal);
        repaint();
        m_resetOnMove = false;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
    SetDrawState(StateNormal);
    QAbstractButton::focusOutEvent(event);
}

void CIconButton::changeEvent(QEvent* event) {
    // Disabling through the parent shows the disabled picture as well.
    if (event->type() == QEvent::EnabledChange)
        m_currentIcon = isEnabled() ? m_normalIcon : m_disabledIcon;
    QAbstractButton::changeEvent(event);
}
