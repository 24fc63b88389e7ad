#include "platform/Numbers.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

double ParseCDouble(const QByteArray& bytes) {
    const QByteArray z = bytes;  // guarantees the terminating zero
    return strtod_l(z.constData(), nullptr, cLocale());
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
