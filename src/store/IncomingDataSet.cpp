#include "store/IncomingDataSet.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/CatalogMerge.h"
#include "store/DataFiles.h"

#include <QSet>

#include <pugixml.hpp>

using namespace Qt::Literals::StringLiterals;

namespace {

// The record that commits a staged set: its first line, then one line per
// file name of the set.
constexpr QLatin1StringView kRecordName("Commit.lst");
constexpr QLatin1StringView kRecordHead("Mervo incoming data set 1");
constexpr QLatin1StringView kDeleteExisting("deleteExisting=Y");
constexpr QLatin1StringView kKeepExisting("deleteExisting=N");

// Files of the backup folder that a switch-over leaves alone.
bool KeptInBackup(const QString& name) {
    return name.contains(u"Download.xml"_s) && !name.contains(u"Old"_s);
}

bool IsPlantFile(const QString& name) {
    return name.compare(u"Catalog.xml"_s, Qt::CaseInsensitive) == 0 ||
           name.compare(u"Config.xml"_s, Qt::CaseInsensitive) == 0;
}

// Deletes the customer data files of folder that have no CP product file
// beside them: a route nobody counted starts again from the new backup copy.
bool RemoveCustomerFilesWithoutProducts(const QString& folder) {
    DeviceFs& fs = Platform::Fs();
    bool ok = true;
    for (const QString& name : fs.find(folder + u"*_*_*.xml"_s)) {
        if (name.count(u'_') >= 4)
            continue;  // a CP product file
        QString products = name;
        products.replace(u".xml"_s, u"_*.xml"_s);
        if (!fs.hasMatch(folder + products) && !fs.remove(folder + name))
            ok = false;
    }
    return ok;
}

}  // namespace

CIncomingDataSet::CIncomingDataSet(const QString& storageLocation)
    : m_location(storageLocation), m_prefix(StoragePrefix(storageLocation)) {}

QString CIncomingDataSet::Folder() const {
    return BackupFolder(m_prefix) + u"Incoming\\"_s;
}

QString CIncomingDataSet::RecordPath() const {
    return Folder() + kRecordName;
}

void CIncomingDataSet::Log(const QString& text) const {
    WriteFailureLog(m_prefix, text);
}

bool CIncomingDataSet::IsCommitted() const {
    return Platform::Fs().exists(RecordPath());
}

bool CIncomingDataSet::Begin() {
    DeviceFs& fs = Platform::Fs();
    // A stale folder is an import that never committed: its files must not
    // be switched in with this one's.
    if (!fs.removeDir(Folder()) || !fs.makeDir(Folder())) {
        Log(u"Import: the staging folder cannot be made afresh: "_s + Folder());
        return false;
    }
    return true;
}

bool CIncomingDataSet::Write(const QString& name, const QString& text) {
    const std::optional<QByteArray> bytes = ToDeviceXml(text);
    if (!bytes) {
        Log(u"Import: "_s + name + u" holds a character no data file can hold"_s);
        return false;
    }
    return WriteBytes(name, *bytes);
}

bool CIncomingDataSet::WriteBytes(const QString& name, const QByteArray& bytes) {
    // The readers would see a file that does not parse as empty data.
    pugi::xml_document check;
    if (!check.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                           pugi::parse_minimal, pugi::encoding_utf8)) {
        Log(u"Import: "_s + name + u" would not be readable; the download is refused"_s);
        return false;
    }
    if (!Platform::Fs().writeStaged(Folder() + name, bytes)) {
        Log(u"Import: could not write "_s + name);
        return false;
    }
    return true;
}

bool CIncomingDataSet::Commit(bool deleteExisting) {
    DeviceFs& fs = Platform::Fs();
    QStringList lines{kRecordHead, deleteExisting ? kDeleteExisting : kKeepExisting};
    for (const QString& name : fs.find(Folder() + u"*.*"_s)) {
        if (name != kRecordName)
            lines.append(name);
    }
    // The files first, then the record that says they are complete.
    const bool ok = fs.syncFiles(Folder()) &&
                    fs.writeAtomically(RecordPath(), (lines.join(u'\n') + u'\n').toUtf8());
    if (!ok) {
        Log(u"Import: the new data could not be made durable; the previous data stay"_s);
        Discard();
    }
    return ok;
}

bool CIncomingDataSet::Discard() {
    return Platform::Fs().removeDir(Folder());
}

bool CIncomingDataSet::Finish() {
    DeviceFs& fs = Platform::Fs();
    QByteArray bytes;
    QStringList names;
    if (fs.readAll(RecordPath(), &bytes))
        names = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    if (names.size() < 2 || names[0] != kRecordHead) {
        Log(u"Import: the record of the new data set cannot be read: "_s + RecordPath());
        return false;
    }
    const bool deleteExisting = names[1] == kDeleteExisting;
    names.remove(0, 2);

    const QString backup = BackupFolder(m_prefix);
    QSet<QString> fresh;
    fresh.reserve(names.size());
    for (const QString& name : std::as_const(names)) fresh.insert(name.toCaseFolded());
    // Files of the old set that the new one does not replace (routes the
    // server dropped) go; the new files then replace the others one by one.
    for (const QString& name : fs.find(backup + u"*.*"_s)) {
        if (!KeptInBackup(name) && !fresh.contains(name.toCaseFolded()) &&
            !fs.remove(backup + name)) {
            Log(u"Import: could not remove the old backup file "_s + name);
            return false;
        }
    }
    QSet<QString> staged;
    for (const QString& name : fs.find(Folder() + u"*.*"_s)) staged.insert(name);
    QStringList toMove;
    for (const QString& name : std::as_const(names)) {
        if (staged.contains(name))
            toMove.append(name);
    }
    const QStringList failed = fs.moveFiles(Folder(), backup, toMove);
    if (!failed.isEmpty()) {
        Log(u"Import: could not move into the backup folder: "_s + failed.join(u", "_s));
        return false;
    }
    fs.syncFolder(backup);
    if (!FinishWorkingFolder(deleteExisting))
        return false;
    if (!fs.remove(RecordPath())) {
        Log(u"Import: could not remove "_s + RecordPath());
        return false;
    }
    fs.syncFolder(Folder());
    if (!Discard())
        Log(u"Import: the empty staging folder stays: "_s + Folder());
    return true;
}

bool CIncomingDataSet::FinishWorkingFolder(bool deleteExisting) {
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingFolder(m_prefix);
    // The catalog the device worked with holds the export dates and the
    // routes kept for counts; it is read before anything of it goes.
    CCatalog old;
    old.SetStoragePrefix(m_location);
    if (fs.exists(old.WorkingPath()))
        old.LoadFile(old.WorkingPath());

    if (deleteExisting) {
        // Catalog.xml and Config.xml are replaced below, each in one step.
        for (const QString& name : fs.find(working + u"*.*"_s)) {
            if (!IsPlantFile(name) && !fs.remove(working + name)) {
                Log(u"Import: could not delete the working file "_s + name);
                return false;
            }
        }
    }
    const QString mainMemory = WorkingFolder(QString());
    bool ok = RemoveCustomerFilesWithoutProducts(working);
    if (working != mainMemory)
        ok = RemoveCustomerFilesWithoutProducts(mainMemory) && ok;
    if (!ok) {
        Log(u"Import: could not delete the customer data files of routes without counts"_s);
        return false;
    }

    CCatalog fresh;
    fresh.SetStoragePrefix(m_location);
    if (fresh.LoadFile(fresh.BackupPath()) == -1 || !fresh.DamagedFile().isEmpty()) {
        Log(u"Import: the new catalog cannot be read: "_s + fresh.BackupPath());
        return false;
    }
    KeepLocalRoutes(old, fresh, working);
    if (!fresh.SaveCatalog(fresh.WorkingPath())) {
        Log(u"Import: could not write "_s + fresh.WorkingPath());
        return false;
    }
    const QString config = u"Config.xml"_s;
    const QString backup = BackupFolder(m_prefix);
    if (fs.exists(backup + config) && !fs.copy(backup + config, working + config)) {
        Log(u"Import: could not copy Config.xml into "_s + working);
        return false;
    }
    // The main-memory copies are stale once the data live on a card.
    if (working != mainMemory) {
        for (const QString& name : {config, u"Catalog.xml"_s}) fs.remove(mainMemory + name);
    }
    return true;
}

IncomingRecovery RecoverIncomingDataSet(const QString& storageLocation) {
    DeviceFs& fs = Platform::Fs();
    const QString prefix = StoragePrefix(storageLocation);
    // The answer of an import that never finished is of no use.
    if (fs.exists(DownloadFilePath(prefix)))
        fs.remove(DownloadFilePath(prefix));
    CIncomingDataSet set(storageLocation);
    if (!fs.isDir(set.Folder()))
        return IncomingRecovery::None;
    if (set.IsCommitted()) {
        WriteFailureLog(prefix, u"An import was cut short after its data were complete; "_s
                                u"finishing it"_s);
        return set.Finish() ? IncomingRecovery::Finished : IncomingRecovery::Failed;
    }
    WriteFailureLog(prefix, u"An import was cut short before its data were complete; "_s
                            u"the previous data stay"_s);
    set.Discard();
    return IncomingRecovery::Discarded;
}
