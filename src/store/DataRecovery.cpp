/*
 * Puts the data right at start-up in a fixed order: leftover temporaries first, then the import
 * that was cut short, then the export clean-up. Each result is gathered into the DataRecovery
 * answered.
 */
#include "store/DataRecovery.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "store/DataFiles.h"
#include "store/ExportRecord.h"
#include "store/FileUtil.h"

using namespace Qt::Literals::StringLiterals;

DataRecovery RecoverData(const QString& storageLocation) {
    DataRecovery done;
    const QString prefix = StoragePrefix(storageLocation);
    // Every folder the program writes a whole file into.
    QStringList folders{WorkingFolder(prefix), BackupFolder(prefix), WorkingFolder(prefix) + u"Log"_s,
                        WorkingFolder(prefix) + u"Tickets"_s, ApplicationFolder(),
                        u"\\Windows\\Fonts"_s};
    // With a storage location set, the working folder without a prefix is swept as well.
    if (!prefix.isEmpty())
        folders.append(WorkingFolder(QString()));
    for (const QString& folder : folders) done.temporaries += RemoveLeftoverTemporaries(folder);
    // Logged only when something was removed.
    if (done.temporaries > 0)
        WriteLog(prefix, u"Removed %1 temporary files of unfinished saves"_s.arg(done.temporaries),
                 true, 0);
    // Both recoveries are given the storage location rather than the prefix built above.
    done.import = RecoverIncomingDataSet(storageLocation);
    done.exportFinished = RecoverPendingExport(storageLocation);
    return done;
}
