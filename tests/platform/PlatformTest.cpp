/*
 * Tests the device platform layer against a TestDevice, whose host folder stands in for the
 * device's storage. DeviceFs turns backslash device paths into host paths under that root,
 * refusing anything that escapes it or holds control characters. The tests also cover wildcard
 * listing, copy, move, remove and atomic writes. The atomic-write tests check that a write refused
 * by setFaults or by a small real disk leaves the previous file and no temporary behind. The rest
 * covers code-page conversion, locale-independent number parsing and formatting, the pinned
 * DeviceLocale, and the services Platform hands out while a TestDevice is installed.
 */
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "platform/Numbers.h"
#include "platform/Platform.h"
#include "support/SmallDisk.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>

using Fs = DeviceFs;

class DeviceFsTest : public DeviceTest {};

TEST_F(DeviceFsTest, MapsDevicePathsOntoTheRootAndRefusesToLeaveIt) {
    // device.fs() is the DeviceFs over the test device's temporary root. Every path below is
    // resolved under that root.
    Fs& fs = device.fs();
    EXPECT_EQ(fs.hostPath(QStringLiteral("\\Linen_XML\\Catalog.xml")),
              device.root() + QStringLiteral("/Linen_XML/Catalog.xml"));
    // A storage-card path without the leading backslash names the same place.
    EXPECT_EQ(fs.hostPath(QStringLiteral("SD Card\\Linen_XML\\A.xml")),
              device.root() + QStringLiteral("/SD Card/Linen_XML/A.xml"));
    // Two ".." steps from \Linen_XML climb above the root, so hostPath returns an empty string
    // rather than a host path.
    EXPECT_TRUE(fs.hostPath(QStringLiteral("\\Linen_XML\\..\\..\\etc\\passwd")).isEmpty());
    EXPECT_FALSE(fs.writeAtomically(QStringLiteral("\\..\\escape.txt"), "x"));
    // The refused write created nothing next to the root either.
    EXPECT_FALSE(QFileInfo::exists(device.root() + QStringLiteral("/../escape.txt")));
}

TEST_F(DeviceFsTest, FindMatchesWildcardsIgnoringCase) {
    Fs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\Linen_XML")));
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\Linen_XML\\Backup_XML")));
    // makeDir creates only the last path component. With \Card missing the call fails and leaves
    // no partial folder.
    EXPECT_FALSE(fs.makeDir(QStringLiteral("\\Card\\Linen_XML")));  // one level only
    EXPECT_FALSE(fs.exists(QStringLiteral("\\Card")));
    for (const char* name :
         {"Catalog.xml", "1_12_R1.XML", "1_12_R1_3_4.xml", "notes.txt", "README"})
        device.write(QStringLiteral("\\Linen_XML\\") + QString::fromLatin1(name), "x");

    // Matching ignores case, so "1_12_R1.XML" matches *.xml while notes.txt and README do not. The
    // result comes back sorted by name.
    EXPECT_EQ(fs.find(QStringLiteral("\\Linen_XML\\*.xml")),
              (QStringList{QStringLiteral("1_12_R1.XML"), QStringLiteral("1_12_R1_3_4.xml"),
                           QStringLiteral("Catalog.xml")}));
    // Five * with four underscores between them needs at least four underscores. "1_12_R1.XML" has
    // only two.
    EXPECT_EQ(fs.find(QStringLiteral("\\Linen_XML\\*_*_*_*_*.xml")),
              QStringList{QStringLiteral("1_12_R1_3_4.xml")});
    EXPECT_EQ(fs.find(QStringLiteral("\\Linen_XML\\catalog.???")),
              QStringList{QStringLiteral("Catalog.xml")});
    // "*.*" is every file, with or without a dot; folders only when asked for.
    EXPECT_EQ(fs.find(QStringLiteral("\\Linen_XML\\*.*")).size(), 5);
    // With Entries::Dirs only folders are listed, so the files that also match "*" are left out.
    EXPECT_EQ(fs.find(QStringLiteral("\\Linen_XML\\*"), Fs::Entries::Dirs),
              QStringList{QStringLiteral("Backup_XML")});
    // A pattern in a missing folder yields an empty list rather than failing.
    EXPECT_TRUE(fs.find(QStringLiteral("\\Missing\\*.xml")).isEmpty());
}

// The cases show that ? matches exactly one character and * any run, including none. The whole
// name must match, so "a.xmlx" fails. Case is ignored, and an empty pattern matches only an empty
// name. The last case shows the match cannot stop at the first "b" when characters follow it.
TEST(Wildcard, Cases) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.xml", "a.XML", true},
        {"*.xml", "a.xmlx", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*_*_*", "1_2_3", true},
        {"*_*_*", "1_2", false},
        {"*Download.xml", "soapDownload.xml", true},
        {"", "", true},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromLatin1(c.pattern), QString::fromLatin1(c.name)),
                  c.match)
            << c.pattern << " " << c.name;
}

TEST_F(DeviceFsTest, CopyMoveRemoveAndAtomicWrite) {
    Fs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\A")));
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\B")));
    ASSERT_TRUE(fs.writeAtomically(QStringLiteral("\\A\\f.xml"), "one"));
    ASSERT_TRUE(fs.writeAtomically(QStringLiteral("\\B\\f.xml"), "old"));
    // copy replaces an existing target.
    EXPECT_TRUE(fs.copy(QStringLiteral("\\A\\f.xml"), QStringLiteral("\\B\\f.xml")));
    EXPECT_EQ(device.read(QStringLiteral("\\B\\f.xml")), QByteArray("one"));
    ASSERT_TRUE(fs.writeAtomically(QStringLiteral("\\A\\f.xml"), "two"));
    // move replaces an existing target and leaves no source behind.
    EXPECT_TRUE(fs.move(QStringLiteral("\\A\\f.xml"), QStringLiteral("\\B\\f.xml")));
    EXPECT_FALSE(fs.exists(QStringLiteral("\\A\\f.xml")));
    EXPECT_EQ(device.read(QStringLiteral("\\B\\f.xml")), QByteArray("two"));
    EXPECT_TRUE(fs.remove(QStringLiteral("\\B\\f.xml")));
    // The second remove fails because the file is already gone.
    EXPECT_FALSE(fs.remove(QStringLiteral("\\B\\f.xml")));
    EXPECT_FALSE(fs.copy(QStringLiteral("\\Nope.xml"), QStringLiteral("\\B\\x.xml")));

    QByteArray bytes("stale");
    // A failed readAll empties the out buffer, so a caller never sees the "stale" bytes it passed
    // in.
    EXPECT_FALSE(fs.readAll(QStringLiteral("\\Nope.xml"), &bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(DeviceFsTest, FailedWriteLeavesThePreviousFileWhole) {
    Fs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\Ro")));
    ASSERT_TRUE(fs.writeAtomically(QStringLiteral("\\Ro\\f.xml"), "previous"));
    // Read and execute only: files in the folder can still be read, but nothing new can be created
    // there.
    QFile::setPermissions(fs.hostPath(QStringLiteral("\\Ro")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool canStillWrite = QFileInfo(fs.hostPath(QStringLiteral("\\Ro"))).isWritable();
    if (!canStillWrite) {  // root ignores the permission bits
        EXPECT_FALSE(fs.writeAtomically(QStringLiteral("\\Ro\\f.xml"), "new"));
        EXPECT_EQ(device.read(QStringLiteral("\\Ro\\f.xml")), QByteArray("previous"));
        // The directory still holds just f.xml, so the refused write left no temporary behind.
        EXPECT_EQ(QDir(fs.hostPath(QStringLiteral("\\Ro"))).entryList(QDir::Files).size(), 1);
    }
    QFile::setPermissions(fs.hostPath(QStringLiteral("\\Ro")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A folder in the way of the file: nothing written, no temporary left over.
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\Ro\\g.xml")));
    EXPECT_FALSE(fs.writeAtomically(QStringLiteral("\\Ro\\g.xml"), "x"));
    EXPECT_EQ(QDir(fs.hostPath(QStringLiteral("\\Ro"))).entryList(QDir::Files),
              QStringList{QStringLiteral("f.xml")});
}

// Only the named files, no temporary left over.
QStringList FilesIn(const QString& hostFolder) {
    // Hidden entries are included, so a leftover hidden temporary would show up. Names are sorted
    // so lists compare directly.
    return QDir(hostFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(DeviceFsTest, FullOrReadOnlyStorageKeepsTheOldFileAndLeavesNoTemporary) {
    Fs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\D")));
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\E")));
    const QString file = QStringLiteral("\\D\\f.xml");
    ASSERT_TRUE(fs.writeAtomically(file, "previous contents"));
    const QByteArray bigger(10000, 'n');

    struct Case {
        const char* what;
        // Faults holds the free space in bytes (0 and 5000 here) and a read-only switch. The
        // read-only case passes -1 as the space.
        DeviceFs::Faults faults;
    } cases[] = {
        {"no space at all", {0, false}},
        {"space for part of the file", {5000, false}},
        {"read-only", {-1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs.setFaults(c.faults);
        // The write needs 10000 bytes, which fits in neither 0 nor 5000.
        EXPECT_FALSE(fs.writeAtomically(file, bigger));
        EXPECT_FALSE(fs.copy(file, QStringLiteral("\\D\\g.xml")));
        EXPECT_EQ(
            fs.copyFiles(QStringLiteral("\\D"), QStringLiteral("\\E"), {QStringLiteral("f.xml")}),
            0);
        EXPECT_EQ(device.read(file), QByteArray("previous contents"));
        EXPECT_EQ(FilesIn(fs.hostPath(QStringLiteral("\\D"))),
                  QStringList{QStringLiteral("f.xml")});
        EXPECT_TRUE(FilesIn(fs.hostPath(QStringLiteral("\\E"))).isEmpty());
    }
    // On read-only storage, removing, moving and appending fail too, and the file stays where it
    // was.
    fs.setFaults({-1, true});
    EXPECT_FALSE(fs.remove(file));
    EXPECT_FALSE(fs.move(file, QStringLiteral("\\D\\h.xml")));
    EXPECT_FALSE(fs.append(QStringLiteral("\\D\\log.txt"), "line\n"));
    EXPECT_TRUE(fs.exists(file));

    // The space comes back: the same write goes through.
    fs.setFaults({});
    // setFaults({}) clears the limits, and the same 10000-byte write succeeds.
    EXPECT_TRUE(fs.writeAtomically(file, bigger));
    EXPECT_EQ(device.read(file), bigger);
}

TEST_F(DeviceFsTest, RealFullAndReadOnlyDisk) {
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "a small tmpfs needs root and mount; the injected faults cover this";
    // useRoot moves the device root onto the mounted small disk, so the writes below meet its real
    // limits.
    device.useRoot(disk.path());
    Fs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(QStringLiteral("\\Linen_XML")));
    const QString file = QStringLiteral("\\Linen_XML\\Catalog.xml");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(fs.writeAtomically(file, old));

    disk.fill();
    // After fill the 20000-byte replacement cannot fit, and the 3000-byte original must remain
    // whole.
    EXPECT_FALSE(fs.writeAtomically(file, QByteArray(20000, 'n')));
    EXPECT_EQ(device.read(file), old);
    EXPECT_EQ(FilesIn(fs.hostPath(QStringLiteral("\\Linen_XML"))),
              QStringList{QStringLiteral("Catalog.xml")});
    disk.freeSpace();
    // Once freeSpace is called, the same write succeeds.
    EXPECT_TRUE(fs.writeAtomically(file, QByteArray(20000, 'n')));

    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_FALSE(fs.writeAtomically(file, old));
    EXPECT_FALSE(fs.remove(file));
    EXPECT_EQ(device.read(file), QByteArray(20000, 'n'));
    ASSERT_TRUE(disk.setReadOnly(false));
}

TEST_F(DeviceFsTest, CopyFilesReplacesTargetsAndSkipsWhatCannotBeRead) {
    Fs& fs = device.fs();
    device.write(QStringLiteral("\\From\\a.xml"), "A");
    device.write(QStringLiteral("\\From\\b.xml"), "B");
    device.write(QStringLiteral("\\To\\a.xml"), "old A");
    QList<std::pair<int, int>> calls;
    // The progress callback receives (done, total). The last call is (3, 3) although only two
    // files were copied, because total counts every name and the missing one still advances done.
    const int copied = fs.copyFiles(
        QStringLiteral("\\From"), QStringLiteral("\\To"),
        {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("missing.xml")},
        [&](int done, int total) {
            calls.append({done, total});
        });
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(device.read(QStringLiteral("\\To\\a.xml")), QByteArray("A"));
    EXPECT_EQ(device.read(QStringLiteral("\\To\\b.xml")), QByteArray("B"));
    EXPECT_EQ(FilesIn(fs.hostPath(QStringLiteral("\\To"))),
              (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), std::make_pair(3, 3));
}

TEST_F(DeviceFsTest, StampChangesWithTheFile) {
    Fs& fs = device.fs();
    const QString file = QStringLiteral("\\S\\f.xml");
    // A missing file gives a stamp whose exists is false.
    EXPECT_FALSE(fs.stamp(file).exists);
    device.write(file, "one");
    const DeviceFs::Stamp first = fs.stamp(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first, fs.stamp(file));
    device.write(file, "two");  // same size, new file renamed into place
    // The stamps differ although the size is the same, so a stamp tells apart more than the file
    // size.
    EXPECT_NE(first, fs.stamp(file));
}

TEST_F(DeviceFsTest, StorageCardsAreSymlinkedOrMountedFolders) {
    QTemporaryDir card;
    // A symlinked folder is reported as a storage card, and the plain folder made by makeDir is
    // not.
    ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/SD Card")));
    ASSERT_TRUE(device.fs().makeDir(QStringLiteral("\\Plain Folder")));
    EXPECT_EQ(device.fs().storageCards(), QStringList{QStringLiteral("SD Card")});
}

TEST(CodePage, NeverCutsACharacterToItsLowByte) {
    // The text has six characters, the last a code point outside the 16-bit range.
    const QString text =
        QStringLiteral("A\u00e9\u0100\u0141\u4e00") + QString::fromUcs4(U"\U0001F600", 1);
    // Numbers and dates: what lies outside is no digit.
    EXPECT_EQ(ToDeviceBytes(text), QByteArray("A\xe9?????"));
    // Data files: references the readers decode; plain files refuse.
    EXPECT_EQ(ToDeviceXml(text), QByteArray("A\xe9&#256;&#321;&#19968;&#128512;"));
    EXPECT_EQ(Utf8ToDeviceXml(text.toUtf8()), ToDeviceXml(text));
    // Markup is not escaped: only characters the code page cannot hold become references.
    EXPECT_EQ(Utf8ToDeviceXml("<a>plain</a>"), QByteArray("<a>plain</a>"));
    // ToDevicePlain returns nothing at all when any character cannot be represented. ToDeviceXml
    // does the same for a NUL and for a lone surrogate.
    EXPECT_FALSE(ToDevicePlain(text));
    EXPECT_FALSE(ToDeviceXml(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_FALSE(ToDeviceXml(QString(QChar(0xD800))));
    // The log conversion accepts everything: NUL becomes '?' and Ł becomes a reference.
    EXPECT_EQ(ToDeviceLogBytes(QStringLiteral("a") + QChar(0) + QChar(0x0141)), "a?&#321;");
    QByteArray all;
    // Every byte from 1 to 255 round-trips through FromDeviceBytes with both encoders. Byte 0 is
    // left out because the encoders refuse NUL.
    for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(ToDevicePlain(FromDeviceBytes(all)), all);
    EXPECT_EQ(ToDeviceXml(FromDeviceBytes(all)), all);
}

TEST_F(DeviceFsTest, PathsWithControlCharactersMapToNothing) {
    for (const QString& path :
         {QStringLiteral("\\Linen_XML\\r") + QChar(0) + QStringLiteral("x.xml"),
          QStringLiteral("\\Linen_XML\\a\nb.xml"), QStringLiteral("r") + QChar(0)}) {
        // A NUL or a newline anywhere in the path gives an empty host path, and both writing and
        // appending are refused.
        EXPECT_TRUE(device.fs().hostPath(path).isEmpty());
        EXPECT_FALSE(device.fs().writeAtomically(path, "x"));
        EXPECT_FALSE(device.fs().append(path, "x"));
    }
    // None of the refused paths created a file in the root.
    EXPECT_EQ(QDir(device.root()).entryList(QDir::Files), QStringList());
}

TEST(Numbers, IgnoreTheNumericLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The current numeric locale is saved and restored before the possible skip, so a
    // decimal-comma locale is never left set for later tests.
    const std::string saved = old ? old : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                       std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    EXPECT_DOUBLE_EQ(ParseCDouble("12.7"), 12.7);
    EXPECT_DOUBLE_EQ(ParseCDouble(" 5"), 5.0);
    EXPECT_DOUBLE_EQ(ParseCDouble("abc"), 0.0);
    // Under a decimal-comma locale parsing still stops at the comma, so "3,5" gives 3.0.
    EXPECT_DOUBLE_EQ(ParseCDouble("3,5"), 3.0);
    // 12.75 rounds up to 12.8 and keeps the dot whatever the locale.
    EXPECT_EQ(FormatFixed(12.75, 1), QStringLiteral("12.8"));
    EXPECT_EQ(FormatFixed(0.5, 2), QStringLiteral("0.50"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
}

// The cases show which forms count. Leading whitespace and sign are accepted. Parsing stops at the
// first character that does not fit, so "1e3x" gives 1000 and "2e" gives 2. Underflow gives 0.
// Hex, "inf" and a bare sign give 0.
TEST(Numbers, ParseTheDecimalForms) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"+5", 5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.25", -0.25},
        {"007", 7.0},
        {"1e3x", 1000.0},
        {"2e", 2.0},
        {"1e-400", 0.0},
        {"-", 0.0},
        {"0x10", 0.0},
        {"inf", 0.0},
        {"\t-3.5 ", -3.5},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseCDouble(c.text), c.value) << c.text;
}

TEST(Numbers, FormatLikePrintf) {
    EXPECT_EQ(FormatFixed(2.5, 0), QStringLiteral("2"));  // round half to even, as printf
    EXPECT_EQ(FormatFixed(3.5, 0), QStringLiteral("4"));
    // The sign of negative zero is kept.
    EXPECT_EQ(FormatFixed(-0.0, 0), QStringLiteral("-0"));
    EXPECT_EQ(FormatFixed(1e20, 0), QStringLiteral("100000000000000000000"));
    // "1e400" overflows to infinity, which FormatFixed prints as "inf".
    EXPECT_EQ(FormatFixed(ParseCDouble("1e400"), 0), QStringLiteral("inf"));
    EXPECT_EQ(ParseCInt("3x"), 3);
    // ParseCInt clamps a value beyond int to INT_MAX.
    EXPECT_EQ(ParseCInt("99999999999999"), INT_MAX);
    EXPECT_EQ(ParseCLong("-12"), -12);
}

TEST(DeviceLocaleTest, FormatsWithThePinnedLocale) {
    // The locale is pinned in the constructor, so the output does not depend on the machine's
    // locale settings.
    DeviceLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate d(2026, 3, 4);
    EXPECT_EQ(us.shortDate(d), QStringLiteral("3/4/26"));
    EXPECT_EQ(us.formatDate(d, QStringLiteral("MMM d, yyyy")), QStringLiteral("Mar 4, 2026"));
    EXPECT_TRUE(us.time(QTime(14, 5, 9)).startsWith(QStringLiteral("2:05:09")));
    // The formatted time carries no zone name.
    EXPECT_FALSE(us.time(QTime(14, 5, 9)).contains(QStringLiteral("UTC")));
}

TEST(PlatformServices, InstalledServicesAreTheOnesUsed) {
    TestDevice device;
    // While the TestDevice exists, Platform hands out that device's DeviceFs, clock and module
    // path rather than the host's.
    EXPECT_EQ(&Platform::Fs(), &device.fs());
    EXPECT_EQ(Platform::Now().now().date(), QDate(2026, 3, 4));
    EXPECT_EQ(Platform::ModulePath(), QStringLiteral("\\Program Files\\Mervo\\Mervo.exe"));
}
