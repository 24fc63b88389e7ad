#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <ctime>

// Date texts of the data files: dates are stored as eight digits YYYYMMDD.

// The date of an eight-character YYYYMMDD text formatted with the device
// locale and the given picture (e.g. "MMM d, yyyy"); whatever the locale
// formatter gives for text that is not a date (an empty text).
QString FormatDateText(const QString& yyyymmdd, const QString& format);
// Local date of a time value (seconds since 1970).
QDate LocalDateOf(std::int64_t time);
// Local date of a time value (seconds since 1970) as YYYYMMDD.
QString FormatDateOfTime(std::int64_t time);
// Broken-down local time of a time value; false (and nothing written) without a target.
bool ToLocalTime(std::int64_t time, std::tm* out);
