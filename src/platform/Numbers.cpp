#include "platform/Numbers.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

double ParseCDouble(const QByteArray& bytes) {
    // Only the decimal form is a number in the files: blanks, a sign, digits
    // with an optional point, an optional exponent. strtod alone would also
    // take "nan", "inf" and hexadecimal text, which no writer produces.
    const char* s = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype k = 0;
    auto digitAt = [&](qsizetype at) { return at < size && s[at] >= '0' && s[at] <= '9'; };
    while (k < size && (s[k] == ' ' || (s[k] >= '\t' && s[k] <= '\r'))) ++k;
    const qsizetype start = k;
    if (k < size && (s[k] == '+' || s[k] == '-'))
        ++k;
    bool digits = false;
    for (; digitAt(k); ++k) digits = true;
    if (k < size && s[k] == '.') {
        ++k;
        for (; digitAt(k); ++k) digits = true;
    }
    if (!digits)
        return 0.0;
    if (k < size && (s[k] == 'e' || s[k] == 'E')) {
        qsizetype e = k + 1;
        if (e < size && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (digitAt(e)) {
            while (digitAt(e)) ++e;
            k = e;
        }
    }
    // from_chars is locale-free and copies nothing; it takes no '+', and on
    // overflow or underflow strtod's answer (HUGE_VAL, 0) is the one kept.
    const char* first = s + start + (s[start] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, s + k, value);
    if (error == std::errc() && end == s + k)
        return value;
    const QByteArray number(s + start, k - start);
    return strtod_l(number.constData(), nullptr, cLocale());
}

long ParseCLong(const QByteArray& bytes) {
    const QByteArray z = bytes;
    return strtol_l(z.constData(), nullptr, 10, cLocale());
}

int ParseCInt(const QByteArray& bytes) {
    const long v = ParseCLong(bytes);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

QString FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return std::signbit(value) ? QStringLiteral("-nan") : QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[400];  // "%.0f" of the largest double has 309 digits
    if (decimals < 0)
        decimals = 0;
    if (decimals > 60)
        decimals = 60;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, r.ptr - buf);
}
