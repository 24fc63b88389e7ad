#include "app/CColorLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

CColorLabel::CColorLabel(QWidget* parent) : QLabel(parent), CColorControl(this, CtlKind::Static) {}

CColorLabel::CColorLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), CColorControl(this, CtlKind::Static) {}

void CColorLabel::timerEvent(QTimerEvent* event) {
    if (!BlinkTimerEvent(event))
        QLabel::timerEvent(event);
}

void CColorLabel::changeEvent(QEvent* event) {
    // System colours follow a palette change of the application.
    if (event->type() == QEvent::ApplicationPaletteChange)
        ApplyColors();
    QLabel::changeEvent(event);
}

void CColorLabel::paintEvent(QPaintEvent* event) {
    const CtlColors colors = CtlColor(CtlKind::Static);
    if (!colors.useDefault && colors.opaque && colors.pattern != Qt::NoBrush && !text().isEmpty()) {
        // An opaque text background keeps the text readable over the pattern.
        QPainter painter(this);
        const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) |
                          (wordWrap() ? int(Qt::TextWordWrap) : 0) | int(Qt::TextShowMnemonic);
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        painter.fillRect(fontMetrics().boundingRect(area, flags, text()), colors.background);
    }
    QLabel::paintEvent(event);
}
