#pragma once

#include <QString>

// The department list key ("12-5") that a scanned department barcode stands
// for: all but the last three characters are the department number, the last
// three the CP number, each without leading zeros (an empty CP part is "0").
// Empty when the code has fewer than four characters.
QString ScanCodeKey(const QString& code);
