#pragma once

#include <QString>
#include <QStringList>

// The languages the program ships besides the built-in English texts.
QStringList ShippedLanguages();

// Puts the shipped language files into the program's folder, leaving every
// file that is already there as it is (the user may have reworded it).
// False when a missing file could not be written (logged under logPrefix).
bool InstallShippedLanguageFiles(const QString& logPrefix);
