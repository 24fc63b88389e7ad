/*
 * Small text helpers: XML escaping, number formatting and parsing through the platform number
 * routines on device bytes, a saturating double-to-int conversion, a character count and ampersand
 * doubling.
 */
#include "store/TextUtil.h"

#include "platform/CodePage.h"
#include "platform/Numbers.h"

#include <climits>
#include <cmath>

QString EscapeXml(const QString& text) {
    QString out = text;
    // '&' goes first so that the entities added next are not escaped again: "<" becomes "&lt;",
    // not "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString FormatNumber(double value, int decimals) {
    return FormatFixed(value, decimals);
}

double ParseNumber(const QString& text) {
    // Only the first 31 characters are parsed.
    return ParseCDouble(ToDeviceBytes(text.left(31)));
}

int ParseInt(const QString& text) {
    return ParseCInt(ToDeviceBytes(text.left(31)));
}

int TruncateToInt(double value) {
    // NaN gives 0, and values outside int are clamped.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int CountChar(const QString& text, QChar ch) {
    return static_cast<int>(text.count(ch));
}

QString EscapeAmpersands(const QString& text) {
    QString out = text;
    // Example: "A&B" becomes "A&&B".
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}
