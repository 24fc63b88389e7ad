/*
 * Maps device paths onto a host folder and carries out every read, listing and change there, with
 * whole-file writes made crash-proof by temporary files, syncs and renames. Every path goes
 * through hostPath, which refuses ".." and control characters, so a bad path makes the operation
 * fail. Changing system calls first pass step, which with the freeBytes and readOnly faults lets
 * tests stop the medium at any point; once a loss is recorded, nothing more is changed or cleaned
 * up until setFaults clears it.
 */
#include "platform/DeviceFs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>

namespace {

// Splits a device path into its components, dropping empty ones and ".".
// Answers false when a ".." would climb out of the root.
bool components(const QString& devicePath, QStringList* out) {
    // Backslashes are turned into slashes first, so "\Linen_XML\Catalog.xml" and
    // "Linen_XML/Catalog.xml" give the same components.
    QString p = devicePath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out->clear();
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        // Any ".." is refused, even one that would stay inside the root such as "a\..\b": nothing
        // is resolved against earlier parts.
        if (part == QLatin1String(".."))
            return false;
        for (const QChar ch : part) {
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                return false;
        }
        out->append(part);
    }
    return true;
}

// New files get the permissions a plain create would give them.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is read once, put back at once, and kept;
    // e.g. a umask of 022 gives 0644.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

void syncHostFolder(const QString& hostFolder) {
    // An fsync of the folder itself makes renames and new entries in it durable; a folder that
    // cannot be opened is skipped without a report.
    const int fd = ::open(QFile::encodeName(hostFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString parentOf(const QString& hostPath) {
    return QFileInfo(hostPath).absolutePath();
}

bool sameDevice(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // A path that cannot be examined counts as the same device, so it is not taken for a storage
    // card.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0)
        return true;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return true;
    return sa.st_dev == sb.st_dev;
}

}  // namespace

bool MatchesWildcard(const QString& pattern, const QString& name) {
    // "*.*" is the device's way of saying every name, dot or no dot.
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    // Iterative matcher with back-tracking on the last star: linear in practice.
    qsizetype p = 0, n = 0, star = -1, mark = 0;
    // Trace of "*.xml" on "a.b.xml": the star first absorbs nothing, and each mismatch sends p
    // back past the star and lets it absorb one more character, until ".xml" lines up with the
    // last four characters.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                   pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
    // Only a pattern used up, after trailing stars that match nothing, counts as a match.
    return p == pattern.size();
}

DeviceFs::DeviceFs(QString hostRoot) : m_root(QDir::cleanPath(std::move(hostRoot))) {}

bool DeviceFs::step() const {
    // stepsBeforeLoss counts down: with 2, the first two steps pass (2 to 1, 1 to 0) and the third
    // marks the loss and fails, as does every step after it.
    if (!m_lost && m_faults.stepsBeforeLoss >= 0) {
        if (m_faults.stepsBeforeLoss == 0)
            m_lost = true;
        else
            --m_faults.stepsBeforeLoss;
    }
    if (m_lost)
        errno = EIO;
    return !m_lost;
}

QString DeviceFs::hostPath(const QString& devicePath) const {
    QStringList parts;
    if (!components(devicePath, &parts))
        return {};
    if (parts.isEmpty())
        return m_root;
    return m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool DeviceFs::exists(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    return !h.isEmpty() && QFileInfo::exists(h);
}

bool DeviceFs::isDir(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    return !h.isEmpty() && QFileInfo(h).isDir();
}

QStringList DeviceFs::find(const QString& devicePattern, Entries kind) const {
    QString p = devicePattern;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The last separator divides folder from name pattern: "\Backup\*.xml" lists "Backup" for
    // "*.xml", and a pattern without one lists the root.
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QString() : p.left(cut);
    const QString namePattern = cut < 0 ? p : p.mid(cut + 1);
    const QString hostFolder = hostPath(folder);
    if (hostFolder.isEmpty())
        return {};

    // Hidden and System keep names starting with a dot and special entries from being left out.
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind != Entries::Dirs)
        filters |= QDir::Files;
    if (kind != Entries::Files)
        filters |= QDir::Dirs;
    // Walked entry by entry: a list of every entry's details first would cost
    // a large laundry's backup folder (hundreds of thousands of files) dearly.
    QStringList names;
    QDirIterator it(hostFolder, filters);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (MatchesWildcard(namePattern, name))
            names.append(name);
    }
    // Case-insensitive order first, then a case-sensitive tie-break, so "A.xml" and "a.xml" always
    // come in one fixed order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool DeviceFs::hasMatch(const QString& devicePattern) const {
    QString p = devicePattern;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString hostFolder = hostPath(cut < 0 ? QString() : p.left(cut));
    const QString namePattern = cut < 0 ? p : p.mid(cut + 1);
    if (hostFolder.isEmpty())
        return false;
    // Unlike find, only files count here, never folders.
    QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (MatchesWildcard(namePattern, it.fileName()))
            return true;
    }
    return false;
}

QStringList DeviceFs::storageCards() const {
    QStringList cards;
    for (const QString& name : find(QStringLiteral("\\*"), Entries::Dirs)) {
        const QString h = m_root + QLatin1Char('/') + name;
        const QFileInfo info(h);
        // A symbolic link, or a folder on another file system than the root, counts as a card.
        if (info.isSymLink() || !sameDevice(h, m_root))
            cards.append(name);
    }
    return cards;
}

bool DeviceFs::readAll(const QString& devicePath, QByteArray* out) const {
    out->clear();
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    QFile f(h);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    // A read that stopped early reports an error, so part of a file is never passed off as the
    // whole.
    return f.error() == QFileDevice::NoError;
}

int DeviceFs::createTemporary(const QString& hostTarget, QByteArray* tempName) const {
    // Read-only is checked before step, so a refusal does not use up a step of an injected power
    // loss.
    if (m_faults.readOnly) {
        errno = EROFS;
        return -1;
    }
    if (!step())
        return -1;
    *tempName = QFile::encodeName(hostTarget) + kTemporaryInfix + QByteArrayLiteral("XXXXXX");
    const int fd = ::mkstemp(tempName->data());
    if (fd < 0)
        return -1;
    // An existing file keeps its permissions; a new one gets the usual ones.
    struct stat st {};
    // mkstemp creates the file readable by its owner only, so it is given the target's mode bits
    // (07777 keeps the special bits) or the usual new-file mode.
    const mode_t mode = ::stat(QFile::encodeName(hostTarget).constData(), &st) == 0
                            ? (st.st_mode & 07777)
                            : newFileMode();
    ::fchmod(fd, mode);
    return fd;
}

bool DeviceFs::writeAllTo(int fd, const QByteArray& bytes) const {
    if (!step())
        return false;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        qint64 chunk = left;
        // With a freeBytes limit each write is clipped to it; e.g. 100 bytes free and 250 to
        // write: 100 are written, the next round finds 0 left and fails with ENOSPC.
        if (m_faults.freeBytes >= 0) {
            chunk = std::min(chunk, m_faults.freeBytes);
            if (chunk == 0) {
                errno = ENOSPC;
                return false;
            }
        }
        const ssize_t n = ::write(fd, p, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (m_faults.freeBytes >= 0)
            m_faults.freeBytes -= n;
        p += n;
        left -= n;
    }
    return true;
}

bool DeviceFs::writeAtomically(const QString& devicePath, const QByteArray& bytes,
                               Sync sync) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty() || QFileInfo(h).isDir())
        return false;
    QByteArray temp;
    const int fd = createTemporary(h, &temp);
    if (fd < 0)
        return false;
    // Every step is checked: a full medium may refuse the bytes at the
    // write, at the sync or only at the close, and the old file must not be
    // replaced by a file that lacks any of them.
    bool ok = writeAllTo(fd, bytes) && (sync == Sync::Deferred || ::fdatasync(fd) == 0);
    // close runs even after a failed write so the descriptor is released, and a close failure
    // alone also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = step() && ::rename(temp.constData(), QFile::encodeName(h).constData()) == 0;
    if (!ok) {
        // errno is kept across unlink so the caller sees why the write failed, not why the cleanup
        // did.
        const int saved = errno;
        // After a power loss nothing is touched, so the temporary file stays as the loss left it.
        if (!m_lost)
            ::unlink(temp.constData());
        errno = saved;
        return false;
    }
    // FileOnly and Deferred leave the folder sync to the caller.
    if (sync == Sync::Full)
        syncHostFolder(parentOf(h));
    return true;
}

bool DeviceFs::writeStaged(const QString& devicePath, const QByteArray& bytes) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    if (m_faults.readOnly) {
        errno = EROFS;
        return false;
    }
    if (!step())
        return false;
    const QByteArray name = QFile::encodeName(h);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, newFileMode());
    if (fd < 0)
        return false;
    bool ok = writeAllTo(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    if (!ok && !m_lost) {
        const int saved = errno;
        ::unlink(name.constData());
        errno = saved;
    }
    return ok;
}

bool DeviceFs::append(const QString& devicePath, const QByteArray& bytes) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty() || m_faults.readOnly || !step())
        return false;
    const int fd = ::open(QFile::encodeName(h).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, newFileMode());
    if (fd < 0)
        return false;
    const bool ok = writeAllTo(fd, bytes);
    return ::close(fd) == 0 && ok;
}

void DeviceFs::syncFolder(const QString& deviceFolder) const {
    const QString h = hostPath(deviceFolder);
    if (!h.isEmpty())
        syncHostFolder(h);
}

bool DeviceFs::syncFiles(const QString& deviceFolder) const {
    const QString h = hostPath(deviceFolder);
    if (h.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(h).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // syncfs flushes the whole file system that holds the folder, not only this folder.
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

DeviceFs::Stamp DeviceFs::stamp(const QString& devicePath) const {
    Stamp s;
    const QString h = hostPath(devicePath);
    struct stat st {};
    // A missing file, a folder or anything else but a regular file yields the default Stamp with
    // exists false, so all of them compare equal.
    if (h.isEmpty() || ::stat(QFile::encodeName(h).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    // The inode changes when writeAtomically renames a new file in, so a replaced file shows as
    // changed even with the same size and time.
    s.inode = static_cast<quint64>(st.st_ino);
    s.size = static_cast<qint64>(st.st_size);
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

int DeviceFs::copyFiles(const QString& fromFolder, const QString& toFolder,
                        const QStringList& names,
                        const std::function<void(int, int)>& progress) const {
    const QString from = hostPath(fromFolder);
    const QString to = hostPath(toFolder);
    if (from.isEmpty() || to.isEmpty())
        return 0;
    struct Pending {
        QByteArray temp;
        QByteArray target;
    };
    std::vector<Pending> written;
    written.reserve(static_cast<size_t>(names.size()));
    const int total = static_cast<int>(names.size());
    int done = 0;
    for (const QString& name : names) {
        // Called before each file with the count so far: for three names, (0,3), (1,3), (2,3),
        // then (3,3) after the loop.
        if (progress)
            progress(done, total);
        ++done;
        // A name with a separator or a dot entry is skipped, as is a file that cannot be read or
        // whose target is a folder; skipped names still count for progress but not in the result.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        QFile in(from + QLatin1Char('/') + name);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError)
            continue;
        const QString target = to + QLatin1Char('/') + name;
        if (QFileInfo(target).isDir())
            continue;
        QByteArray temp;
        const int fd = createTemporary(target, &temp);
        if (fd < 0)
            continue;
        bool ok = writeAllTo(fd, bytes);
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            if (!m_lost)
                ::unlink(temp.constData());
            continue;
        }
        // Written files wait here, unrenamed, until the shared sync.
        written.push_back({temp, QFile::encodeName(target)});
    }
    if (progress)
        progress(total, total);
    // One sync for every file written; a failure there means none of them
    // can be trusted, and the old files stay.
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY);
    // If the folder cannot be opened or the sync fails, every temporary file is removed below and
    // 0 is returned.
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    int copied = 0;
    for (const Pending& p : written) {
        // Each rename is a step; a name that cannot be renamed loses its temporary file and keeps
        // its old target.
        if (synced && step() && ::rename(p.temp.constData(), p.target.constData()) == 0)
            ++copied;
        else if (!m_lost)
            ::unlink(p.temp.constData());
    }
    syncHostFolder(to);
    return copied;
}

bool DeviceFs::copy(const QString& from, const QString& to) const {
    QByteArray bytes;
    // A folder or an unreadable source gives false without touching the target; the write uses a
    // full sync.
    if (!isDir(from) && readAll(from, &bytes))
        return writeAtomically(to, bytes);
    return false;
}

bool DeviceFs::move(const QString& from, const QString& to) const {
    const QString a = hostPath(from), b = hostPath(to);
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile() || m_faults.readOnly)
        return false;
    // rename(2) replaces the target in one step; across file systems
    // (a storage card) fall back to copy and delete.
    if (!step())
        return false;
    // rename fails across file systems, e.g. onto a storage card; any failure of it falls back to
    // copy then remove, and the source stays when the copy fails.
    if (::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0)
        return true;
    return copy(from, to) && remove(from);
}

QStringList DeviceFs::moveFiles(const QString& fromFolder, const QString& toFolder,
                                const QStringList& names) const {
    const QString from = hostPath(fromFolder);
    const QString to = hostPath(toFolder);
    // When either folder is not a valid device path or the medium is read-only, every name is
    // returned as not moved.
    if (from.isEmpty() || to.isEmpty() || m_faults.readOnly)
        return names;
    // Renamed relative to the two open folders: no path to resolve per file.
    const int fromFd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY);
    const int toFd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY);
    QStringList failed;
    for (const QString& name : names) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String(".")) {
            failed.append(name);
            continue;
        }
        const QByteArray n = QFile::encodeName(name);
        struct stat st {};
        // Only regular files in fromFolder are moved; a fromFd that could not be opened makes
        // every name fail.
        const bool isFile = fromFd >= 0 && ::fstatat(fromFd, n.constData(), &st, 0) == 0 &&
                            S_ISREG(st.st_mode);
        if (!isFile) {
            failed.append(name);
            continue;
        }
        if (!step()) {
            failed.append(name);
            continue;
        }
        // When renameat fails, move is tried with the device paths joined by a backslash, which
        // may fall back to copy and delete and counts further steps.
        if (toFd >= 0 && ::renameat(fromFd, n.constData(), toFd, n.constData()) == 0)
            continue;
        const QString sep = QStringLiteral("\\");
        if (!move(fromFolder + sep + name, toFolder + sep + name))
            failed.append(name);
    }
    if (fromFd >= 0)
        ::close(fromFd);
    if (toFd >= 0)
        ::close(toFd);
    return failed;
}

bool DeviceFs::remove(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty() || QFileInfo(h).isDir() || m_faults.readOnly || !step())
        return false;
    return QFile::remove(h);
}

bool DeviceFs::removeDir(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    // A path that is not a folder counts as removed only when nothing exists there; a file under
    // that name gives false.
    if (!QFileInfo(h).isDir())
        return !QFileInfo::exists(h);
    if (m_faults.readOnly)
        return false;
    // Only files are deleted; a subfolder left inside makes rmdir fail, and a failure part way
    // leaves the files already deleted gone.
    QDirIterator it(h, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!step() || ::unlink(QFile::encodeName(it.filePath()).constData()) != 0)
            return false;
    }
    return step() && ::rmdir(QFile::encodeName(h).constData()) == 0;
}

bool DeviceFs::makeDir(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    if (QFileInfo(h).isDir())
        return true;
    if (m_faults.readOnly || !step())
        return false;
    // One level, as on the handheld: below a storage card that is not
    // there, nothing may appear in main memory under the card's name.
    return QDir().mkdir(h);
}
