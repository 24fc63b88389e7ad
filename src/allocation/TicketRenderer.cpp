/*
 * Renders recorded ticket pages, laid out in inches, onto a device. Paint draws texts at their
 * point size and Code 128 barcodes as filled rectangles, scaled by the dots per inch.
 * ContentBottom estimates how far down a page's content reaches. RenderMono uses both: it sizes a
 * grayscale image to that content, paints the page into it and thresholds the result into a 1-bit
 * bitmap for thermal heads.
 */
#include "allocation/TicketRenderer.h"

#include "allocation/Code128.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TicketRenderer {

namespace {

// Barcode geometry: 15-mil modules (3 dots on a 203 dpi head), bars a
// third of an inch high.
constexpr double kModule = 0.015;
constexpr double kBarHeight = 0.35;
// Lines take this much of their font size in height.
constexpr double kLineFactor = 1.25;

// Turns an anchor x into the left edge. Right-justified text ends at x and centred text straddles
// it; any other value counts as left. For example, a width of 100 centred at 300 starts at 250.
double AlignedLeft(double x, double width, int justify) {
    if (justify == CTicketPrinter::JustifyRight)
        return x - width;
    if (justify == CTicketPrinter::JustifyCentre)
        return x - width / 2;
    return x;
}

QFont FontFor(const TicketItem& item, double dotsPerInch) {
    QFont font(item.font.isEmpty() ? QStringLiteral("Arial") : item.font);
    // Converts points to device pixels: a 10 pt font at 203 dpi is lround(10 / 72 * 203) = 28
    // pixels, and very small sizes are clamped to 1 pixel.
    font.setPixelSize(std::max(1, int(std::lround(item.size / 72.0 * dotsPerInch))));
    return font;
}

}  // namespace

double ContentBottom(const TicketPage& page) {
    double bottom = 0;
    for (const TicketItem& item : page) {
        // Text height is estimated from the font size rather than measured, so a 10 pt line
        // reaches 10 / 72 * 1.25 ≈ 0.174 inch below its y.
        const double height =
            item.kind == TicketItem::Barcode ? kBarHeight : item.size / 72.0 * kLineFactor;
        bottom = std::max(bottom, item.y + height);
    }
    return bottom;
}

void Paint(QPainter& painter, const TicketPage& page, double dotsPerInch, bool snapToDots) {
    painter.save();
    painter.setPen(Qt::black);
    for (const TicketItem& item : page) {
        if (item.kind == TicketItem::Text) {
            const QFont font = FontFor(item, dotsPerInch);
            const QFontMetricsF metrics(font, painter.device());
            const double width = metrics.horizontalAdvance(item.text);
            painter.setFont(font);
            // The item's y is the top of the line, so the ascent is added to give the baseline
            // that drawText expects.
            painter.drawText(QPointF(AlignedLeft(item.x * dotsPerInch, width, item.justify),
                                     item.y * dotsPerInch + metrics.ascent()),
                             item.text);
            continue;
        }
        Code128Bars bars;
        // A code that cannot be encoded is skipped, and the rest of the page is still drawn.
        if (!EncodeCode128(item.text, &bars, nullptr))
            continue;
        double module = kModule * dotsPerInch;
        // At 203 dpi a module is 3.045 dots, which rounds to exactly 3, so every bar edge lands on
        // a dot. A module is never narrower than 1 dot.
        if (snapToDots)
            module = std::max(1.0, std::round(module));
        const double left = AlignedLeft(item.x * dotsPerInch, bars.modules * module, item.justify);
        const double top = item.y * dotsPerInch;
        // The start is rounded too, so bar edges stay on whole dots after centring or
        // right-justifying.
        const double left0 = snapToDots ? std::round(left) : left;
        for (const Code128Bars::Bar& bar : bars.bars)
            painter.fillRect(QRectF(left0 + bar.start * module, top, bar.width * module,
                                    kBarHeight * dotsPerInch),
                             Qt::black);
    }
    painter.restore();
}

MonoBitmap RenderMono(const TicketPage& page, int dotsPerInch, int widthDots) {
    MonoBitmap out;
    // The width is cut down to whole bytes: 576 dots stays 576, while 570 becomes 568.
    out.width = widthDots / 8 * 8;
    // The height covers the content plus a tenth of an inch. It is at least one row, so an empty
    // page still gives a bitmap.
    out.height = std::max(1, int(std::ceil((ContentBottom(page) + 0.1) * dotsPerInch)));
    out.bits = QByteArray(qsizetype(out.BytesPerRow()) * out.height, '\0');
    QImage image(out.width, out.height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // Giving the image this resolution makes the font metrics use the same dpi that the positions
    // are scaled by.
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        QPainter painter(&image);
        // The painter lives in its own block so that painting has ended before the scanlines are
        // read.
        Paint(painter, page, dotsPerInch, true);
    }
    for (int y = 0; y < out.height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < out.width; ++x)
            if (row[x] < 128)
                out.SetDot(x, y);
    }
    return out;
}

}  // namespace TicketRenderer
