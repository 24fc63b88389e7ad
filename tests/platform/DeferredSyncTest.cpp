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
