#pragma once

#include <QList>
#include <QString>

// The bars of a Code 128 symbol, encoded by zint, in modules (the narrowest
// bar's width) from the left edge of the first bar.
struct Code128Bars {
    struct Bar {
        int start = 0;
        int width = 0;
    };
    QList<Bar> bars;
    int modules = 0;  // width of the whole symbol
};

// Encodes code as Code 128; false (with zint's reason) when it cannot be encoded.
bool EncodeCode128(const QString& code, Code128Bars* out, QString* error);
