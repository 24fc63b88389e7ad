/*
 * Checks the shipped language files against the texts the program uses, and checks how they are
 * installed on the device. SourceLines reads a source file as key/text pairs split at the first
 * '='. Placeholders collects the markers a translation must keep. SettingsTexts supplies the
 * English defaults of keys outside the built-in table. The first test requires every key to have
 * an English text, the same placeholders, the same trailing blank and one byte per character on
 * the device. The built-in keys must come first and no key may repeat. The install tests check
 * that an existing file is kept byte for byte, with only missing keys appended, and that a missing
 * or unreadable file falls back to the built-in texts.
 */
#include "config/CLanguageTable.h"
#include "config/ShippedLanguages.h"
#include "platform/CodePage.h"
#include "support/TestDevice.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The shipped file as the program carries it (UTF-8 in the sources).
QList<std::pair<QString, QString>> SourceLines(const QString& language) {
    // The path comes from the source tree at build time, not from the device's file system.
    QFile file(QStringLiteral(MERVO_SOURCE_DIR "/resources/languages/Orvik_") + language +
               QStringLiteral(".txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    QList<std::pair<QString, QString>> lines;
    const QString text = QString::fromUtf8(file.readAll());
    // Each file must end in a line feed, so its last line is terminated.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // SkipEmptyParts drops blank lines and the empty piece after the final line feed. Splitting at
    // the first '=' lets a text hold more '=' signs: "26=a=b" gives key "26" and text "a=b".
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        EXPECT_GT(eq, 0) << line.toStdString();
        lines.append({line.left(eq), line.mid(eq + 1)});
    }
    return lines;
}

// Rereads the file on each call; an absent key yields an empty string.
QString SourceText(const QString& language, const QString& key) {
    for (const auto& [k, text] : SourceLines(language))
        if (k == key)
            return text;
    return QString();
}

// Collects each %digit marker and each CR or LF character. Sorting makes order irrelevant, so "%2
// of %1" and "%1 of %2" both give %1, %2, while a missing or doubled marker still differs.
QStringList Placeholders(const QString& text) {
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("%\\d|\\r|\\n")).globalMatch(text);
    while (it.hasNext()) found.append(it.next().captured());
    found.sort();
    return found;
}

// The defaults of the texts outside the built-in table (keys of the later ranges).
const QHash<QString, QString>& SettingsTexts() {
    // Built once on first use and shared by every later call.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("1250"), QStringLiteral("Enter Password")},
        {QStringLiteral("1251"), QStringLiteral("Fill in plant code, PDA code and host IP.")},
        {QStringLiteral("1252"), QStringLiteral("Port number: a whole number from 1 to 65535.")},
        {QStringLiteral("1253"), QStringLiteral("The data is now in %1. Old copies left in %2:")},
        {QStringLiteral("1254"), QStringLiteral("No data found in %1: nothing was moved.")},
        {QStringLiteral("1255"),
         QStringLiteral("The data could not be moved to %1. Nothing was lost: it stays in %2.")},
        {QStringLiteral("1256"), QStringLiteral("Not copied:")},
        {QStringLiteral("1257"), QStringLiteral("The port number was not changed.")},
        {QStringLiteral("1258"),
         QStringLiteral("The settings could not be saved. They apply until the program ends.")},
        // The allocation ticket's.
        {QStringLiteral("1200"), QStringLiteral("Print")},
        {QStringLiteral("1201"), QStringLiteral("The allocation ticket was not printed.")},
        // The counting screens' progress and review, and the messages of a
        // save that failed or a damaged file.
        {QStringLiteral("1003"), QStringLiteral("%1 of %2 done")},
        {QStringLiteral("1004"), QStringLiteral("%1 of %2")},
        {QStringLiteral("1020"), QStringLiteral("Review")},
        {QStringLiteral("1021"), QStringLiteral("Count")},
        {QStringLiteral("1022"), QStringLiteral("Norm")},
        {QStringLiteral("1023"), QStringLiteral("count above twice the norm")},
        {QStringLiteral("1024"), QStringLiteral("negative order")},
        {QStringLiteral("1025"), QStringLiteral("order item not counted")},
        {QStringLiteral("1026"), QStringLiteral("The products cannot be read")},
        {QStringLiteral("1027"), QStringLiteral("Nothing to check")},
        {QStringLiteral("1028"), QStringLiteral("1 line to check")},
        {QStringLiteral("1029"), QStringLiteral("%1 lines to check")},
        {QStringLiteral("1050"), QStringLiteral("Counts not saved")},
        {QStringLiteral("1051"), QStringLiteral("The counts could not be saved: the device memory "
                                                "or the storage card is full or read-only.")},
        {QStringLiteral("1052"),
         QStringLiteral("They are kept in memory and saved at the next step.")},
        {QStringLiteral("1053"),
         QStringLiteral("Please free some space or check the storage card.")},
        {QStringLiteral("1054"),
         QStringLiteral("If you exit now, these counts are lost. Exit anyway?")},
        {QStringLiteral("1056"), QStringLiteral("Damaged file")},
        {QStringLiteral("1057"), QStringLiteral("The file %1 is damaged and cannot be read.")},
        {QStringLiteral("1058"),
         QStringLiteral("It has been left as it is. Please import the data again.")},
        {QStringLiteral("1059"),
         QStringLiteral("The counts file of consumption point %1 is damaged (%2).")},
        {QStringLiteral("1060"), QStringLiteral("It has been left as it is.")},
        {QStringLiteral("1061"), QStringLiteral("It has been kept as %1.")},
        {QStringLiteral("1062"),
         QStringLiteral("The consumption point is shown from the laundry's copy.")},
        {QStringLiteral("1063"),
         QStringLiteral("There is no copy from the laundry to show instead.")},
        {QStringLiteral("1064"), QStringLiteral("Restoring the data files: %1 of %2")},
        {QStringLiteral("1090"),
         QStringLiteral("The counts reached the laundry, but the device could not finish "
                        "removing them. If they are still shown, export them again: the "
                        "laundry does not count them twice.")},
        {QStringLiteral("1091"), QStringLiteral("The last import could not be put in place "
                                                "completely. Please import again.")},
    };
    return texts;
}

}  // namespace

TEST(ShippedLanguages, TranslateEveryTextWithItsPlaceholdersInTheDeviceCodePage) {
    for (const QString& language : ShippedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        const auto lines = SourceLines(language);
        QStringList keys;
        for (const auto& [key, text] : lines) {
            SCOPED_TRACE(key.toStdString());
            keys.append(key);
            // A key is looked up first in the built-in table, then in the later ranges. A key in
            // neither fails the test.
            QString english = CLanguageTable::BuiltInText(key);
            if (english.isEmpty())
                english = SettingsTexts().value(key);
            ASSERT_FALSE(english.isEmpty()) << "a key the program does not use";
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(Placeholders(text), Placeholders(english));
            // Texts that are continued ("Version = " + number) keep their space.
            EXPECT_EQ(text.endsWith(QLatin1Char(' ')), english.endsWith(QLatin1Char(' ')));
            // One byte per character on the device.
            EXPECT_TRUE(ToDevicePlain(text));
        }
        // Every built-in key once; the settings screen's own keys may follow.
        QSet<QString> builtIn;
        for (const auto& [key, text] : CLanguageTable::BuiltIn()) builtIn.insert(key);
        // The first keys, as many as the built-in table holds, must be exactly its keys, in any
        // order. Together with the no-duplicates check below, each built-in key appears once.
        const QStringList first = keys.mid(0, builtIn.size());
        EXPECT_EQ(QSet<QString>(first.begin(), first.end()), builtIn);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }
}

class ShippedLanguagesInstall : public DeviceTest {};

// A file installed by an older program keeps every line as it is (also a
// reworded one, a duplicate and one without its line feed); the keys it
// lacks are added after them, once.
TEST_F(ShippedLanguagesInstall, InstallsMissingFilesAndAddsOnlyMissingKeysToThoseThere) {
    // The old German file has a reworded key 1, key 26 with a Latin-1 ü, a second 26, and key 1003
    // without a final line feed.
    const QString german = LanguageFilePath(QStringLiteral("German"));
    const QByteArray before = "1=Mein Start\n26=Zur\xfc""ck!\n26=doppelt\n1003=%1 von %2";
    device.write(german, before);
    ASSERT_TRUE(InstallShippedLanguageFiles(QString()));
    const QByteArray after = device.read(german);
    // Install adds the missing line feed before appending keys, so all old bytes stay as a prefix.
    EXPECT_TRUE(after.startsWith(before + '\n')) << after.left(80).toStdString();
    CLanguageTable table;
    table.SetFileName(german);
    ASSERT_TRUE(table.Load());
    // The old file keeps its four lines, three of them distinct keys. Install adds the other
    // source keys, giving source count minus 3 plus 4, which is source count plus 1. The duplicate
    // 26 is the extra entry.
    EXPECT_EQ(table.Entries().size(), SourceLines(QStringLiteral("German")).size() + 1);
    EXPECT_EQ(table.GetText(QStringLiteral("Start Screen"), QStringLiteral("1")), u"Mein Start");
    // The first of the two 26 lines wins; "doppelt" is not used.
    EXPECT_EQ(table.GetText(QStringLiteral("Back"), QStringLiteral("26")), u"Zurück!");
    EXPECT_EQ(table.GetText(QString(), QStringLiteral("1003")), u"%1 von %2");
    // A key the old file lacked now shows in German.
    EXPECT_EQ(table.GetText(QStringLiteral("Review"), QStringLiteral("1020")),
              SourceText(QStringLiteral("German"), QStringLiteral("1020")));
    // Nothing missing: the file is not touched again.
    ASSERT_TRUE(InstallShippedLanguageFiles(QString()));
    EXPECT_EQ(device.read(german), after);

    CLanguageTable french;
    french.SetFileName(LanguageFilePath(QStringLiteral("French")));
    ASSERT_TRUE(french.Load());
    // Installed from scratch, French has exactly the source lines.
    EXPECT_EQ(french.Entries().size(), SourceLines(QStringLiteral("French")).size());
    EXPECT_EQ(french.GetText(QStringLiteral("Back"), QStringLiteral("26")), u"Retour");
    // Stored one byte per character: "Paramètres" has its è as 0xE8.
    EXPECT_TRUE(device.read(LanguageFilePath(QStringLiteral("French"))).contains("Param\xE8tres"));
    EXPECT_EQ(french.GetText(QStringLiteral("Settings"), QStringLiteral("6")), u"Paramètres");
}

TEST_F(ShippedLanguagesInstall, AMissingOrDamagedFileShowsTheBuiltInTexts) {
    const QString dutch = LanguageFilePath(QStringLiteral("Dutch"));
    CLanguageTable table;
    table.SetFileName(dutch);
    // Load reports false for a missing file, and lookups fall back to the built-in English text.
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.GetText(QStringLiteral("Back"), QStringLiteral("26")), u"Back");

    // The 27 bytes hold no key line, so Load succeeds yet finds nothing, and the built-in texts
    // still show.
    device.write(dutch, QByteArray("\x00\x01\xff garbage without keys\r\n\x7f", 27));
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.GetText(QStringLiteral("Back"), QStringLiteral("26")), u"Back");
    EXPECT_EQ(table.GetText(QStringLiteral("Start Screen"), QStringLiteral("1")), u"Start Screen");
}
