/*
 * Checks and normalises setting values: the web service path, the port, the language names found
 * as text files in the program folder, and a CA file path. Each function stands alone and keeps no
 * state.
 */
#include "config/SettingRules.h"

#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString StandardWarPath() {
    return QStringLiteral("webservice2");
}

QString NormalisedWarPath(const QString& text) {
    QString path = text;
    path.remove(QRegularExpression(QStringLiteral("\\s")));
    while (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return path;
}

// Up to five digits match, so "99999" still writes 99999 to *port but returns false; empty or
// non-digit text writes 0 and returns false.
bool PortIsValid(const QString& text, int* port) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const bool number = digits.match(text).hasMatch();
    const int value = number ? text.toInt() : 0;
    if (port)
        *port = value;
    return value >= 1 && value <= 65535;
}

QStringList LanguageChoices() {
    QStringList names{QStringLiteral("English")};
    const QString folder = ApplicationFolder() + QLatin1Char('\\');
    for (const QString& file : Platform::Fs().find(folder + QStringLiteral("Orvik_*.txt"))) {
        // Cuts the six-character prefix and the four-character ".txt" from the found name; a file
        // named English in any case is skipped because English is already first.
        const QString name = file.mid(6, file.size() - 10);
        if (!name.isEmpty() && name.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0)
            names.append(name);
    }
    return names;
}

QString CaFileProblem(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isAbsolute())
        return QStringLiteral("an absolute path of a certificate file (PEM)");
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("no readable file there");
    // A few megabytes hold any authority's chain; a larger file is no PEM bundle.
    if (!file.read(4 << 20).contains("-----BEGIN CERTIFICATE-----"))
        return QStringLiteral("the file holds no certificate (PEM)");
    return {};
}
