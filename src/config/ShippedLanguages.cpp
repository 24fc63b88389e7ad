#include "config/ShippedLanguages.h"

#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QFile>

// The resource of the language files is compiled into this static library;
// it must be registered by hand (the linker would not keep it otherwise).
static void InitLanguageResources() {
    Q_INIT_RESOURCE(languages);
}

QStringList ShippedLanguages() {
    return {QStringLiteral("German"), QStringLiteral("Dutch"), QStringLiteral("French")};
}

bool InstallShippedLanguageFiles(const QString& logPrefix) {
    InitLanguageResources();
    DeviceFs& fs = Platform::Fs();
    fs.makeDir(ApplicationFolder());
    bool allThere = true;
    for (const QString& language : ShippedLanguages()) {
        const QString target = LanguageFilePath(language);
        if (fs.exists(target))
            continue;
        // Kept as UTF-8 in the sources; the device holds one byte per character.
        QFile source(QStringLiteral(":/languages/Orvik_") + language + QStringLiteral(".txt"));
        const bool written =
            source.open(QIODevice::ReadOnly) &&
            fs.writeAtomically(target, ToDeviceBytes(QString::fromUtf8(source.readAll())));
        if (!written) {
            allThere = false;
            WriteLog(logPrefix, QStringLiteral("Cannot install the language file ") + target, true,
                     0);
        }
    }
    return allThere;
}
