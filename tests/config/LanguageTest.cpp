/*
 * Checks the language table: its built-in texts, how a language file is loaded, ordered and looked
 * up, and when the file on the device is created or rewritten. Loaded builds a table for one path
 * and reports whether the file opened. Keys lists the entry keys in table order. The fixture gives
 * each test a device and the paths of an English file and a German file.
 */
#include "config/CLanguageTable.h"
#include "support/TestDevice.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QStringList Keys(const CLanguageTable& table) {
    QStringList keys;
    for (const CLanguage& entry : table.Entries()) keys.append(entry.key);
    return keys;
}

// The table is returned even when Load fails, so tests can inspect what a missing or broken file
// leaves behind.
CLanguageTable Loaded(const QString& path, bool* opened = nullptr) {
    CLanguageTable table;
    table.SetFileName(path);
    const bool ok = table.Load();
    if (opened)
        *opened = ok;
    return table;
}

}  // namespace

class LanguageTest : public DeviceTest {
protected:
    const QString english = LanguageFilePath(QStringLiteral("English"));
    const QString german = LanguageFilePath(QStringLiteral("Deutsch"));
};

TEST(BuiltInTexts, HoldEveryKeyOnceWithItsExactText) {
    const auto& table = CLanguageTable::BuiltIn();
    ASSERT_EQ(table.size(), 174);
    QSet<QString> keys;
    for (const auto& entry : table) keys.insert(entry.first);
    EXPECT_EQ(keys.size(), 174);
    EXPECT_EQ(table[3].first, QStringLiteral("4"));
    EXPECT_EQ(table[4].second, QStringLiteral("Licensed By"));
    EXPECT_EQ(CLanguageTable::BuiltInText(QStringLiteral("18")),
              QStringLiteral("Application version = "));
    EXPECT_EQ(CLanguageTable::BuiltInText(QStringLiteral("32806")), QStringLiteral("Export"));
    // Key 160 is not among the built-in texts, so the lookup gives an empty string.
    EXPECT_TRUE(CLanguageTable::BuiltInText(QStringLiteral("160")).isEmpty());
    EXPECT_EQ(LanguageFilePath(QStringLiteral("English")),
              QStringLiteral("\\Program Files\\Mervo\\Orvik_English.txt"));
}

TEST_F(LanguageTest, MissingEnglishFileIsCreatedFromTheBuiltInTexts) {
    bool opened = true;
    const CLanguageTable table = Loaded(english, &opened);
    // Load reports false when the file did not exist, even though it then writes the English file
    // from the built-in texts, byte for byte equal to the fixture.
    EXPECT_FALSE(opened);
    EXPECT_EQ(table.Entries().size(), 174);
    EXPECT_EQ(device.read(english), Fixture(QStringLiteral("config/Orvik_English.txt")));
}

TEST_F(LanguageTest, FileIsHeldInPaddedKeyOrderAndLookedUpByExactKey) {
    device.write(german,
                 "159=Fehlersuche\n"
                 "2=Zwei\n"
                 "10=Zehn\n"
                 "32801=Start\n"
                 "1=Eins\n"
                 "2=Zwei bis\n"
                 "7=a=b\r\n"
                 "=leer");
    const QByteArray before = device.read(german);
    bool opened = false;
    const CLanguageTable table = Loaded(german, &opened);
    EXPECT_TRUE(opened);

    // Keys sort as padded numbers: the empty key comes first and 10 follows 7, while the two lines
    // for key 2 keep their file order.
    EXPECT_EQ(Keys(table),
              (QStringList{u""_s, u"1"_s, u"2"_s, u"2"_s, u"7"_s, u"10"_s, u"159"_s, u"32801"_s}));
    EXPECT_EQ(table.GetText(u"x"_s, u"10"_s), u"Zehn"_s);
    EXPECT_EQ(table.GetText(u"x"_s, u"2"_s), u"Zwei"_s);  // the earlier line wins
    // Only the first "=" splits key from text, and a carriage return before the line feed stays in
    // the text.
    EXPECT_EQ(table.GetText(u"x"_s, u"7"_s), u"a=b\r"_s);
    // Key 6 is not in the German file, so the first argument comes back as the text.
    EXPECT_EQ(table.GetText(u"Settings"_s, u"6"_s), u"Settings"_s);
    // Keys are compared as exact strings, so 02 does not find 2.
    EXPECT_EQ(table.GetText(u"x"_s, u"02"_s), u"x"_s);
    // Other languages are the user's files: never rewritten.
    EXPECT_EQ(device.read(german), before);
}

TEST_F(LanguageTest, MissingOtherLanguageLeavesTheBuiltInTexts) {
    bool opened = true;
    const CLanguageTable table = Loaded(german, &opened);
    EXPECT_FALSE(opened);
    // With no file the entry list stays empty, every lookup falls back to the text passed in, and
    // no file is created.
    EXPECT_TRUE(table.Entries().isEmpty());
    EXPECT_EQ(table.GetText(u"Start Screen"_s, u"1"_s), u"Start Screen"_s);
    EXPECT_FALSE(device.exists(german));
}

TEST_F(LanguageTest, EnglishUpkeepDropsForeignKeysAddsMissingOnesAndKeepsWording) {
    // Also for a variant whose name only contains "English". Lines without
    // "=" are skipped with a log line; the user's wording after them stays.
    ASSERT_TRUE(device.fs().makeDir(u"\\Linen_XML"_s));
    ASSERT_TRUE(device.fs().makeDir(u"\\Linen_XML\\Log"_s));
    const QString variant = LanguageFilePath(QStringLiteral("English (UK)"));
    device.write(variant,
                 "999=Foreign\n"
                 "1=Begin\n"
                 "\n"
                 "not a text line\n"
                 "3=Release:\n");
    const CLanguageTable table = Loaded(variant);

    // After upkeep the table holds exactly the built-in set of 174 entries: key 999 is dropped,
    // missing keys take the built-in texts, and keys 1 and 3 keep the user's wording.
    EXPECT_EQ(table.Entries().size(), 174);
    EXPECT_EQ(table.GetText(u"x"_s, u"999"_s), u"x"_s);
    EXPECT_EQ(table.GetText(u"x"_s, u"1"_s), u"Begin"_s);
    EXPECT_EQ(table.GetText(u"x"_s, u"3"_s), u"Release:"_s);
    EXPECT_EQ(table.GetText(u"x"_s, u"4"_s), u"Licensed To"_s);
    QByteArray expected = Fixture(QStringLiteral("config/Orvik_English.txt"));
    expected.replace("1=Start Screen\n", "1=Begin\n");
    expected.replace("3=Version:\n", "3=Release:\n");
    // The rewritten file equals the built-in file with only those two lines changed.
    EXPECT_EQ(device.read(variant), expected);
    const QByteArray log = device.read(u"\\Linen_XML\\Log\\Mervo.log"_s);
    EXPECT_TRUE(log.contains("Language file line 3 has no \"=\" and is skipped\n")) << log.data();
    EXPECT_TRUE(log.contains("Language file line 4 has no \"=\" and is skipped\n")) << log.data();
}

TEST_F(LanguageTest, CompleteEnglishFileIsNotRewritten) {
    // Reversed, so a rewrite would show as sorted lines on disk.
    QList<QByteArray> lines = Fixture(QStringLiteral("config/Orvik_English.txt")).split('\n');
    lines.removeLast();
    std::reverse(lines.begin(), lines.end());
    const QByteArray reversed = lines.join('\n') + '\n';
    device.write(english, reversed);

    const CLanguageTable table = Loaded(english);
    // The table in memory is sorted, so key 1 comes first, but with no key missing or foreign the
    // reversed file stays on disk as written.
    EXPECT_EQ(Keys(table).first(), u"1"_s);
    EXPECT_EQ(device.read(english), reversed);
}

TEST_F(LanguageTest, DamagedFileIsReadAsFarAsItGoes) {
    QByteArray bytes("1=Eins\n2=Zw");
    for (int i = 0; i < 512; ++i)
        bytes += char(i * 37);  // NULs, line feeds, "=" and high bytes mixed
    device.write(german, bytes);
    const CLanguageTable table = Loaded(german);
    // Only the two lines before the garbage are checked; the garbage may add more entries.
    ASSERT_GE(table.Entries().size(), 2);
    EXPECT_EQ(table.GetText(u"x"_s, u"1"_s), u"Eins"_s);
    // The text of key 2 starts with the cut-off "Zw" and may run on into the garbage that follows.
    EXPECT_TRUE(table.GetText(u"x"_s, u"2"_s).startsWith(u"Zw"_s));
}

TEST_F(LanguageTest, LargeFileKeepsFileOrderAmongEqualKeys) {
    // 100,000 lines in descending key order, each key twice: a load that
    // inserts one by one into a sorted list would take minutes here.
    QByteArray bytes;
    const int kKeys = 50000;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = kKeys; k >= 1; --k)
            bytes += QByteArray::number(k) + '=' + QByteArray::number(pass) + '\n';
    }
    device.write(german, bytes);
    const CLanguageTable table = Loaded(german);
    // Keys come out ascending, with both copies of each key next to each other and the pass 0 copy
    // first. Entry i has key i/2+1 and text i%2, so entries 0 and 1 are key 1 with texts 0 and 1.
    ASSERT_EQ(table.Entries().size(), 2 * kKeys);
    for (int i = 0; i < table.Entries().size(); ++i) {
        const CLanguage& entry = table.Entries()[i];
        ASSERT_EQ(entry.key, QString::number(i / 2 + 1));
        ASSERT_EQ(entry.text, QString::number(i % 2));
    }
}
