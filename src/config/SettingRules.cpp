#include "config/SettingRules.h"

#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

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
        const QString name = file.mid(6, file.size() - 10);
        if (!name.isEmpty() && name.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0)
            names.append(name);
    }
    return names;
}
