#include "config/StorageMove.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

// Every file of a folder (device path) with its bytes.
Files FilesIn(DeviceFs& fs, const QString& folder) {
    Files files;
    for (const QString& name : fs.find(folder + QStringLiteral("*.*"))) {
        QByteArray bytes;
        fs.readAll(folder + name, &bytes);
        files[name] = bytes;
    }
    return files;
}

}  // namespace

// Main memory holds a data set; "SD Card" is a card (a link to another
// folder, as removable media appear) holding an older one.
class StorageMoveTest : public DeviceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/SD Card")));
        device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"), "<Catalog>main</Catalog>");
        device.write(QStringLiteral("\\Linen_XML\\3_7_R1.xml"), "counts");
        device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Catalog.xml"), "backup");
        device.write(QStringLiteral("\\Linen_XML\\Log\\Mervo.log"), "log\n");
        device.write(QStringLiteral("SD Card\\Linen_XML\\Old.xml"), "stale");
        device.write(QStringLiteral("SD Card\\Linen_XML\\Backup_XML\\Old.xml"), "stale");
        mainData = FilesIn(device.fs(), kMainData);
        mainBackup = FilesIn(device.fs(), kMainBackup);
    }

    const QString kMainData = QStringLiteral("\\Linen_XML\\");
    const QString kMainBackup = QStringLiteral("\\Linen_XML\\Backup_XML\\");
    const QString kCardData = QStringLiteral("SD Card\\Linen_XML\\");
    const QString kCardBackup = QStringLiteral("SD Card\\Linen_XML\\Backup_XML\\");
    QTemporaryDir card;
    Files mainData, mainBackup;
};

TEST_F(StorageMoveTest, MovesDataAndBackupsOntoTheEmptiedCardAndLeavesTheLog) {
    const StorageMoveResult result = MoveDataStorage(QString(), QStringLiteral("SD Card"));
    EXPECT_EQ(result.outcome, StorageMoveResult::Moved);
    EXPECT_TRUE(result.notCopied.isEmpty());
    EXPECT_TRUE(result.notRemoved.isEmpty());

    EXPECT_EQ(FilesIn(device.fs(), kCardData), mainData);  // the stale file is gone
    EXPECT_EQ(FilesIn(device.fs(), kCardBackup), mainBackup);
    EXPECT_TRUE(FilesIn(device.fs(), kMainData).empty());
    EXPECT_TRUE(FilesIn(device.fs(), kMainBackup).empty());
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\Log\\Mervo.log")).left(4), "log\n");

    // And back again.
    EXPECT_EQ(MoveDataStorage(QStringLiteral("SD Card"), QString()).outcome,
              StorageMoveResult::Moved);
    EXPECT_EQ(FilesIn(device.fs(), kMainData), mainData);
    EXPECT_EQ(FilesIn(device.fs(), kMainBackup), mainBackup);
    EXPECT_TRUE(FilesIn(device.fs(), kCardData).empty());
}

TEST_F(StorageMoveTest, AFileThatCannotBeCopiedMovesNothing) {
    // Something on the card that a file cannot replace (as a full card or a
    // protected file would refuse it).
    ASSERT_TRUE(QDir().mkpath(card.path() + QStringLiteral("/Linen_XML/Backup_XML/Catalog.xml")));

    const StorageMoveResult result = MoveDataStorage(QString(), QStringLiteral("SD Card"));
    EXPECT_EQ(result.outcome, StorageMoveResult::NotMoved);
    EXPECT_EQ(result.notCopied, QStringList{QStringLiteral("Linen_XML\\Backup_XML\\Catalog.xml")});
    EXPECT_EQ(FilesIn(device.fs(), kMainData), mainData);
    EXPECT_EQ(FilesIn(device.fs(), kMainBackup), mainBackup);
    // No half data set is left on the card.
    EXPECT_TRUE(FilesIn(device.fs(), kCardData).empty());
}

TEST_F(StorageMoveTest, AnUnreadableFileMovesNothing) {
    // A file whose contents cannot be read (a dangling link stands in for a
    // damaged entry or a card taken out part-way).
    ASSERT_TRUE(QFile::link(device.root() + QStringLiteral("/missing"),
                            device.root() + QStringLiteral("/Linen_XML/2_7_R1.xml")));
    const StorageMoveResult result = MoveDataStorage(QString(), QStringLiteral("SD Card"));
    EXPECT_EQ(result.outcome, StorageMoveResult::NotMoved);
    EXPECT_EQ(result.notCopied, QStringList{QStringLiteral("Linen_XML\\2_7_R1.xml")});
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\3_7_R1.xml")), "counts");
    EXPECT_EQ(FilesIn(device.fs(), kMainBackup), mainBackup);
}

TEST_F(StorageMoveTest, ACardWithoutDataOrTheSameFolderTouchesNothing) {
    // The card in use was taken out: nothing to move, main memory kept.
    EXPECT_EQ(MoveDataStorage(QStringLiteral("Gone"), QString()).outcome,
              StorageMoveResult::NothingToMove);
    EXPECT_EQ(FilesIn(device.fs(), kMainData), mainData);

    // One card under two names: moving onto itself must not delete it.
    ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/Card2")));
    const Files onCard = FilesIn(device.fs(), kCardData);
    EXPECT_EQ(MoveDataStorage(QStringLiteral("SD Card"), QStringLiteral("Card2")).outcome,
              StorageMoveResult::Moved);
    EXPECT_EQ(FilesIn(device.fs(), kCardData), onCard);
}

TEST_F(StorageMoveTest, ACardWhoseFoldersCannotBeMadeMovesNothing) {
    // A plain file where the card's folder would be.
    device.write(QStringLiteral("Card3"), "not a folder");
    const StorageMoveResult result = MoveDataStorage(QString(), QStringLiteral("Card3"));
    EXPECT_EQ(result.outcome, StorageMoveResult::NotMoved);
    EXPECT_TRUE(result.folderFailed);
    EXPECT_EQ(FilesIn(device.fs(), kMainData), mainData);
}

TEST_F(StorageMoveTest, ACardThatFillsUpPartWayOrIsReadOnlyMovesNothing) {
    for (const DeviceFs::Faults faults :
         {DeviceFs::Faults{10, false}, DeviceFs::Faults{-1, true}}) {
        SCOPED_TRACE(faults.readOnly ? "read-only" : "full");
        device.fs().setFaults(faults);
        const StorageMoveResult result = MoveDataStorage(QString(), QStringLiteral("SD Card"));
        device.fs().setFaults({});
        EXPECT_EQ(result.outcome, StorageMoveResult::NotMoved);
        EXPECT_EQ(FilesIn(device.fs(), kMainData), mainData);
        EXPECT_EQ(FilesIn(device.fs(), kMainBackup), mainBackup);
    }
}
