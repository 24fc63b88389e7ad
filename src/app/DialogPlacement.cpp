/*
 * Places and styles dialogs relative to the handheld's 240 x 320 screen. HandheldScreen finds that
 * rectangle from the owner's window or from the primary screen, and CentreOnHandheldScreen centres
 * a dialog on it. The other two helpers set the shared pixel font size and paint a border, the
 * latter from inside a dialog's own paint event.
 */
#include "app/DialogPlacement.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

QRect HandheldScreen(const QWidget* owner) {
    // Only a visible window's geometry is used; a hidden or missing one falls back to the primary
    // screen.
    if (owner && owner->window() && owner->window()->isVisible()) {
        const QWidget* window = owner->window();
        // Full screen (kiosk) the handheld's screen is centred in the window.
        if (window->isFullScreen()) {
            QRect handheld(QPoint(0, 0), QSize(240, 320));
            handheld.moveCenter(window->geometry().center());
            return handheld;
        }
        return window->geometry();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return QRect(screen->availableGeometry().topLeft(), QSize(240, 320));
    return QRect(0, 0, 240, 320);
}

void CentreOnHandheldScreen(QWidget* dialog) {
    QRect area(QPoint(0, 0), dialog->size());
    area.moveCenter(HandheldScreen(dialog->parentWidget()).center());
    dialog->move(area.topLeft());
}

void SetDialogFont(QWidget* dialog) {
    QFont font = dialog->font();
    font.setPixelSize(12);
    dialog->setFont(font);
}

void PaintDialogBorder(QWidget* dialog) {
    QPainter painter(dialog);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    // Shrinking the rectangle by one pixel keeps the right and bottom lines inside the widget.
    painter.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
}
