#pragma once

#include "platform/DeviceFs.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// What the program last read or wrote in its data files, so that a save
// writes only the files whose content changes. An entry counts only while
// the file on disk still has the stamp it had then; anything else about
// the file is looked at afresh.
class KnownFiles {
public:
    enum class Outcome {
        Unchanged,  // the file already was as asked
        Written,    // the file was written or deleted
        Failed,     // the medium refused: the file is as it was
        Refused,    // the file is damaged and is not written over
    };

    // Brings the file to these bytes, writing only when they differ from
    // what it holds. The caller syncs the folder once after a batch.
    Outcome Put(const QString& path, const QByteArray& bytes);
    // The same for the text of an XML data file in the device's code page;
    // Failed when the text cannot be stored (a NUL).
    Outcome PutText(const QString& path, const QString& text);
    // Deletes the file; a missing file is Unchanged.
    Outcome Remove(const QString& path);
    // The file was just read and holds these bytes.
    void Remember(const QString& path, const QByteArray& bytes);
    // The file does not parse: it is never written over or deleted while it stays as it is.
    void MarkDamaged(const QString& path);
    bool IsDamaged(const QString& path) const;
    // The file is as this program last saw it (holding known bytes, or damaged).
    bool IsCurrent(const QString& path) const;
    void Clear() { m_files.clear(); }

private:
    struct Entry {
        DeviceFs::Stamp stamp;
        QByteArray digest;
        bool damaged = false;
    };
    const Entry* Current(const QString& path, DeviceFs::Stamp* stamp = nullptr) const;
    void Record(const QString& path, const QByteArray& digest, bool damaged);

    QHash<QString, Entry> m_files;
};
