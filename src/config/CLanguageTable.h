#pragma once

#include "config/CLanguage.h"

#include <QList>
#include <QString>

#include <utility>

// The keyed table of user-interface texts, loaded from a language file and
// kept sorted by the key padded with zeros to six characters (equal keys in
// file order). Every screen looks its texts up here, with the built-in
// English text as the fallback.
class CLanguageTable {
public:
    void SetFileName(const QString& devicePath) { m_fileName = devicePath; }
    const QString& FileName() const { return m_fileName; }
    // Storage prefix of the log that notes skipped lines of the file.
    void SetLogPrefix(const QString& prefix) { m_logPrefix = prefix; }

    // Loads the file; false when it did not open (the list is then empty,
    // apart from what the English upkeep adds for an English file).
    bool Load();
    // The text of the first entry with exactly this key, else defaultText.
    QString GetText(const QString& defaultText, const QString& key) const;
    // Writes every entry in list order; false when the file was not written.
    bool Save() const;

    const QList<CLanguage>& Entries() const { return m_entries; }

    // The built-in English table: (key, text) in its own order, 174 entries.
    static const QList<std::pair<QString, QString>>& BuiltIn();
    // The built-in English text of a key; empty when the key is not built in.
    static QString BuiltInText(const QString& key);

private:
    QList<CLanguage> m_entries;
    QString m_fileName;
    QString m_logPrefix;
};

// Device path of a language's file: application folder + "\Orvik_" + language + ".txt".
QString LanguageFilePath(const QString& language);
