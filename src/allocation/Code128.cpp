/*
 * Encodes a string as Code 128 through zint and turns the rectangles zint draws into bar starts
 * and widths counted in modules, so callers can scale the bars to any resolution. The unique_ptr's
 * deleter frees the zint symbol on every return path.
 */
#include "allocation/Code128.h"

#include <zint.h>

#include <cmath>
#include <memory>

bool EncodeCode128(const QString& code, Code128Bars* out, QString* error) {
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(),
                                                                      ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("out of memory");
        return false;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    // With no quiet zone and no border, the rectangle x positions begin at the symbol's left edge.
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray bytes = code.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
        0);
    // zint return codes below ZINT_ERROR are warnings that still produce a symbol.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return false;
    }
    // zint scales its vector output; one module is the symbol's width over
    // its module count.
    const double unit = symbol->vector->width / symbol->width;
    // Example: a symbol 90 modules wide drawn 180 units wide gives unit 2, so a rectangle at x 20,
    // width 4 becomes start 10, width 2.
    out->bars.clear();
    out->modules = symbol->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        out->bars.append({int(std::lround(r->x / unit)), int(std::lround(r->width / unit))});
    }
    return true;
}
