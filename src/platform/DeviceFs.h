#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The device's file system, stood in for by a folder of the host (the device
// root). The program only ever sees device paths: "\Linen_XML\Catalog.xml",
// or "SD Card\Linen_XML\..." for a storage card; both resolve from the root.
class DeviceFs {
public:
    enum class Entries { Files, Dirs, All };

    explicit DeviceFs(QString hostRoot);

    const QString& hostRoot() const { return m_root; }

    // Host path of a device path; empty when the path would leave the device
    // root (a ".." component), so every operation on it fails.
    QString hostPath(const QString& devicePath) const;

    bool exists(const QString& devicePath) const;
    bool isDir(const QString& devicePath) const;

    // Names (not paths) of the entries of the pattern's folder whose names
    // match its last component; "*" and "?" wildcards, case-insensitive, as
    // on the device ("*.*" matches every name). Sorted case-insensitively.
    // Empty when the folder does not exist.
    QStringList find(const QString& devicePattern, Entries kind = Entries::Files) const;

    // Names of the root's entries that are storage cards: directories that
    // are mount points or symbolic links to directories.
    QStringList storageCards() const;

    // Whole-file read; false (and *out emptied) when it cannot be read.
    bool readAll(const QString& devicePath, QByteArray* out) const;
    // Writes the whole file through a temporary file in the same folder,
    // flushed and renamed over the target: the old file stays intact on any
    // failure. False when the file could not be written.
    bool writeAtomically(const QString& devicePath, const QByteArray& bytes) const;
    // Appends to the file, creating it; false when it cannot be opened.
    bool append(const QString& devicePath, const QByteArray& bytes) const;

    bool copy(const QString& from, const QString& to) const;  // overwrites the target
    bool move(const QString& from, const QString& to) const;  // replaces the target
    bool remove(const QString& devicePath) const;             // files only
    bool makeDir(const QString& devicePath) const;  // with missing parents; true when it exists

private:
    QString m_root;
};

// True when name matches the device wildcard pattern ("*", "?"), ignoring case.
bool MatchesWildcard(const QString& pattern, const QString& name);
