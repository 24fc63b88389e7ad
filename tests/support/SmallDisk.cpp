/*
 * Mounts a tmpfs of the given size on a temporary directory, but only when running as root. Tests
 * can then fill it with filler files, remove them again, or remount it read-only. Every operation
 * works on that one mount point, and the destructor detaches it lazily.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace {

const char kFiller[] = "filler";

}  // namespace

SmallDisk::SmallDisk(int kilobytes) : m_kilobytes(kilobytes) {
    // Without root or a usable temporary folder nothing is mounted, and m_mounted stays false.
    if (::geteuid() != 0 || !m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
    const QString dir = m_dir.path() + QLatin1Char('/') + QLatin1String(kFiller);
    QDir().mkpath(dir);
    // Large pieces first, then single bytes, until nothing more fits.
    const QByteArray block(4096, 'f');
    for (int n = 0;; ++n) {
        QFile f(dir + QLatin1Char('/') + QString::number(n));
        if (!f.open(QIODevice::WriteOnly))
            break;
        qint64 written = 0;
        while (f.write(block) == block.size() && f.flush()) written += block.size();
        while (f.write("f", 1) == 1 && f.flush()) ++written;
        f.close();
        // A file that took no byte shows the disk is full. Any other file is followed by a new
        // one, so the loop also ends when open itself fails.
        if (written == 0)
            break;
    }
}

void SmallDisk::freeSpace() {
    QDir(m_dir.path() + QLatin1Char('/') + QLatin1String(kFiller)).removeRecursively();
}

bool SmallDisk::setReadOnly(bool readOnly) {
    if (!m_mounted)
        return false;
    const QByteArray options = "size=" + QByteArray::number(m_kilobytes) + "k,mode=0755";
    // The size option is passed again with the remount. Without MS_RDONLY the same call makes the
    // disk writable again.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags,
                   options.constData()) == 0;
}
