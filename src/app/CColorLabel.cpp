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
    if (!colors.useDefault) {
        // The background is painted here rather than by the palette alone, so
        // that a style sheet of a parent cannot hide the label's own colours.
        QPainter painter(this);
        painter.fillRect(rect(), colors.brush);
        if (colors.opaque && colors.pattern != Qt::NoBrush && !text().isEmpty()) {
            // An opaque text background keeps the text readable over the pattern.
            const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) |
                              (wordWrap() ? int(Qt::TextWordWrap) : 0) | int(Qt::TextShowMnemonic);
            const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
            painter.fillRect(fontMetrics().boundingRect(area, flags, text()), colors.background);
        }
    }
    QLabel::paintEvent(event);
}
