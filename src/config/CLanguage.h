#pragma once

#include <QString>

// One keyed text of the language table.
struct CLanguage {
    QString text;
    QString key;

    // The file line: key "=" text, line feed.
    QString Line() const { return key + QLatin1Char('=') + text + QLatin1Char('\n'); }
};
