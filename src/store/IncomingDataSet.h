#pragma once

#include <QString>
#include <QStringList>

// The new data set of an import. Its files are written into a staging
// folder (Backup_XML\Incoming\), made durable with one sync and committed by
// one record; only then are they moved over the backup set, and the working
// Catalog.xml and Config.xml replaced. A kill or a power loss at any moment
// leaves either a staging folder without its record (thrown away: the
// previous data set is whole) or a committed set, which whatever reads the
// data next finishes first (RecoverIncomingDataSet). Either way the next
// reader sees exactly the previous data set or exactly the new one.
class CIncomingDataSet {
public:
    explicit CIncomingDataSet(const QString& storageLocation);

    // The staging folder.
    QString Folder() const;

    // A fresh, empty staging folder (a stale one is removed first). False,
    // logged, when it cannot be made.
    bool Begin();
    // Writes one XML file of the set in the device's code page. It must
    // parse: a file the program could not read back fails the import. False,
    // logged, when it does not or cannot be written.
    bool Write(const QString& name, const QString& text);
    // The same for a file already in the device's code page.
    bool WriteBytes(const QString& name, const QByteArray& bytes);
    // Makes the set durable and commits it; from then on the switch-over is
    // finished, here or at the next start. deleteExisting: the working
    // folder's files go too. False, logged, when it could not be committed:
    // nothing live has changed and the staging folder is gone.
    bool Commit(bool deleteExisting);
    // Carries out a committed switch-over: the backup set replaced (files of
    // routes the server dropped removed), the working files of the import
    // cleared, the working Catalog.xml rebuilt from the new one with the
    // routes still holding counts and the export dates kept, Config.xml
    // replaced. False, logged, when a step failed: the record stays and the
    // next start tries again before anything reads the data.
    bool Finish();
    // Throws the staging folder away (nothing committed).
    bool Discard();

    // Whether a committed switch-over is waiting to be finished.
    bool IsCommitted() const;

private:
    QString RecordPath() const;
    bool FinishWorkingFolder(bool deleteExisting);
    void Log(const QString& text) const;

    QString m_location;
    QString m_prefix;
};

// What the start found of an import that was cut short.
enum class IncomingRecovery {
    None,       // nothing was pending
    Discarded,  // an uncommitted staging folder was thrown away
    Finished,   // a committed switch-over was completed
    Failed,     // a committed switch-over could not be completed (logged)
};

// Run before anything reads the data (the app's start, every mervoctl
// command, each import): finishes a committed switch-over, throws an
// uncommitted staging folder away, removes a leftover download file.
IncomingRecovery RecoverIncomingDataSet(const QString& storageLocation);
