#include "config/CLanguageTable.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QSet>

#include <algorithm>

namespace {

// Keys are numbers as text; padding makes "2" sort before "10".
QString PaddedKey(const QString& key) {
    return key.rightJustified(6, QLatin1Char('0'));
}

// Sorts by padded key; equal keys keep their order, which is the order of
// inserting each entry after every entry that does not sort after it.
void SortEntries(QList<CLanguage>* entries) {
    QList<std::pair<QString, CLanguage>> keyed;
    keyed.reserve(entries->size());
    for (CLanguage& entry : *entries) keyed.append({PaddedKey(entry.key), std::move(entry)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    entries->clear();
    for (auto& [padded, entry] : keyed) entries->append(std::move(entry));
}

// Every "key=text" line of the file. A line without "=" (a blank line, say)
// is skipped with a log line: the lines after it are the user's texts too.
QList<CLanguage> ParseLines(const QString& text, const QString& logPrefix) {
    QList<CLanguage> entries;
    qsizetype pos = 0;
    int lineNr = 0;
    while (pos < text.size()) {
        ++lineNr;
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0 || eq > end) {
            WriteLog(
                logPrefix,
                QStringLiteral("Language file line %1 has no \"=\" and is skipped").arg(lineNr),
                true, 0);
        } else {
            CLanguage entry;
            entry.key = text.mid(pos, eq - pos);
            entry.text = text.mid(eq + 1, end - eq - 1);
            entries.append(std::move(entry));
        }
        pos = end + 1;
    }
    return entries;
}

}  // namespace

bool CLanguageTable::Load() {
    QByteArray bytes;
    const bool opened = Platform::Fs().readAll(m_fileName, &bytes);
    m_entries = opened ? ParseLines(FromDeviceBytes(bytes), m_logPrefix) : QList<CLanguage>();
    SortEntries(&m_entries);

    // The English file follows the texts built into the program: keys it
    // should not have go, keys it lacks come back; reworded texts stay.
    if (m_fileName.contains(QStringLiteral("English"), Qt::CaseSensitive)) {
        QSet<QString> builtInKeys;
        for (const auto& [key, text] : BuiltIn()) builtInKeys.insert(key);
        const qsizetype removed = m_entries.removeIf(
            [&](const CLanguage& entry) { return !builtInKeys.contains(entry.key); });

        QSet<QString> present;
        for (const CLanguage& entry : m_entries) present.insert(entry.key);
        bool added = false;
        for (const auto& [key, text] : BuiltIn()) {
            if (!present.contains(key)) {
                m_entries.append(CLanguage{text, key});
                added = true;
            }
        }
        if (added)
            SortEntries(&m_entries);
        if (removed > 0 || added)
            Save();
    }
    return opened;
}

QString CLanguageTable::GetText(const QString& defaultText, const QString& key) const {
    for (const CLanguage& entry : m_entries) {
        if (entry.key == key)
            return entry.text;
    }
    return defaultText;
}

bool CLanguageTable::Save() const {
    QString text;
    for (const CLanguage& entry : m_entries) text += entry.Line();
    DeviceFs& fs = Platform::Fs();
    const qsizetype cut = m_fileName.lastIndexOf(QLatin1Char('\\'));
    if (cut > 0)
        fs.makeDir(m_fileName.left(cut));
    const std::optional<QByteArray> bytes = ToDevicePlain(text);
    return bytes && fs.writeAtomically(m_fileName, *bytes);
}

QString LanguageFilePath(const QString& language) {
    return ApplicationFolder() + QStringLiteral("\\Orvik_") + language + QStringLiteral(".txt");
}
