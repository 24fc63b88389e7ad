/*
 * Runs the start-up data check and reports its failures. The plant configuration is read first,
 * after the data folder is restored from the backup folder when it holds no XML file. Then the
 * data version is compared with the application's, and the working catalog is loaded and merged
 * with the backup catalog. RunDataCheck does these steps in that order and stops at the first
 * failure. TellDataCheckFailure turns the outcome into one message box using the language table's
 * texts.
 */
#include "app/DataCheck.h"

#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CPlantConfig.h"
#include "store/CatalogMerge.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"

namespace {

// Adapts a C-string key to GetText, whose default text comes first.
QString Text(const CLanguageTable& texts, const char* key, const QString& defaultText) {
    return texts.GetText(defaultText, QString::fromLatin1(key));
}

}  // namespace

bool LoadPlantConfig(CPlantConfig& plant, const QString& storage, const RestoreProgress& progress) {
    const QString prefix = StoragePrefix(storage);
    // A working folder that already holds XML data is read as it is; the wait cursor stays up only
    // while the copy runs.
    if (!HasXmlFiles(WorkingFolder(prefix))) {
        WaitCursor wait(Platform::Ui());
        CopyFileSet(BackupFolder(prefix), WorkingFolder(prefix), false, progress);
    }
    plant.SetStoragePrefix(storage);
    // LoadConfig answers 0 on success. On any other code the caller uses IsDamaged to tell a
    // damaged file from missing data.
    return plant.LoadConfig() == 0;
}

bool DataVersionMatches(const QString& fileVersion) {
    // Example: data version 7.5 against 7.03 passes, since both truncate to 7, while 8.0 fails. An
    // exact text match passes before any parsing.
    if (fileVersion == AppVersion())
        return true;
    return TruncateToInt(ParseNumber(fileVersion)) == TruncateToInt(ParseNumber(AppVersion()));
}

int LoadCatalogs(CCatalog& working, CCatalog& second, const QString& storage, bool* hasCustomers) {
    working.SetStoragePrefix(storage);
    second.SetStoragePrefix(storage);
    // The backup catalog is loaded first so that the merge below can compare the freshly loaded
    // working catalog with it.
    second.LoadBackupCatalog();
    const int replType = working.LoadCatalog();
    // A fresh download replaces the catalog, but a route exported earlier
    // keeps its export date, and a route whose counts are still on the device
    // stays selectable (marked for deletion by its export).
    const bool changed = working.GetCount() > 0 && second.GetCount() > 0 &&
                         KeepLocalRoutes(working, second, WorkingFolder(StoragePrefix(storage)));
    // When the merge changed something, the merged second catalog is saved to the working path and
    // copied into the working one, so the file and memory agree.
    if (changed) {
        second.SaveCatalog(second.WorkingPath());
        working.CopyFrom(second);
    }
    // The second catalog is emptied so that it holds nothing once the load returns.
    second.RemoveAll();
    *hasCustomers = working.GetCount() > 0;
    return replType;
}

DataCheckResult RunDataCheck(CPlantConfig& plant, CCatalog& working, CCatalog& second,
                             const QString& storage, const RestoreProgress& progress) {
    DataCheckResult result;
    if (!LoadPlantConfig(plant, storage, progress)) {
        result.outcome = plant.IsDamaged() ? DataCheckResult::DamagedConfig : DataCheckResult::NoData;
        return result;
    }
    if (!DataVersionMatches(plant.GetFileVersion())) {
        result.outcome = DataCheckResult::VersionMismatch;
        return result;
    }
    bool hasCustomers = false;
    const int replType = LoadCatalogs(working, second, storage, &hasCustomers);
    // An empty DamagedFile() name separates a missing catalog from an unreadable one.
    if (!hasCustomers) {
        // The catalog's answer (no file, no route) would let the next Start
        // through to an empty customer screen: the check has not passed.
        result.outcome = working.DamagedFile().isEmpty() ? DataCheckResult::NoCatalog
                                                         : DataCheckResult::DamagedCatalog;
        return result;
    }
    result.outcome = DataCheckResult::Passed;
    // replType keeps its default of 999 on every failure; only a pass carries the catalog's type.
    result.replType = replType;
    return result;
}

void TellDamagedFile(const CLanguageTable& texts, const QString& fileName) {
    Platform::Ui().messageBox(
        texts.GetText(QStringLiteral("Damaged file"), QStringLiteral("1056")),
        texts.GetText(QStringLiteral("The file %1 is damaged and cannot be read."),
                      QStringLiteral("1057"))
                .arg(fileName) +
            QLatin1Char('\n') +
            texts.GetText(QStringLiteral("It has been left as it is. Please import the data again."),
                          QStringLiteral("1058")),
        Prompts::Icon::Exclamation);
}

void TellDataCheckFailure(DataCheckResult::Outcome outcome, const CLanguageTable& texts,
                          const QString& fileVersion) {
    switch (outcome) {
        // Passed shows nothing, so callers may hand over any outcome.
        case DataCheckResult::Passed:
            return;
        case DataCheckResult::DamagedConfig:
            TellDamagedFile(texts, QStringLiteral("Config.xml"));
            return;
        case DataCheckResult::DamagedCatalog:
            TellDamagedFile(texts, QStringLiteral("Catalog.xml"));
            return;
        case DataCheckResult::VersionMismatch: {
            // Ampersands in the file version are doubled before display.
            const QString shown = EscapeAmpersands(fileVersion);
            Platform::Ui().messageBox(
                Text(texts, "20", QStringLiteral("Abort Application")),
                Text(texts, "17", QStringLiteral("Error Starting Application: version mistmach.")) +
                    QLatin1Char('\n') +
                    Text(texts, "18", QStringLiteral("Application version = ")) + AppVersion() +
                    QLatin1Char('\n') + Text(texts, "19", QStringLiteral("XML Data version = ")) +
                    shown,
                Prompts::Icon::Stop);
            return;
        }
        case DataCheckResult::NoData:
        // A missing configuration and a missing catalog share one message asking for an import.
        case DataCheckResult::NoCatalog:
            Platform::Ui().messageBox(
                Text(texts, "72", QStringLiteral("Error data files")),
                Text(texts, "70", QStringLiteral("No data available.")) + QLatin1Char('\n') +
                    Text(texts, "71", QStringLiteral("Please import files first!")),
                Prompts::Icon::Exclamation);
            return;
    }
}
