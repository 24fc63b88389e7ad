#pragma once

#include <QByteArray>
#include <QString>

// Number conversions of the C locale, whatever LC_NUMERIC says: files and
// the server always use a decimal point.

// Leading decimal number of the bytes (leading blanks skipped, stops at the
// first character that cannot continue it); 0.0 when there is none.
double ParseCDouble(const QByteArray& bytes);
// Leading decimal integer (as strtol, base 10), clamped to the long range; 0 when none.
long ParseCLong(const QByteArray& bytes);
// Leading decimal integer as atoi would read it, clamped to the int range.
int ParseCInt(const QByteArray& bytes);
// printf "%.<decimals>f" in the C locale.
QString FormatFixed(double value, int decimals);
