#pragma once

#include <QChar>
#include <QString>

// Small text and number routines shared by the file writers and the screens.

// "&" to "&amp;", then "<" to "&lt;", then ">" to "&gt;" (element content only).
QString EscapeXml(const QString& text);
// printf "%.<decimals>f" in the C locale ("%.0f" for 0 decimals).
QString FormatNumber(double value, int decimals);
// Leading decimal number of the first 31 characters (each taken as its low
// byte); 0.0 when there is none. Never fails; "1e400" gives infinity.
double ParseNumber(const QString& text);
// Leading decimal integer of the first 31 characters (each taken as its low
// byte) as atoi reads it, clamped to the int range; 0 when none.
int ParseInt(const QString& text);
// A double cut towards zero to an int, clamped to the int range; NaN gives 0.
int TruncateToInt(double value);
// How many characters of text equal ch.
int CountChar(const QString& text, QChar ch);
// Every "&" doubled, for texts shown in labels (a single "&" marks a mnemonic).
QString EscapeAmpersands(const QString& text);
