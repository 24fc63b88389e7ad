#include "platform/DeviceFs.h"
#include "store/CCustomerData.h"
#include "support/SmallDisk.h"
#include "support/TestDevice.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWork = u"\\Linen_XML\\"_s;
const QString kBackup = u"\\Linen_XML\\Backup_XML\\"_s;
const QString kCustFile = u"3_1045_R7.xml"_s;
const QString kCp40 = u"3_1045_R7_12_40.xml"_s;
const QString kCp41 = u"3_1045_R7_12_41.xml"_s;
const QString kCp50 = u"3_1045_R7_13_50.xml"_s;

// How the medium fails during a save.
enum class Medium { InjectedFull, InjectedNearlyFull, InjectedReadOnly, RealFull, RealReadOnly };

}  // namespace

// A route with counts on file: CP 40 and CP 50 counted, CP 41 only in the backup folder.
class SaveFailureTest : public DeviceTest {
protected:
    void PutFiles() {
        device.makeDirs(u"\\Linen_XML\\Log"_s);
        device.makeDirs(u"\\Linen_XML\\Backup_XML"_s);
        device.write(kWork + kCustFile, Fixture(u"store/3_1045_R7.xml"_s));
        for (const QString& name : {kCp40, kCp50})
            device.write(kWork + name, Fixture(u"store/"_s + name));
        for (const QString& name : {kCp40, kCp41})
            device.write(kBackup + name, Fixture(u"store/Backup_3_1045_R7_12_41.xml"_s));
    }
    void SetUp() override { PutFiles(); }

    bool SelectR7(CCustomerData& data) {
        data.SetNotifier([this](const CCustomerData::Notice& n) { notices.append(n); });
        return data.Select(u"R7"_s, 1045, 3, 7001, u"Wednesday"_s, u"Route 7"_s, 9001, u"A&B <x>"_s,
                           501, nullptr);
    }
    // Counts CP 41 (uncounted so far) and changes a count of CP 40.
    void Count(CCustomerData& data) {
        ASSERT_EQ(data.LoadProducts(12, 40), 0);
        ASSERT_EQ(data.LoadProducts(12, 41), 0);
        data.FindDept(12)->FindCP(41)->SetQuantityText(0, u"9"_s);
        data.FindDept(12)->FindCP(40)->SetQuantityText(1, u"6"_s);
        data.SetModified(true);
    }
    QStringList HostFiles(const QString& deviceFolder) {
        return QDir(device.fs().hostPath(deviceFolder)).entryList(QDir::Files, QDir::Name);
    }
    int CountOf(CCustomerData::Notice::Kind kind) const {
        int n = 0;
        for (const auto& notice : notices) n += notice.kind == kind;
        return n;
    }

    QList<CCustomerData::Notice> notices;
};

TEST_F(SaveFailureTest, CountsStayPendingUntilTheMediumTakesThemAndOldFilesStayWhole) {
    for (Medium medium : {Medium::InjectedFull, Medium::InjectedNearlyFull,
                          Medium::InjectedReadOnly, Medium::RealFull, Medium::RealReadOnly}) {
        SCOPED_TRACE(static_cast<int>(medium));
        const bool real = medium == Medium::RealFull || medium == Medium::RealReadOnly;
        std::unique_ptr<SmallDisk> disk;
        TestDevice own;  // each medium on a device of its own
        if (real) {
            disk = std::make_unique<SmallDisk>(256);
            if (!disk->mounted())
                continue;  // needs root and mount; the injected media cover the same path
            own.useRoot(disk->path());
        }
        TestDevice& dev = own;
        // Files of this device, written the same way as SetUp does.
        dev.makeDirs(u"\\Linen_XML\\Log"_s);
        dev.makeDirs(u"\\Linen_XML\\Backup_XML"_s);
        dev.write(kWork + kCustFile, Fixture(u"store/3_1045_R7.xml"_s));
        for (const QString& name : {kCp40, kCp50})
            dev.write(kWork + name, Fixture(u"store/"_s + name));
        dev.write(kBackup + kCp41, Fixture(u"store/Backup_3_1045_R7_12_41.xml"_s));
        notices.clear();

        CCustomerData data;
        ASSERT_TRUE(SelectR7(data));
        Count(data);
        const QStringList before =
            QDir(dev.fs().hostPath(kWork)).entryList(QDir::Files, QDir::Name);

        switch (medium) {
            case Medium::InjectedFull:
                dev.fs().setFaults({0, false});
                break;
            case Medium::InjectedNearlyFull:
                dev.fs().setFaults({300, false});
                break;
            case Medium::InjectedReadOnly:
                dev.fs().setFaults({-1, true});
                break;
            case Medium::RealFull:
                disk->fill();
                break;
            case Medium::RealReadOnly:
                ASSERT_TRUE(disk->setReadOnly(true));
                break;
        }
        EXPECT_FALSE(data.SaveCustomerData());
        EXPECT_TRUE(data.IsModified());
        // The old files are whole, and no temporary file is left beside them.
        EXPECT_EQ(dev.read(kWork + kCp40), Fixture(u"store/"_s + kCp40));
        EXPECT_EQ(dev.read(kWork + kCustFile), Fixture(u"store/3_1045_R7.xml"_s));
        EXPECT_FALSE(dev.read(kWork + kCp41).contains("<q>9</q>"));
        EXPECT_EQ(QDir(dev.fs().hostPath(kWork)).entryList(QDir::Files, QDir::Name), before);
        ASSERT_EQ(CountOf(CCustomerData::Notice::SaveFailed), 1);
        EXPECT_TRUE(notices.last().files.contains(kCp41));

        // Still no space: the next save tries again and fails the same way.
        EXPECT_FALSE(data.SaveCustomerData());
        EXPECT_EQ(CountOf(CCustomerData::Notice::SaveFailed), 2);

        // The space comes back: the counts reach their files.
        switch (medium) {
            case Medium::RealFull:
                disk->freeSpace();
                break;
            case Medium::RealReadOnly:
                ASSERT_TRUE(disk->setReadOnly(false));
                break;
            default:
                dev.fs().setFaults({});
                break;
        }
        EXPECT_TRUE(data.SaveCustomerData());
        EXPECT_FALSE(data.IsModified());
        EXPECT_EQ(CountOf(CCustomerData::Notice::SaveRecovered), 1);
        EXPECT_TRUE(dev.read(kWork + kCp41).contains("<q>9</q>"));
        EXPECT_TRUE(dev.read(kWork + kCp40).contains("<q>6</q>"));
        EXPECT_TRUE(
            dev.read(kWork + kCustFile).contains("<CPID>41</CPID>\r\n\t\t\t\t\t<CPNr>2</CPNr>"));
        // The failures were logged.
        EXPECT_TRUE(dev.read(u"\\Linen_XML\\Log\\Mervo.log"_s).contains("Pending counts saved"));
    }
}

TEST_F(SaveFailureTest, ASelectionWhoseCountsCannotBeSavedIsNotLeft) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    Count(data);
    device.fs().setFaults({-1, true});
    EXPECT_FALSE(data.Select(u"R9"_s, 1045, 3, 7001, u"Wednesday"_s, u"Route 9"_s, 9009,
                             u"A&B <x>"_s, 501, nullptr));
    EXPECT_EQ(data.RouteCode, u"R7"_s);
    EXPECT_EQ(data.FindDept(12)->FindCP(41)->GetQuantityText(0), u"9"_s);
    device.fs().setFaults({});
    EXPECT_TRUE(data.SaveCustomerData());
    EXPECT_TRUE(device.read(kWork + kCp41).contains("<q>9</q>"));
}

TEST_F(SaveFailureTest, ASaveWritesOnlyTheFilesWhoseContentChanges) {
    // A server copy restored into the working folder, as the start screen leaves it.
    device.write(kWork + kCp41, Fixture(u"store/Backup_3_1045_R7_12_41.xml"_s));
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    const DeviceFs::Stamp cp50 = device.fs().stamp(kWork + kCp50);
    ASSERT_EQ(data.LoadProducts(12, 40), 0);
    data.FindDept(12)->FindCP(40)->SetQuantityText(1, u"6"_s);
    data.SetModified(true);
    ASSERT_TRUE(data.SaveCustomerData());
    // The counted CP is written, the server copy without counts goes (as a
    // full save leaves it), the CP nobody opened keeps its file untouched.
    EXPECT_TRUE(device.read(kWork + kCp40).contains("<q>6</q>"));
    EXPECT_FALSE(device.exists(kWork + kCp41));
    EXPECT_EQ(device.fs().stamp(kWork + kCp50), cp50);
    EXPECT_EQ(device.read(kWork + kCp50), Fixture(u"store/"_s + kCp50));

    // Nothing changed since: the next save touches no file at all.
    const DeviceFs::Stamp cp40 = device.fs().stamp(kWork + kCp40);
    const DeviceFs::Stamp cust = device.fs().stamp(kWork + kCustFile);
    data.SetModified(true);
    ASSERT_TRUE(data.SaveCustomerData());
    EXPECT_EQ(device.fs().stamp(kWork + kCp40), cp40);
    EXPECT_EQ(device.fs().stamp(kWork + kCustFile), cust);
    EXPECT_EQ(device.fs().stamp(kWork + kCp50), cp50);
}

TEST_F(SaveFailureTest, ADamagedCountedFileSurvivesOpeningItsCP) {
    const QByteArray whole = Fixture(u"store/"_s + kCp40);
    const QByteArray damaged = whole.left(whole.size() - 1);  // lost its last byte
    device.write(kWork + kCp40, damaged);
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    ASSERT_EQ(data.LoadProducts(12, 40), 0);
    // Set aside under a name that says so, and the CP starts from the laundry's copy.
    EXPECT_EQ(device.read(kWork + kCp40 + u".damaged"_s), damaged);
    ASSERT_EQ(CountOf(CCustomerData::Notice::DamagedFile), 1);
    EXPECT_EQ(notices.last().cpName, u"Linen room"_s);
    EXPECT_EQ(notices.last().keptAs, kCp40 + u".damaged"_s);
    EXPECT_TRUE(notices.last().fromBackup);
    const CCP* cp = data.FindDept(12)->FindCP(40);
    ASSERT_GT(cp->GetProductCount(), 0);
    EXPECT_TRUE(cp->GetQuantityText(0).isEmpty());

    data.FindDept(12)->FindCP(40)->SetQuantityText(0, u"3"_s);
    data.SetModified(true);
    ASSERT_TRUE(data.SaveCustomerData());
    EXPECT_TRUE(device.read(kWork + kCp40).contains("<q>3</q>"));
    EXPECT_EQ(device.read(kWork + kCp40 + u".damaged"_s), damaged);
    // The set-aside file is no data file: nothing that looks for "*.xml" finds it.
    EXPECT_TRUE(device.fs().find(kWork + u"*.xml"_s).filter(u"damaged"_s).isEmpty());
}

TEST_F(SaveFailureTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const QByteArray damaged = Fixture(u"store/"_s + kCp40).left(100);
    device.write(kWork + kCp40, damaged);
    device.write(kWork + kCp50, QByteArray());  // cut to nothing
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    // A save that never opened the CP leaves the damaged files alone.
    data.SetModified(true);
    EXPECT_TRUE(data.SaveCustomerData());
    EXPECT_EQ(device.read(kWork + kCp40), damaged);
    EXPECT_TRUE(device.exists(kWork + kCp50));

    device.fs().setFaults({-1, true});
    ASSERT_EQ(data.LoadProducts(12, 40), 0);
    EXPECT_TRUE(notices.last().keptAs.isEmpty());
    device.fs().setFaults({});
    // Counted from the laundry's copy, but the file stays: the save reports it.
    data.FindDept(12)->FindCP(40)->SetQuantityText(0, u"3"_s);
    data.SetModified(true);
    EXPECT_FALSE(data.SaveCustomerData());
    EXPECT_EQ(device.read(kWork + kCp40), damaged);
    EXPECT_TRUE(notices.last().files.contains(kCp40));
}

TEST_F(SaveFailureTest, ADamagedCustomerFileIsReportedAndKept) {
    const QByteArray damaged = Fixture(u"store/3_1045_R7.xml"_s).left(300);
    device.write(kWork + kCustFile, damaged);
    CCustomerData data;
    EXPECT_FALSE(SelectR7(data));
    ASSERT_EQ(CountOf(CCustomerData::Notice::DamagedFile), 1);
    EXPECT_EQ(notices.last().files, QStringList{kCustFile});
    EXPECT_FALSE(notices.last().productsFile);
    data.SetModified(true);
    data.SaveCustomerData();
    EXPECT_EQ(device.read(kWork + kCustFile), damaged);
    EXPECT_TRUE(
        device.read(u"\\Linen_XML\\Log\\Mervo.log"_s).contains("Damaged customer data file"));
}
