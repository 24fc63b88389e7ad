/*
 * Converts between the YYYYMMDD texts of the data files and dates. It formats a stored date for
 * display with the device locale and turns seconds since 1970 into a local date, a YYYYMMDD text
 * or a std::tm.
 */
#include "store/DateText.h"

#include "platform/CodePage.h"
#include "platform/DeviceLocale.h"
#include "platform/Numbers.h"
#include "platform/Platform.h"

#include <QDateTime>

QString FormatDateText(const QString& yyyymmdd, const QString& format) {
    // Characters 0 to 3, 4 to 5 and 6 to 7 are read as year, month and day.
    const int year = ParseCInt(ToDeviceBytes(yyyymmdd.mid(0, 4)));
    const int month = ParseCInt(ToDeviceBytes(yyyymmdd.mid(4, 2)));
    const int day = ParseCInt(ToDeviceBytes(yyyymmdd.mid(6, 2)));
    return Platform::Locale().formatDate(QDate(year, month, day), format);
}

QDate LocalDateOf(std::int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime).date();
}

QString FormatDateOfTime(std::int64_t time) {
    const QDate date = LocalDateOf(time);
    // %02d pads month and day, so years of four digits always give eight characters.
    return QString::asprintf("%d%02d%02d", date.year(), date.month(), date.day());
}

bool ToLocalTime(std::int64_t time, std::tm* out) {
    if (!out)
        return false;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
    const QDate d = at.date();
    const QTime t = at.time();
    *out = std::tm{};
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted from Qt's values.
    out->tm_year = d.year() - 1900;
    out->tm_mon = d.month() - 1;
    out->tm_mday = d.day();
    out->tm_hour = t.hour();
    out->tm_min = t.minute();
    out->tm_sec = t.second();
    // Qt counts Monday 1 to Sunday 7 while tm_wday counts Sunday 0, so % 7 turns Sunday's 7 into 0
    // and leaves the other days as they are.
    out->tm_wday = d.dayOfWeek() % 7;
    // tm_yday counts from 0, so the first of January is 0.
    out->tm_yday = d.dayOfYear() - 1;
    out->tm_isdst = at.isDaylightTime() ? 1 : 0;
    return true;
}
