#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The device's file system, stood in for by a folder of the host (the device
// root). The program only ever sees device paths: "\Linen_XML\Catalog.xml",
// or "SD Card\Linen_XML\..." for a storage card; both resolve from the root.
class DeviceFs {
public:
    enum class Entries { Files, Dirs, All };
    // How far a write is carried to the medium before it answers.
    enum class Sync {
        Full,      // the file's data, then its folder entry
        FileOnly,  // the file's data; the caller syncs the folder once after a batch
        Deferred,  // nothing yet; the caller makes a whole batch durable with syncFiles
    };
    // What a file looks like on disk, to tell whether it changed since it was last seen.
    struct Stamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    // Test seam: the storage behaves as a full or a read-only medium.
    struct Faults {
        qint64 freeBytes = -1;  // bytes that still fit; -1 for no limit
        bool readOnly = false;
        // A power loss after this many changing steps (create, write, rename,
        // remove, folder made or removed): every later change fails and does
        // nothing, so the medium is left exactly as the loss found it. -1: none.
        int stepsBeforeLoss = -1;
    };

    explicit DeviceFs(QString hostRoot);

    const QString& hostRoot() const { return m_root; }

    // Host path of a device path; empty when the path would leave the device
    // root (a ".." component) or holds a control character (a NUL would cut
    // it short at the system call), so every operation on it fails.
    QString hostPath(const QString& devicePath) const;

    bool exists(const QString& devicePath) const;
    bool isDir(const QString& devicePath) const;

    // Names (not paths) of the entries of the pattern's folder whose names
    // match its last component; "*" and "?" wildcards, case-insensitive, as
    // on the device ("*.*" matches every name). Sorted case-insensitively.
    // Empty when the folder does not exist.
    QStringList find(const QString& devicePattern, Entries kind = Entries::Files) const;

    // Whether some file of the pattern's folder matches (find without
    // listing and sorting a large folder: it stops at the first match).
    bool hasMatch(const QString& devicePattern) const;

    // Names of the root's entries that are storage cards: directories that
    // are mount points or symbolic links to directories.
    QStringList storageCards() const;

    // Whole-file read; false (and *out emptied) when it cannot be read.
    bool readAll(const QString& devicePath, QByteArray* out) const;
    // Writes the whole file through a temporary file in the same folder
    // ("<name>.~XXXXXX"), renamed over the target only once every byte was
    // written and synced: on any failure the temporary file is removed and
    // the old file stays as it was. False when the file was not replaced.
    bool writeAtomically(const QString& devicePath, const QByteArray& bytes,
                         Sync sync = Sync::Full) const;
    // Writes the whole file straight under its name (created or truncated),
    // without a temporary file or a sync: only for a staging folder that is
    // thrown away whole when any of its writes fails and is made durable
    // with syncFiles before anything is taken from it. False unless every
    // byte was written; a file that was not is removed again.
    bool writeStaged(const QString& devicePath, const QByteArray& bytes) const;
    // Appends to the file, creating it; false unless every byte was written.
    bool append(const QString& devicePath, const QByteArray& bytes) const;
    // Makes the folder's entries (renames, deletions) durable.
    void syncFolder(const QString& deviceFolder) const;
    // Makes every file written with Sync::Deferred on the folder's file
    // system durable at once (one sync instead of one per file); false when
    // the medium reported a failure.
    bool syncFiles(const QString& deviceFolder) const;
    Stamp stamp(const QString& devicePath) const;

    // Copies the named files of fromFolder into toFolder, overwriting: each
    // is written to a temporary file without a sync of its own, one sync
    // carries them all to the medium, and only then are they renamed into
    // place, so a crash leaves either the old files or whole new ones.
    // progress(done, total) is called as the files are read. Answers how
    // many files were copied.
    int copyFiles(const QString& fromFolder, const QString& toFolder, const QStringList& names,
                  const std::function<void(int, int)>& progress = {}) const;

    // Moves the named files of fromFolder into toFolder, each replacing its
    // target in one step (a rename; copy and delete across file systems).
    // Answers the names that could not be moved.
    QStringList moveFiles(const QString& fromFolder, const QString& toFolder,
                          const QStringList& names) const;

    void setFaults(const Faults& faults) {
        m_faults = faults;
        m_lost = false;
    }
    const Faults& faults() const { return m_faults; }
    // Whether the injected power loss has happened.
    bool powerLost() const { return m_lost; }

    bool copy(const QString& from, const QString& to) const;  // overwrites the target
    bool move(const QString& from, const QString& to) const;  // replaces the target
    bool remove(const QString& devicePath) const;             // files only
    // Removes a folder with the files in it (no subfolders); true when it is gone.
    bool removeDir(const QString& devicePath) const;
    // Creates one folder level; false when its parent is missing. True when
    // the folder exists.
    bool makeDir(const QString& devicePath) const;

    // The suffix of a temporary file: "<name>" + suffix + six random characters.
    static constexpr const char* kTemporaryInfix = ".~";

private:
    // Counts one changing step against an injected power loss; false (errno
    // EIO) once the loss has happened.
    bool step() const;
    // Writes all bytes to fd, honouring the injected faults.
    bool writeAllTo(int fd, const QByteArray& bytes) const;
    // A new temporary file beside hostTarget; -1 when it cannot be created.
    int createTemporary(const QString& hostTarget, QByteArray* tempName) const;

    QString m_root;
    mutable Faults m_faults;
    mutable bool m_lost = false;
};

// True when name matches the device wildcard pattern ("*", "?"), ignoring case.
bool MatchesWildcard(const QString& pattern, const QString& name);
