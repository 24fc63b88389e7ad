#pragma once

#include <QString>

#include <functional>

class CCatalog;
class CLanguageTable;
class CPlantConfig;

// The application version the data files are checked against.
inline QString AppVersion() {
    return QStringLiteral("7.03");
}

// The data check that runs before the first Start, without any window:
// the plant configuration (the data folder restored from the backup folder
// first when it holds no XML file), the data version against the
// application's, and the catalog. The start screen runs it, shows the
// restore's progress and the plant details, and tells a failure.
struct DataCheckResult {
    enum Outcome { Passed, NoData, DamagedConfig, VersionMismatch, NoCatalog, DamagedCatalog };
    Outcome outcome = NoData;
    int replType = 999;  // the catalog's replenishment type when it passed
};

// Called while the data folder is restored: files done of total.
using RestoreProgress = std::function<void(int done, int total)>;

// Restores the data folder from the backup folder when it holds no XML file,
// then reads Config.xml of the storage location. True when it was read.
bool LoadPlantConfig(CPlantConfig& plant, const QString& storage, const RestoreProgress& progress);
// True when the data's whole version number matches the application's
// (text that is no number reads as 0).
bool DataVersionMatches(const QString& fileVersion);
// Loads the working catalog, keeping export dates and the routes whose
// counts are still on the device from the backup catalog. Answers the
// replenishment type; *hasCustomers tells whether it holds a customer.
int LoadCatalogs(CCatalog& working, CCatalog& second, const QString& storage, bool* hasCustomers);
// The whole check, in order.
DataCheckResult RunDataCheck(CPlantConfig& plant, CCatalog& working, CCatalog& second,
                             const QString& storage, const RestoreProgress& progress);

// Tells the user why the check failed (once, with the texts of the table).
void TellDataCheckFailure(DataCheckResult::Outcome outcome, const CLanguageTable& texts,
                          const QString& fileVersion);
// "The file ... is damaged and cannot be read" for a data file left as it is.
void TellDamagedFile(const CLanguageTable& texts, const QString& fileName);
