#include "store/FileUtil.h"

#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QByteArray>

namespace {

QString WithSeparator(const QString& dir) {
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('\\');
}

}  // namespace

bool ReadTextFile(const QString& path, QString* text) {
    QByteArray bytes;
    const bool ok = Platform::Fs().readAll(path, &bytes);
    *text = ok ? FromDeviceBytes(bytes) : QString();
    return ok;
}

bool WriteTextFile(const QString& path, const QString& text) {
    return Platform::Fs().writeAtomically(path, ToDeviceBytes(text));
}

bool WriteTextFileIfChanged(const QString& path, const QString& text) {
    DeviceFs& fs = Platform::Fs();
    const QByteArray bytes = ToDeviceBytes(text);
    const DeviceFs::Stamp stamp = fs.stamp(path);
    if (stamp.exists && stamp.size == bytes.size()) {
        QByteArray old;
        if (fs.readAll(path, &old) && old == bytes)
            return true;
    }
    return fs.writeAtomically(path, bytes);
}

void CopyFileSet(const QString& fromDir, const QString& toDir, bool move) {
    const QString from = WithSeparator(fromDir);
    const QString to = WithSeparator(toDir);
    DeviceFs& fs = Platform::Fs();
    for (const QString& name : fs.find(from + QStringLiteral("*.*"))) {
        if (move)
            fs.move(from + name, to + name);
        else if (!name.contains(QLatin1String("Download.xml")))
            fs.copy(from + name, to + name);
    }
}

void DeleteFileSet(const QString& dir, bool all) {
    const QString folder = WithSeparator(dir);
    DeviceFs& fs = Platform::Fs();
    for (const QString& name : fs.find(folder + QStringLiteral("*.*"))) {
        if (all || !name.contains(QLatin1String("Download.xml")) ||
            name.contains(QLatin1String("Old")))
            fs.remove(folder + name);
    }
}

void DeleteMatching(const QString& dir, const QString& namePattern, const QString& suffix) {
    const QString folder = WithSeparator(dir);
    QString pattern = namePattern;
    pattern.replace(QLatin1String(".xml"), suffix + QLatin1String(".xml"));
    // The pattern names files of this folder only.
    if (pattern.contains(QLatin1Char('\\')) || pattern.contains(QLatin1Char('/')) ||
        pattern.isEmpty())
        return;
    DeviceFs& fs = Platform::Fs();
    for (const QString& name : fs.find(folder + pattern)) fs.remove(folder + name);
}

QString GetModulePath() {
    return Platform::ModulePath();
}

bool IsSafeNamePart(const QString& text) {
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == 0x7F || u == u'\\' || u == u'/' || u == u':' || u == u'*' || u == u'?')
            return false;
        // Stored as its low byte on the device: check that byte as well.
        const char16_t low = u & 0xFF;
        if (low < 0x20 || low == 0x7F || low == u'\\' || low == u'/' || low == u':' ||
            low == u'*' || low == u'?')
            return false;
    }
    return true;
}
