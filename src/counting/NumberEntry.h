#pragma once

#include <QString>

// Rules shared by every numeric entry field of the counting screens (counts,
// order quantities, occupancy, scanned department and customer codes).

// Outcome of one filter pass over a field's text.
struct FilterResult {
    QString text;
    bool removed = false;  // some character was taken out
};

// Removes one kind of unwanted character, scanning from the left: a '-' in
// first place stays when allowLeadingMinus, otherwise every '-' goes; a '-'
// further on removes every '-' after the first character; the first other
// non-digit removes every occurrence of that character. A field calls it on
// every change, so the change a removal causes takes out the next kind.
FilterResult FilterNumberInput(const QString& text, bool allowLeadingMinus);

// Checks an entry against lower..upper (no upper bound when upper < lower):
// 0 acceptable (the empty text too), -1 not a number, 1 out of range.
int ValidateEntry(const QString& text, int upper, int lower);

// The entry rewritten as its number with no decimals ("007" gives "7");
// the empty text stays empty.
QString NormaliseEntry(const QString& text);

// The leading integer of a text as atoi reads it (first 31 characters, each
// narrowed to 8 bits; empty or no digits gives 0).
int EntryIntValue(const QString& text);
// The leading decimal number of a text as atof reads it (first 31 characters).
double EntryNumberValue(const QString& text);
