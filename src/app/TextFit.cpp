/*
 * Fits text to a width. PixelSizeFor steps a font down one pixel at a time until the text plus
 * extra fits. ShrinkFontToWidth applies that to a widget's own font and width. ElideLongWords
 * shortens only those single words that are wider than a line, keeping the whitespace between
 * words as it was.
 */
#include "app/TextFit.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

namespace TextFit {

int PixelSizeFor(QFont font, const QString& text, int width, int pixels, int minPixels, int extra) {
    // Stops at minPixels even if the text still does not fit. For example, starting at 14 with a
    // minimum of 9, it tries 14 down to 10 and otherwise returns 9 without measuring it.
    for (; pixels > minPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) + extra <= width)
            return pixels;
    }
    return minPixels;
}

void ShrinkFontToWidth(QWidget* widget, const QString& text, int extra) {
    QFont font = widget->font();
    const int pixels = font.pixelSize();
    // A font sized in points has no pixel size, so it is left unchanged.
    if (pixels <= 0)
        return;
    // The floor is 9, or the current size when that is already smaller, so the font never grows.
    font.setPixelSize(PixelSizeFor(font, text, widget->width(), pixels, std::min(pixels, 9), extra));
    widget->setFont(font);
}

QString ElideLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    QString out;
    static const QRegularExpression kSpace(QStringLiteral("(\\s+)"));
    qsizetype from = 0;
    for (auto it = kSpace.globalMatch(text);; ) {
        const bool more = it.hasNext();
        const QRegularExpressionMatch gap = more ? it.next() : QRegularExpressionMatch();
        // After the last gap, the final word runs to the end of the text.
        const qsizetype end = more ? gap.capturedStart() : text.size();
        const QString word = text.mid(from, end - from);
        // A word that fits is copied as it is; a longer one loses its middle, which keeps both
        // ends of a file path visible.
        out += metrics.horizontalAdvance(word) > width
                   ? metrics.elidedText(word, Qt::ElideMiddle, width)
                   : word;
        if (!more)
            break;
        out += gap.captured();
        from = gap.capturedEnd();
    }
    return out;
}

}  // namespace TextFit
