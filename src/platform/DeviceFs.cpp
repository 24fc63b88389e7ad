#include "platform/DeviceFs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <cstdio>

#include <algorithm>

namespace {

// Splits a device path into its components, dropping empty ones and ".".
// Answers false when a ".." would climb out of the root.
bool components(const QString& devicePath, QStringList* out) {
    QString p = devicePath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out->clear();
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        out->append(part);
    }
    return true;
}

bool sameDevice(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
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
    return p == pattern.size();
}

DeviceFs::DeviceFs(QString hostRoot) : m_root(QDir::cleanPath(std::move(hostRoot))) {}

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
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QString() : p.left(cut);
    const QString namePattern = cut < 0 ? p : p.mid(cut + 1);
    const QString hostFolder = hostPath(folder);
    if (hostFolder.isEmpty())
        return {};

    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind != Entries::Dirs)
        filters |= QDir::Files;
    if (kind != Entries::Files)
        filters |= QDir::Dirs;
    QStringList names;
    for (const QString& name : QDir(hostFolder).entryList(filters, QDir::Unsorted)) {
        if (MatchesWildcard(namePattern, name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QStringList DeviceFs::storageCards() const {
    QStringList cards;
    for (const QString& name : find(QStringLiteral("\\*"), Entries::Dirs)) {
        const QString h = m_root + QLatin1Char('/') + name;
        const QFileInfo info(h);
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
    return f.error() == QFileDevice::NoError;
}

bool DeviceFs::writeAtomically(const QString& devicePath, const QByteArray& bytes) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    QSaveFile f(h);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool DeviceFs::append(const QString& devicePath, const QByteArray& bytes) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty())
        return false;
    QFile f(h);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return f.write(bytes) == bytes.size();
}

bool DeviceFs::copy(const QString& from, const QString& to) const {
    QByteArray bytes;
    if (!isDir(from) && readAll(from, &bytes))
        return writeAtomically(to, bytes);
    return false;
}

bool DeviceFs::move(const QString& from, const QString& to) const {
    const QString a = hostPath(from), b = hostPath(to);
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile())
        return false;
    // rename(2) replaces the target in one step; across file systems
    // (a storage card) fall back to copy and delete.
    if (::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0)
        return true;
    return copy(from, to) && remove(from);
}

bool DeviceFs::remove(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    if (h.isEmpty() || QFileInfo(h).isDir())
        return false;
    return QFile::remove(h);
}

bool DeviceFs::makeDir(const QString& devicePath) const {
    const QString h = hostPath(devicePath);
    return !h.isEmpty() && QDir().mkpath(h);
}
