/*
 * Keeps one entry per path in m_files, holding the file's stamp, the SHA-1 digest of its bytes and
 * a damaged flag. Current trusts an entry only while Fs().stamp still equals the stamp recorded in
 * it. Put, PutText and Remove consult it to skip identical writes and to refuse damaged files.
 * Remember and MarkDamaged seed it after reads, and Record stamps the file again after each write.
 */
#include "store/KnownFiles.h"

#include "platform/CodePage.h"

#include "platform/Platform.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {

QByteArray Digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

}  // namespace

// The fresh stamp is handed back even when there is no entry, so callers need only one stamp call.
const KnownFiles::Entry* KnownFiles::Current(const QString& path, DeviceFs::Stamp* stamp) const {
    const DeviceFs::Stamp now = Platform::Fs().stamp(path);
    if (stamp)
        *stamp = now;
    const auto it = m_files.constFind(path);
    if (it == m_files.constEnd() || !(it->stamp == now))
        return nullptr;
    return &*it;
}

void KnownFiles::Record(const QString& path, const QByteArray& digest, bool damaged) {
    m_files.insert(path, Entry{Platform::Fs().stamp(path), digest, damaged});
}

KnownFiles::Outcome KnownFiles::Put(const QString& path, const QByteArray& bytes) {
    DeviceFs& fs = Platform::Fs();
    DeviceFs::Stamp stamp;
    const QByteArray digest = Digest(bytes);
    if (const Entry* known = Current(path, &stamp)) {
        if (known->damaged)
            return Outcome::Refused;
        // Requiring exists means that an entry recorded while the file was missing never reports a
        // now-missing file as Unchanged.
        if (stamp.exists && known->digest == digest)
            return Outcome::Unchanged;
    } else if (stamp.exists && stamp.size == bytes.size()) {
        // Not seen yet: one read is cheaper than a write and its sync.
        QByteArray old;
        if (fs.readAll(path, &old) && old == bytes) {
            Record(path, digest, false);
            return Outcome::Unchanged;
        }
    }
    // On failure the entry is dropped, because the file's state is no longer known.
    if (!fs.writeAtomically(path, bytes, DeviceFs::Sync::FileOnly)) {
        m_files.remove(path);
        return Outcome::Failed;
    }
    Record(path, digest, false);
    return Outcome::Written;
}

KnownFiles::Outcome KnownFiles::Remove(const QString& path) {
    DeviceFs::Stamp stamp;
    const Entry* known = Current(path, &stamp);
    // A missing file only loses its entry; remove is never called.
    if (!stamp.exists) {
        m_files.remove(path);
        return Outcome::Unchanged;
    }
    // A damaged file is refused only while its entry is current, so a file changed since then can
    // be deleted.
    if (known && known->damaged)
        return Outcome::Refused;
    if (!Platform::Fs().remove(path)) {
        m_files.remove(path);
        return Outcome::Failed;
    }
    m_files.remove(path);
    return Outcome::Written;
}

void KnownFiles::Remember(const QString& path, const QByteArray& bytes) {
    Record(path, Digest(bytes), false);
}

void KnownFiles::MarkDamaged(const QString& path) {
    // The digest is left empty: only the damaged flag is read for such entries.
    Record(path, QByteArray(), true);
}

bool KnownFiles::IsDamaged(const QString& path) const {
    const Entry* known = Current(path);
    return known && known->damaged;
}

bool KnownFiles::IsCurrent(const QString& path) const {
    return Current(path) != nullptr;
}

KnownFiles::Outcome KnownFiles::PutText(const QString& path, const QString& text) {
    const std::optional<QByteArray> bytes = ToDeviceXml(text);
    if (!bytes) {
        // Reported through qWarning, not through the failure log.
        qWarning().noquote() << "Text that no data file can hold, not written:" << path;
        return Outcome::Failed;
    }
    return Put(path, *bytes);
}
