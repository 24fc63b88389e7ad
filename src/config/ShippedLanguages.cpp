#include "config/ShippedLanguages.h"

#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QFile>
#include <QSet>

// The resource of the language files is compiled into this static library;
// it must be registered by hand (the linker would not keep it otherwise).
static void InitLanguageResources() {
    Q_INIT_RESOURCE(languages);
}

QStringList ShippedLanguages() {
    return {QStringLiteral("German"), QStringLiteral("Dutch"), QStringLiteral("French")};
}

namespace {

// The key of each line of a language file (the text before its first "=").
QSet<QString> KeysOf(const QString& text) {
    QSet<QString> keys;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            keys.insert(line.left(eq));
    }
    return keys;
}

}  // namespace

bool InstallShippedLanguageFiles(const QString& logPrefix) {
    InitLanguageResources();
    DeviceFs& fs = Platform::Fs();
    fs.makeDir(ApplicationFolder());
    bool allThere = true;
    for (const QString& language : ShippedLanguages()) {
        const QString target = LanguageFilePath(language);
        // Kept as UTF-8 in the sources; the device holds one byte per character.
        QFile source(QStringLiteral(":/languages/Orvik_") + language + QStringLiteral(".txt"));
        if (!source.open(QIODevice::ReadOnly)) {
            allThere = false;
            continue;
        }
        const QString shipped = QString::fromUtf8(source.readAll());
        QByteArray bytes;
        int added = 0;
        if (fs.exists(target)) {
            // A file that is there is the user's: its lines stay as they are,
            // and the texts of a newer program are added after them.
            QByteArray installed;
            if (!fs.readAll(target, &installed)) {
                allThere = false;
                WriteLog(logPrefix, QStringLiteral("Cannot read the language file ") + target, true,
                         0);
                continue;
            }
            const QSet<QString> have = KeysOf(FromDeviceBytes(installed));
            QString missing;
            for (const QString& line : shipped.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq > 0 && !have.contains(line.left(eq))) {
                    missing += line + QLatin1Char('\n');
                    ++added;
                }
            }
            if (added == 0)
                continue;
            bytes = installed;
            if (!bytes.isEmpty() && !bytes.endsWith('\n'))
                bytes += '\n';
            const std::optional<QByteArray> more = ToDevicePlain(missing);
            if (more)
                bytes += *more;
            else
                bytes.clear();
        } else {
            bytes = ToDevicePlain(shipped).value_or(QByteArray());
        }
        // A text the code page cannot hold is never cut to another one.
        if (bytes.isEmpty() || !fs.writeAtomically(target, bytes)) {
            allThere = false;
            WriteLog(logPrefix, QStringLiteral("Cannot install the language file ") + target, true,
                     0);
        } else if (added > 0) {
            WriteLog(logPrefix,
                     QStringLiteral("Language file %1: %2 new texts added").arg(target).arg(added),
                     true, 0);
        }
    }
    return allThere;
}
