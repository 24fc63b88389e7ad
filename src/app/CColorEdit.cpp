/*
 * A line edit painted in CColorControl colours. It hands blink timer ticks to the colour code and
 * reapplies the colours when the application palette changes.
 */
#include "app/CColorEdit.h"

#include <QEvent>

CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent), CColorControl(this, CtlKind::Edit) {}

void CColorEdit::timerEvent(QTimerEvent* event) {
    if (!BlinkTimerEvent(event))
        QLineEdit::timerEvent(event);
}

void CColorEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        ApplyColors();
    QLineEdit::changeEvent(event);
}
