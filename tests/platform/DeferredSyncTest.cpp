#include "support/TestDevice.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// A batch written without per-file syncs: the files are whole at once, one
// sync carries them, and a full medium still refuses a file whole.
TEST_F(DeviceTest, DeferredWritesAreWholeAndSyncedTogether) {
    DeviceFs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(u"\\Batch"_s));
    ASSERT_TRUE(fs.writeAtomically(u"\\Batch\\a.xml"_s, "first", DeviceFs::Sync::Deferred));
    ASSERT_TRUE(fs.writeAtomically(u"\\Batch\\b.xml"_s, "second", DeviceFs::Sync::Deferred));
    EXPECT_TRUE(fs.syncFiles(u"\\Batch"_s));
    EXPECT_EQ(device.read(u"\\Batch\\a.xml"_s), "first");
    EXPECT_EQ(device.read(u"\\Batch\\b.xml"_s), "second");
    EXPECT_FALSE(fs.syncFiles(u"\\Missing"_s));

    fs.setFaults({3, false});
    EXPECT_FALSE(fs.writeAtomically(u"\\Batch\\a.xml"_s, "replaced", DeviceFs::Sync::Deferred));
    EXPECT_EQ(device.read(u"\\Batch\\a.xml"_s), "first");
    EXPECT_EQ(fs.find(u"\\Batch\\*.*"_s), QStringList({u"a.xml"_s, u"b.xml"_s}));
}

// A staging folder is written in place and then moved file by file over the
// live copies: a staged file is exact (also over a longer one), a refused
// write leaves no half file behind, and a move replaces its target whole.
TEST_F(DeviceTest, StagedFilesAreWrittenInPlaceAndMovedOverTheLiveOnes) {
    DeviceFs& fs = device.fs();
    ASSERT_TRUE(fs.makeDir(u"\\Live"_s));
    ASSERT_TRUE(fs.makeDir(u"\\Live\\Incoming"_s));
    ASSERT_TRUE(fs.writeAtomically(u"\\Live\\a.xml"_s, "old and longer"));
    ASSERT_TRUE(fs.writeStaged(u"\\Live\\Incoming\\a.xml"_s, "a, much longer at first"));
    ASSERT_TRUE(fs.writeStaged(u"\\Live\\Incoming\\a.xml"_s, "new a"));
    ASSERT_TRUE(fs.writeStaged(u"\\Live\\Incoming\\b.xml"_s, "new b"));
    EXPECT_EQ(device.read(u"\\Live\\Incoming\\a.xml"_s), "new a");

    const DeviceFs::Faults refused[] = {{3, false}, {-1, true}};  // full, read-only
    for (const DeviceFs::Faults& faults : refused) {
        fs.setFaults(faults);
        EXPECT_FALSE(fs.writeStaged(u"\\Live\\Incoming\\c.xml"_s, "does not fit"));
        fs.setFaults({});
        EXPECT_FALSE(fs.exists(u"\\Live\\Incoming\\c.xml"_s));
    }
    EXPECT_FALSE(fs.writeStaged(u"\\..\\outside.xml"_s, "x"));

    ASSERT_TRUE(fs.makeDir(u"\\Live\\Incoming\\Sub"_s));
    const QStringList failed = fs.moveFiles(
        u"\\Live\\Incoming\\"_s, u"\\Live"_s,
        {u"a.xml"_s, u"b.xml"_s, u"missing.xml"_s, u"Sub"_s, u"..\\a.xml"_s});
    EXPECT_EQ(failed, QStringList({u"missing.xml"_s, u"Sub"_s, u"..\\a.xml"_s}));
    EXPECT_EQ(device.read(u"\\Live\\a.xml"_s), "new a");
    EXPECT_EQ(device.read(u"\\Live\\b.xml"_s), "new b");
    EXPECT_EQ(fs.find(u"\\Live\\Incoming\\*.*"_s), QStringList());
    EXPECT_TRUE(fs.isDir(u"\\Live\\Incoming\\Sub"_s));

    fs.setFaults({-1, true});
    EXPECT_EQ(fs.moveFiles(u"\\Live"_s, u"\\Live\\Incoming"_s, {u"a.xml"_s}),
              QStringList({u"a.xml"_s}));
    fs.setFaults({});
    EXPECT_EQ(device.read(u"\\Live\\a.xml"_s), "new a");
}
