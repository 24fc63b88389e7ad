#pragma once

#include "app/Icons.h"

#include <QAbstractButton>
#include <QColor>

class QPixmap;

// A square picture button of the screens' bottom row. It draws one of three
// pictures (normal, pressed, disabled) with an optional caption over it, and
// shows the pressed picture from the moment it is touched. Every tap counts:
// the second tap of a double tap is a new press, so it clicks again.
class CIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // 1 normal, 2 second picture, 3 pressed.
    enum DrawStateValue { StateNormal = 1, StateSecond = 2, StatePressed = 3 };

    explicit CIconButton(QWidget* parent = nullptr);

    // Loads the three pictures at their natural size (42 x 42); the normal one
    // becomes the current picture. Id 0 means no picture.
    void SetIcons(int normalId, int pressedId, int disabledId);
    // The same with an explicit picture size (e.g. 38 x 42 for narrow rows).
    void SetIcons(int normalId, int pressedId, int disabledId, int width, int height);

    // Enables or disables the button; the current picture becomes the normal
    // picture as loaded, or the disabled picture.
    void Enable(bool enable);

    void SetDrawState(int state);
    int DrawState() const { return m_drawState; }
    // Back to the normal look (after a handler took over from the tap).
    void ResetDrawState() { SetDrawState(StateNormal); }

    void SetNormalTextColor(const QColor& color);
    void SetPressedTextColor(const QColor& color);
    QColor NormalTextColor() const { return m_normalTextColor; }
    QColor PressedTextColor() const { return m_pressedTextColor; }

    // When set (not owned), the part of it under the button is copied first,
    // so the button blends with a painted parent.
    void SetBackground(const QPixmap* background);
    void SetResetOnMove(bool on) { m_resetOnMove = on; }

    int CurrentIcon() const { return m_currentIcon; }
    int PressedIcon() const { return m_pressedIcon; }
    int NormalIcon() const { return m_normalIcon; }
    int DisabledIcon() const { return m_disabledIcon; }
    QSize IconSize() const { return m_iconSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_drawState = StateNormal;
    QColor m_normalTextColor = QColor(0xFF, 0xFF, 0xFF);
    QColor m_pressedTextColor = QColor(0xFF, 0xFF, 0xFF);
    bool m_resetOnMove = true;
    int m_currentIcon = 0;
    int m_pressedIcon = 0;
    int m_normalIcon = 0;
    int m_disabledIcon = 0;
    QSize m_iconSize = kIconSize;
    const QPixmap* m_background = nullptr;
};
