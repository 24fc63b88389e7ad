/*
 * Filters, checks and reads the text of numeric entry fields. FilterNumberInput removes one kind
 * of character per call. ValidateEntry classifies the text as acceptable, not a number, or out of
 * range. NormaliseEntry and the value readers pass the text to the platform's number parsers.
 */
#include "counting/NumberEntry.h"

#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "store/TextUtil.h"

#include <cmath>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Characters before from are kept as they are, so with from 1 a leading minus survives: "-1-2"
// gives "-12".
QString RemoveAll(const QString& text, QChar c, int from) {
    QString out = text.left(from);
    for (int i = from; i < text.size(); ++i)
        if (text[i] != c)
            out += text[i];
    return out;
}

}  // namespace

FilterResult FilterNumberInput(const QString& text, bool allowLeadingMinus) {
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c))
            continue;
        if (c == u'-') {
            if (i == 0) {
                if (allowLeadingMinus)
                    continue;
                // A leading minus that is not allowed takes every minus with it.
                return {RemoveAll(text, c, 0), true};
            }
            return {RemoveAll(text, c, 1), true};
        }
        // Any other character goes everywhere it occurs: "1a2a" gives "12".
        return {RemoveAll(text, c, 0), true};
    }
    return {text, false};
}

int ValidateEntry(const QString& text, int upper, int lower) {
    if (text.isEmpty())
        return 0;
    // Only the first character may be a minus; every later one must be a digit.
    if (!IsDigit(text[0]) && text[0] != u'-')
        return -1;
    if (text == QLatin1String("-"))
        return -1;
    for (int i = 1; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return -1;
    // Only the first 30 characters are parsed, and the value is truncated toward zero before the
    // range checks.
    const double v = std::trunc(ParseCDouble(ToDeviceBytes(text.left(30))));
    if (v < lower)
        return 1;
    // With upper below lower only the lower bound applies.
    if (v > upper && upper >= lower)
        return 1;
    return 0;
}

QString NormaliseEntry(const QString& text) {
    if (text.isEmpty())
        return text;
    // "%.0f" of the number: a typed "-0" stays "-0", as the files have it.
    return FormatFixed(EntryNumberValue(text), 0);
}

int EntryIntValue(const QString& text) {
    return ParseInt(text);
}

double EntryNumberValue(const QString& text) {
    return ParseNumber(text);
}
