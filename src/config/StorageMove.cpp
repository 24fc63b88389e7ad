#include "config/StorageMove.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/DataFiles.h"

#include <QByteArray>
#include <QFileInfo>

namespace {

// One file to move: where it is, where it goes, and its name for the user.
struct PlannedFile {
    QString from;
    QString to;
    QString shown;
};

QString ShownFolder(bool backup) {
    return backup ? QStringLiteral("Linen_XML\\Backup_XML\\") : QStringLiteral("Linen_XML\\");
}

// Two locations can name the same folder (a card reached by two names):
// moving onto itself would delete the data before copying it.
bool SameFolder(const QString& a, const QString& b) {
    DeviceFs& fs = Platform::Fs();
    const QString ca = QFileInfo(fs.hostPath(a)).canonicalFilePath();
    const QString cb = QFileInfo(fs.hostPath(b)).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

bool CopyAndCheck(const PlannedFile& file) {
    DeviceFs& fs = Platform::Fs();
    QByteArray original;
    if (!fs.readAll(file.from, &original) || !fs.writeAtomically(file.to, original))
        return false;
    QByteArray copy;
    return fs.readAll(file.to, &copy) && copy == original;
}

void Log(const QString& prefix, const QString& text) {
    WriteLog(prefix, text, true, 0);
}

}  // namespace

StorageMoveResult MoveDataStorage(const QString& fromLocation, const QString& toLocation) {
    DeviceFs& fs = Platform::Fs();
    StorageMoveResult result;
    const QString oldPrefix = StoragePrefix(fromLocation);
    const QString newPrefix = StoragePrefix(toLocation);
    const QString oldData = WorkingFolder(oldPrefix);
    const QString newData = WorkingFolder(newPrefix);
    const QString shownTarget = toLocation.isEmpty() ? QStringLiteral("\\") : toLocation;

    if (!fs.isDir(oldData)) {
        Log(oldPrefix,
            QStringLiteral("Storage move: no data folder in the old place, nothing moved"));
        result.outcome = StorageMoveResult::NothingToMove;
        return result;
    }
    // Folder by folder: a card that is not there fails here.
    if (!fs.makeDir(newData) || !fs.makeDir(BackupFolder(newPrefix))) {
        Log(oldPrefix,
            QStringLiteral("Storage move: cannot create the data folders on ") + shownTarget);
        result.folderFailed = true;
        return result;
    }
    if (SameFolder(oldData, newData)) {
        result.outcome = StorageMoveResult::Moved;
        return result;
    }

    // The new place takes exactly the data of the old one.
    for (const QString& folder : {newData, BackupFolder(newPrefix)}) {
        for (const QString& name : fs.find(folder + QStringLiteral("*.*"))) {
            if (!fs.remove(folder + name))
                Log(oldPrefix, QStringLiteral("Storage move: cannot delete ") + folder + name);
        }
    }

    QList<PlannedFile> files;
    for (const bool backup : {false, true}) {
        const QString from = backup ? BackupFolder(oldPrefix) : oldData;
        const QString to = backup ? BackupFolder(newPrefix) : newData;
        for (const QString& name : fs.find(from + QStringLiteral("*.*")))
            files.append({from + name, to + name, ShownFolder(backup) + name});
    }

    QList<const PlannedFile*> copied;
    for (const PlannedFile& file : files) {
        if (CopyAndCheck(file)) {
            copied.append(&file);
        } else {
            result.notCopied.append(file.shown);
            Log(oldPrefix, QStringLiteral("Storage move: cannot copy ") + file.from +
                               QStringLiteral(" to ") + file.to);
        }
    }
    if (!result.notCopied.isEmpty()) {
        // Half a data set in the new place would be worse than none: the
        // old place still holds everything and stays in use.
        for (const PlannedFile* file : copied) fs.remove(file->to);
        Log(oldPrefix, QStringLiteral("Storage move to ") + shownTarget +
                           QStringLiteral(" cancelled, the data stays in the old place"));
        return result;
    }

    for (const PlannedFile& file : files) {
        if (!fs.remove(file.from)) {
            result.notRemoved.append(file.shown);
            Log(oldPrefix, QStringLiteral("Storage move: cannot remove the old copy ") + file.from);
        }
    }
    Log(oldPrefix, QStringLiteral("Storage move to ") + shownTarget + QStringLiteral(": ") +
                       QString::number(files.size()) + QStringLiteral(" files moved"));
    result.outcome = StorageMoveResult::Moved;
    return result;
}
