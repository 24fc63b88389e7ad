#pragma once

#include <QString>
#include <QStringList>

// The languages the program ships besides the built-in English texts.
QStringList ShippedLanguages();

// Puts the shipped language files into the program's folder. A file that
// is already there may have been reworded by the user: none of its lines
// changes, only the lines of keys it lacks (texts of a newer program) are
// added at its end. False when a file could not be read or written (logged
// under logPrefix).
bool InstallShippedLanguageFiles(const QString& logPrefix);
