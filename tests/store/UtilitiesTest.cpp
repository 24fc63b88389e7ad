/*
 * These tests check the store's helper functions against fixed expected values: number formatting
 * and parsing, file-name building and the checks on its name parts, date text, and the file-set
 * and text-file operations. The DeviceTest fixtures provide a test device, so the file tests
 * write, list and read back files through device and device.fs() rather than the host's folders.
 */
#include "platform/DeviceFs.h"
#include "store/DataFiles.h"
#include "store/DateText.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"
#include "support/TestDevice.h"

#include <QDateTime>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
// Used to check that TruncateToInt clamps infinity and that ProductsFileName prints it as "inf".
constexpr double kInf = std::numeric_limits<double>::infinity();
}

TEST(TextUtil, NumbersFormatAndParseInTheCLocale) {
    EXPECT_EQ(FormatNumber(2.5, 0), u"2"_s);  // printf rounds a tie to even
    EXPECT_EQ(FormatNumber(3.5, 0), u"4"_s);
    EXPECT_EQ(FormatNumber(12.345, 1), u"12.3"_s);
    EXPECT_EQ(FormatNumber(-1, 0), u"-1"_s);
    // Leading spaces are skipped and trailing text such as "kg" is ignored; text with no leading
    // number reads as 0.
    EXPECT_EQ(ParseNumber(u" 12.5kg"_s), 12.5);
    EXPECT_EQ(ParseNumber(u"abc"_s), 0.0);
    EXPECT_EQ(ParseInt(u"3x"_s), 3);
    EXPECT_EQ(ParseInt(u"-7"_s), -7);
    // TruncateToInt drops the fraction toward zero (2.9 gives 2, -2.9 gives -2), clamps each
    // infinity to the matching end of the int range, and turns NaN into 0.
    struct Case {
        double in;
        int out;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {kInf, 2147483647}, {-kInf, -2147483647 - 1}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
}

TEST(TextUtil, CountsAndDoublesAmpersands) {
    EXPECT_EQ(CountChar(u"a.b.c"_s, u'.'), 2);
    // Each ampersand is doubled, so the pair "&&" becomes four.
    EXPECT_EQ(EscapeAmpersands(u"A&B&&C"_s), u"A&&B&&&&C"_s);
}

TEST(TextUtil, NamePartsThatCouldLeaveTheFolderAreRefused) {
    // Separators, a drive colon, wildcards, control characters, the empty name and the exact names
    // "." and ".." are refused; "..a" passes, so only whole dot names count as folder steps.
    for (const QString& bad : {u""_s, u"."_s, u".."_s, u"a\\b"_s, u"a/b"_s, u"c:"_s, u"R*"_s,
                               u"R?"_s, u"R\t1"_s, u"R\u015c"_s /* low byte is a backslash */}) {
        EXPECT_FALSE(IsSafeNamePart(bad)) << bad.toStdString();
    }
    for (const QString& good : {u"R7"_s, u"Route 7"_s, u"..a"_s, u"\u00e9"_s})
        EXPECT_TRUE(IsSafeNamePart(good)) << good.toStdString();
    EXPECT_EQ(CustomerDataFileName(3, 1045, u"R7"_s), u"3_1045_R7.xml"_s);
    EXPECT_EQ(ProductsFileName(3, 1045, u"R7"_s, 12, 40), u"3_1045_R7_12_40.xml"_s);
    // A route code that fails the name-part check yields an empty file name instead of a path
    // outside the folder.
    EXPECT_EQ(CustomerDataFileName(3, 1045, u"..\\x"_s), QString());
    // Non-finite numbers are not refused; they appear in the name as "inf" and "nan".
    EXPECT_EQ(ProductsFileName(3, kInf, u"R7"_s, std::nan(""), 1), u"3_inf_R7_nan_1.xml"_s);
}

class DateTextTest : public DeviceTest {};

TEST_F(DateTextTest, FormatsStoredDates) {
    EXPECT_EQ(FormatDateText(u"20260304"_s, u"MMM d, yyyy"_s), u"Mar 4, 2026"_s);
    EXPECT_EQ(FormatDateText(u"2026"_s, u"MMM d, yyyy"_s), QString());
    // 23:59 local time sits close to midnight, so a slip into another day would change the date
    // text.
    const qint64 t = QDateTime(QDate(2026, 1, 9), QTime(23, 59)).toSecsSinceEpoch();
    EXPECT_EQ(FormatDateOfTime(t), u"20260109"_s);
    std::tm tm{};
    ASSERT_TRUE(ToLocalTime(t, &tm));
    // struct tm counts years from 1900 and months from zero: 126 is 2026 and 0 is January.
    EXPECT_EQ(tm.tm_year, 126);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 9);
    EXPECT_EQ(tm.tm_wday, 5);  // a Friday
    // With no struct to fill, ToLocalTime reports failure.
    EXPECT_FALSE(ToLocalTime(t, nullptr));
}

class FileSetTest : public DeviceTest {
protected:
    QStringList Names(const QString& dir) { return device.fs().find(dir + u"*.*"_s); }
    void Put(const QString& dir, const QStringList& names) {
        // Each file holds its own name as content, so a copied or moved file can be recognised by
        // reading it.
        for (const QString& n : names) device.write(dir + n, n.toLatin1());
    }
    const QString work = u"\\Linen_XML\\"_s;
    const QString backup = u"\\Linen_XML\\Backup_XML\\"_s;
};

// Without the flag only Download.xml survives, so OldDownload.xml goes as well; with the flag
// every file goes, and the folder may be given without a trailing backslash.
TEST_F(FileSetTest, DeleteFileSetKeepsDownloadsUnlessOld) {
    Put(backup, {u"Catalog.xml"_s, u"Download.xml"_s, u"OldDownload.xml"_s});
    DeleteFileSet(backup, false);
    EXPECT_EQ(Names(backup), QStringList{u"Download.xml"_s});
    DeleteFileSet(u"\\Linen_XML\\Backup_XML"_s, true);
    EXPECT_TRUE(Names(backup).isEmpty());
}

// Copying without the flag skips Download.xml and leaves both source files; moving with the flag
// takes Download.xml too and empties the source.
TEST_F(FileSetTest, CopyFileSetSkipsDownloadsAndMoveTakesAll) {
    Put(backup, {u"Catalog.xml"_s, u"Download.xml"_s});
    device.fs().makeDir(work);
    CopyFileSet(backup, work, false);
    EXPECT_EQ(Names(work), QStringList{u"Catalog.xml"_s});
    EXPECT_EQ(Names(backup).size(), 2);
    device.fs().makeDir(u"\\Other"_s);
    CopyFileSet(backup, u"\\Other"_s, true);
    EXPECT_TRUE(Names(backup).isEmpty());
    EXPECT_EQ(device.read(u"\\Other\\Download.xml"_s), "Download.xml");
}

TEST_F(FileSetTest, DeleteMatchingRemovesOneCustomersFiles) {
    Put(work,
        {u"3_1045_R7.xml"_s, u"3_1045_R7_12_40.xml"_s, u"3_1045_R8.xml"_s, u"3_2045_R7_1_1.xml"_s});
    // Only the R7 customer file and its products files go; R8 and the customer number 2045 share
    // the rest of the name but stay.
    DeleteMatching(work, u"3_1045_R7.xml"_s, u"*"_s);
    EXPECT_EQ(Names(work), (QStringList{u"3_1045_R8.xml"_s, u"3_2045_R7_1_1.xml"_s}));
}

TEST_F(FileSetTest, TextFilesHoldOneBytePerCharacter) {
    // A character outside the code page becomes a reference, not its low byte.
    ASSERT_TRUE(WriteTextFile(u"\\t.txt"_s, u"a\u00e9\u0141\r\n"_s));
    // é fits in one byte (0xE9), and Ł (U+0141) is written as its numeric character reference.
    EXPECT_EQ(device.read(u"\\t.txt"_s), QByteArray("a\xe9&#321;\r\n"));
    // A NUL character makes the write fail.
    EXPECT_FALSE(WriteTextFile(u"\\t.txt"_s, u"a"_s + QChar(0)));
    QString text;
    ASSERT_TRUE(ReadTextFile(u"\\t.txt"_s, &text));
    // Reading back gives the reference text, not the original Ł.
    EXPECT_EQ(text, u"a\u00e9&#321;\r\n"_s);
    EXPECT_FALSE(ReadTextFile(u"\\missing.txt"_s, &text));
    EXPECT_FALSE(WriteTextFile(u"\\no\\such\\folder\\t.txt"_s, u"x"_s));
    EXPECT_EQ(GetModulePath(), u"\\Program Files\\Mervo\\Mervo.exe"_s);
}
