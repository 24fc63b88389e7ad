/*
 * Checks the log writer, the grid layout file and the XML file checks on a test device. Each test
 * starts with the log folder created and ends with the log switch cleared. WriteLog appends one
 * line per call under a storage prefix, indented with tabs and optionally stamped with date and
 * time. A line is written only when the switch allows it or when no switch is set.
 */
#include "config/GridLayout.h"
#include "config/Log.h"
#include "platform/CodePage.h"
#include "support/TestDevice.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"\\Linen_XML\\Log\\Mervo.log"_s;

}  // namespace

class LogTest : public DeviceTest {
protected:
    void SetUp() override { device.makeDirs(u"\\Linen_XML\\Log"_s); }
    void TearDown() override { SetLogSwitch(nullptr); }
};

TEST_F(LogTest, LinesCarryStampTabsAndText) {
    // The indent is clamped: -1 and 0 give one tab, 1 gives two, and 3 or more gives four, as the
    // expected text shows.
    for (int indent : {-1, 0, 1, 3, 7})
        WriteLog(QString(), u"indent %1"_s.arg(indent), false, indent);
    WriteLog(QString(), u"Start pressed"_s, true, 0);
    // A character outside the code page is written as a reference, never cut.
    WriteLog(QString(), u"\u0141\u00e9"_s, false, 0);

    // The stamp is the device locale's short date, five spaces, then the time, built from the same
    // fixed moment the test device reports.
    const QString stamp = device.locale().shortDate(QDate(2026, 3, 4)) + u"     "_s +
                          device.locale().time(QTime(10, 30, 0));
    EXPECT_EQ(device.locale().shortDate(QDate(2026, 3, 4)), u"3/4/26"_s);
    EXPECT_EQ(device.read(kLog), QByteArray("\tindent -1\n"
                                            "\tindent 0\n"
                                            "\t\tindent 1\n"
                                            "\t\t\t\tindent 3\n"
                                            "\t\t\t\tindent 7\n") +
                                     ToDeviceBytes(stamp) + "\tStart pressed\n" + "\t&#321;\xe9\n");
}

TEST_F(LogTest, TheSwitchDecidesAndNoSourceWritesEverything) {
    bool logOn = false;
    SetLogSwitch([&] { return logOn; });
    WriteLog(QString(), u"off"_s, true, 0);
    // While the switch returns false nothing is written, not even an empty file.
    EXPECT_FALSE(device.exists(kLog));

    logOn = true;
    WriteLog(QString(), u"on"_s, false, 0);
    SetLogSwitch(nullptr);
    WriteLog(QString(), u"no source"_s, false, 0);
    EXPECT_EQ(device.read(kLog), QByteArray("\ton\n\tno source\n"));
}

TEST_F(LogTest, PrefixSelectsTheCardAndAMissingFolderLosesTheLine) {
    device.makeDirs(u"SD Card\\Linen_XML\\Log"_s);
    WriteLog(u"SD Card"_s, u"on card"_s, false, 0);
    EXPECT_EQ(device.read(u"\\SD Card\\Linen_XML\\Log\\Mervo.log"_s), QByteArray("\ton card\n"));

    // When the log folder under the prefix is missing, the line is dropped and no folders are made
    // for it.
    WriteLog(u"Nowhere"_s, u"lost"_s, false, 0);
    EXPECT_FALSE(device.exists(u"\\Nowhere"_s));
}

TEST_F(LogTest, GridLayoutIsReplacedWholeAndMissingReadsEmpty) {
    EXPECT_TRUE(ReadGridLayout(QString()).isEmpty());
    ASSERT_TRUE(WriteGridLayout(QString(), u"0.65"_s));
    // The second write replaces the whole file, leaving only 0.5 with no line feed.
    ASSERT_TRUE(WriteGridLayout(QString(), u"0.5"_s));
    EXPECT_EQ(device.read(u"\\Linen_XML\\Log\\PropertyGrid.txt"_s), QByteArray("0.5"));
    EXPECT_EQ(ReadGridLayout(QString()), u"0.5"_s);
    EXPECT_FALSE(WriteGridLayout(u"Nowhere"_s, u"0.5"_s));
}

TEST_F(LogTest, XmlFileChecksMatchFileNames) {
    const QString folder = u"\\Linen_XML\\Backup_XML\\"_s;
    EXPECT_FALSE(HasXmlFiles(folder));
    device.write(folder + u"1_12_R1.xml"_s, "x");
    ASSERT_TRUE(device.fs().makeDir(folder + u"a_b_c_d_e.xml"_s));  // a folder does not count
    EXPECT_TRUE(HasXmlFiles(folder));
    // The stricter check needs five underscore-separated fields in the name, and the extension
    // matches in any letter case.
    EXPECT_FALSE(HasFiveFieldXmlFiles(folder));
    device.write(folder + u"1_12_R1_3_4.XML"_s, "x");
    EXPECT_TRUE(HasFiveFieldXmlFiles(folder));
}
