/*
 * Wraps the device file system from Platform::Fs() into text reads and writes, whole-folder copy,
 * move and delete, removal of leftover temporaries, and a check on file-name parts. Each folder
 * routine first passes its folder through WithSeparator, so that the bare names returned by find
 * can be appended directly. Text is encoded with ToDeviceXml before any write, and text it cannot
 * encode leaves the file untouched.
 */
#include "store/FileUtil.h"

#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QStringList>

namespace {

// Either slash counts as a separator; otherwise a backslash is added, so "A\B" becomes "A\B\"
// while "A/" stays as it is, and an empty dir becomes "\".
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
    const std::optional<QByteArray> bytes = ToDeviceXml(text);
    // Short-circuits: when encoding fails, the file is not touched.
    return bytes && Platform::Fs().writeAtomically(path, *bytes);
}

bool WriteTextFileIfChanged(const QString& path, const QString& text) {
    DeviceFs& fs = Platform::Fs();
    const std::optional<QByteArray> encoded = ToDeviceXml(text);
    if (!encoded)
        return false;
    const QByteArray& bytes = *encoded;
    const DeviceFs::Stamp stamp = fs.stamp(path);
    // Only an existing file of the same size is read and compared; a failed read falls through to
    // the write.
    if (stamp.exists && stamp.size == bytes.size()) {
        QByteArray old;
        if (fs.readAll(path, &old) && old == bytes)
            return true;
    }
    return fs.writeAtomically(path, bytes);
}

void CopyFileSet(const QString& fromDir, const QString& toDir, bool move,
                 const std::function<void(int, int)>& progress) {
    const QString from = WithSeparator(fromDir);
    const QString to = WithSeparator(toDir);
    DeviceFs& fs = Platform::Fs();
    const QStringList names = fs.find(from + QStringLiteral("*.*"));
    if (move) {
        // Moves ignore failures and do not skip Download.xml files, unlike the copy branch below.
        for (const QString& name : names) fs.move(from + name, to + name);
        return;
    }
    QStringList copied;
    copied.reserve(names.size());
    for (const QString& name : names) {
        // A substring test, so "OldDownload.xml" is skipped as well.
        if (!name.contains(QLatin1String("Download.xml")))
            copied.append(name);
    }
    fs.copyFiles(from, to, copied, progress);
}

int RemoveLeftoverTemporaries(const QString& dir) {
    const QString folder = WithSeparator(dir);
    DeviceFs& fs = Platform::Fs();
    int removed = 0;
    // Temporary files are named "<name>.~" + six random characters: nobody
    // else names files so, whatever the case of the six.
    const QString infix = QLatin1String(DeviceFs::kTemporaryInfix);
    // The find pattern is "*", then the infix, then six "?".
    for (const QString& name : fs.find(folder + u'*' + infix + QStringLiteral("??????"))) {
        if (fs.remove(folder + name))
            ++removed;
    }
    // Earlier versions named them "<name>.XXXXXX": those are known by a base
    // of ours and a suffix of letters and digits that is no plain word.
    for (const QString& name : fs.find(folder + QStringLiteral("*.??????"))) {
        // Example: "Data.xml.k9Qz2a" has the tail "k9Qz2a", which is all ASCII letters and digits
        // with a digit, so it counts as random, and its base is "Data.xml".
        const QString tail = name.right(6);
        bool random = true, mixed = false;
        for (const QChar ch : tail) {
            random = random && ch.unicode() < 128 && ch.isLetterOrNumber();
            // At least one digit or capital is required, so "notes.txt.backup" stays: "backup" is
            // all lowercase.
            mixed = mixed || ch.isDigit() || ch.isUpper();
        }
        random = random && mixed;
        // Seven characters are dropped: the dot and the six-character tail.
        const QString base = name.left(name.size() - 7);
        const bool ours = base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
                          base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
                          base.endsWith(QLatin1String(".properties"), Qt::CaseInsensitive);
        if (random && ours && fs.remove(folder + name))
            ++removed;
    }
    return removed;
}

void DeleteFileSet(const QString& dir, bool all) {
    const QString folder = WithSeparator(dir);
    DeviceFs& fs = Platform::Fs();
    for (const QString& name : fs.find(folder + QStringLiteral("*.*"))) {
        // Example with all false: "Download.xml" stays, while "OldDownload.xml" and "Catalog.xml"
        // go.
        if (all || !name.contains(QLatin1String("Download.xml")) ||
            name.contains(QLatin1String("Old")))
            fs.remove(folder + name);
    }
}

void DeleteMatching(const QString& dir, const QString& namePattern, const QString& suffix) {
    const QString folder = WithSeparator(dir);
    QString pattern = namePattern;
    // Every ".xml" is replaced, so "R7_*.xml" with the suffix "_Old" becomes "R7_*_Old.xml".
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
