#pragma once

#include <QString>
#include <QStringList>

// The rules of the settings that the settings screen and mervoctl's config
// command share, so a value refused by one is refused by the other.

// The web service path of a standard installation; an empty path means it too.
QString StandardWarPath();
// The longest custom web service path.
constexpr int kWarPathLength = 30;
// What is typed as the web service path goes between two slashes of the
// address: blanks are taken out and leading slashes dropped.
QString NormalisedWarPath(const QString& text);

// A port is a whole number from 1 to 65535 (digits only). *port gets the
// number, or 0 when the text is none.
bool PortIsValid(const QString& text, int* port);

// The languages that can be chosen: English, whose texts are built in, and
// every language with a text file in the program's folder, in file order.
QStringList LanguageChoices();

// The CA file of a secure connection: an absolute path of the system to a
// readable PEM file that holds a certificate. Empty when it is usable (or
// when path is empty: the system's authorities), else why it is not.
QString CaFileProblem(const QString& path);
