/*
 * Exercises CCustomerData against the working folder \Linen_XML and its Backup_XML copy. Select
 * reads one customer file named day_customer_route.xml, LoadProducts reads one CP's file named
 * day_customer_route_dept_cp.xml, and SaveCustomerData writes both back. SetUp places the customer
 * file for day 3, customer 1045, route R7, plus the product files of CP 40 (dept 12) and CP 50
 * (dept 13), and only a backup copy for CP 41. The tests check byte-exact round trips, restores
 * from the backup, how the modified flag drives saving (also from the destructor), and that unset
 * or path-like keys touch no file.
 */
#include "platform/DeviceFs.h"
#include "store/CCustomerData.h"
#include "support/TestDevice.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWork = u"\\Linen_XML\\"_s;
const QString kBackup = u"\\Linen_XML\\Backup_XML\\"_s;
const QString kCustFile = u"3_1045_R7.xml"_s;

}  // namespace

class CustomerDataFileTest : public DeviceTest {
protected:
    void SetUp() override {
        device.makeDirs(u"\\Linen_XML\\Log"_s);
        device.write(kWork + kCustFile, Fixture(u"store/3_1045_R7.xml"_s));
        for (const QString& name : {u"3_1045_R7_12_40.xml"_s, u"3_1045_R7_13_50.xml"_s})
            device.write(kWork + name, Fixture(u"store/"_s + name));
        device.write(kBackup + u"3_1045_R7_12_41.xml"_s,
                     Fixture(u"store/Backup_3_1045_R7_12_41.xml"_s));
    }

    // Selects day 3, customer 1045, route R7 with the fixture's names; reload is passed straight
    // through to Select.
    bool SelectR7(CCustomerData& data, bool* reload = nullptr) {
        return data.Select(u"R7"_s, 1045, 3, 7001, u"Wednesday"_s, u"Route 7"_s, 9001, u"A&B <x>"_s,
                           501, reload);
    }
};

// Select reads only the customer, its departments and its CPs. Products come later through
// LoadProducts, which returns 0 on success.
TEST_F(CustomerDataFileTest, LoadsAndWritesTheFilesByteForByte) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    EXPECT_EQ(data.CustName, u"A&B <x>"_s);
    EXPECT_EQ(data.OccYN, u"Y"_s);
    EXPECT_EQ(data.CountDate, u"20260304"_s);
    EXPECT_EQ(data.ReplType, 2);
    ASSERT_EQ(data.GetDeptCount(), 2);
    const CDept* ward = data.FindDept(12);
    ASSERT_NE(ward, nullptr);
    EXPECT_EQ(ward->DeptName, u"Ward & One"_s);
    EXPECT_EQ(ward->Occ, 85);
    EXPECT_EQ(data.FindDeptByNr(2)->DeptID, 13.0);
    EXPECT_EQ(ward->FindCP(41)->Status, u"0"_s);
    EXPECT_FALSE(data.IsModified());
    EXPECT_TRUE(device.read(u"\\Linen_XML\\Log\\Mervo.log"_s)
                    .contains("Load data for customer  =  1045  day =  3  route =  R7\n"));

    ASSERT_EQ(data.LoadProducts(12, 40), 0);
    const CCP* cp40 = ward->FindCP(40);
    ASSERT_EQ(cp40->GetProductCount(), 2);
    const CProduct* towel = cp40->GetProduct(1);
    EXPECT_EQ(towel->d, u"Towel & cloth"_s);
    EXPECT_EQ(towel->q, u"5"_s);
    EXPECT_EQ(towel->aq, 7.0);
    EXPECT_EQ(towel->cs, 2);
    EXPECT_EQ(cp40->GetProduct(0)->aq, -1.0);
    ASSERT_EQ(data.LoadProducts(13, 50), 0);

    // Writing back what was read reproduces every file exactly.
    device.fs().remove(kWork + kCustFile);
    // The flag is forced on so that the save writes every loaded file, even though nothing
    // changed.
    data.SetModified(true);
    data.SaveCustomerData();
    EXPECT_FALSE(data.IsModified());
    EXPECT_EQ(device.read(kWork + kCustFile), Fixture(u"store/3_1045_R7.xml"_s));
    for (const QString& name : {u"3_1045_R7_12_40.xml"_s, u"3_1045_R7_13_50.xml"_s})
        EXPECT_EQ(device.read(kWork + name), Fixture(u"store/"_s + name)) << name.toStdString();
    // CP 41 was never counted: its products came from the server's copy and
    // its working file is not kept.
    EXPECT_FALSE(device.exists(kWork + u"3_1045_R7_12_41.xml"_s));
    EXPECT_TRUE(device.exists(kBackup + u"3_1045_R7_12_41.xml"_s));
}

// CP 41 has only a server copy in Backup_XML. Loading it creates a working copy and sets the
// modified flag. Every product starts uncounted (empty q, x N, aq -1), with the server's quantity
// in dq and sequences numbered from 1.
TEST_F(CustomerDataFileTest, ProductsFromTheBackupStartUncounted) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    ASSERT_EQ(data.LoadProducts(12, 41), 0);
    EXPECT_TRUE(data.IsModified());
    EXPECT_TRUE(device.exists(kWork + u"3_1045_R7_12_41.xml"_s));
    const CCP* cp = data.FindDept(12)->FindCP(41);
    ASSERT_EQ(cp->GetProductCount(), 2);
    const double serverQuantities[] = {25, 8};
    for (int k = 0; k < 2; ++k) {
        const CProduct* p = cp->GetProduct(k);
        EXPECT_EQ(p->q, QString());
        EXPECT_EQ(p->x, u"N"_s);
        EXPECT_EQ(p->aq, -1.0);
        EXPECT_EQ(p->dq, serverQuantities[k]);
        EXPECT_EQ(p->cs, k + 1);
    }
    EXPECT_EQ(cp->GetProduct(1)->o, u"Y"_s);
    // Already in memory with details: nothing is read again.
    device.fs().remove(kWork + u"3_1045_R7_12_41.xml"_s);
    EXPECT_EQ(data.LoadProducts(12, 41), 0);
    EXPECT_EQ(cp->GetProductCount(), 2);

    // Products without any details are not read a second time either.
    device.write(kWork + u"3_1045_R7_13_50.xml"_s,
                 "<Prds><Prd><i>1</i><q>2</q></Prd><Prd><i>2</i></Prd></Prds>");
    // Both passes see two products, so the second LoadProducts does not append the file's products
    // again.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(data.LoadProducts(13, 50), 0);
        EXPECT_EQ(data.FindDept(13)->FindCP(50)->GetProductCount(), 2);
    }

    // An unknown CP in a known department and an unknown department both return -1.
    EXPECT_EQ(data.LoadProducts(12, 99), -1);
    EXPECT_EQ(data.LoadProducts(99, 40), -1);
}

TEST_F(CustomerDataFileTest, AServerCopyInTheWorkingFolderIsReadAsTheServersCopy) {
    // What the start screen's restore of the data folder leaves behind.
    device.write(kWork + u"3_1045_R7_12_41.xml"_s, Fixture(u"store/Backup_3_1045_R7_12_41.xml"_s));
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    ASSERT_EQ(data.LoadProducts(12, 41), 0);
    EXPECT_TRUE(data.IsModified());
    const CCP* cp = data.FindDept(12)->FindCP(41);
    ASSERT_EQ(cp->GetProductCount(), 2);
    EXPECT_EQ(cp->GetProduct(0)->dq, 25.0);
    EXPECT_EQ(cp->GetProduct(0)->aq, -1.0);
    EXPECT_EQ(cp->GetProduct(1)->x, u"N"_s);
    // The working file is rewritten in the working form.
    EXPECT_TRUE(device.read(kWork + u"3_1045_R7_12_41.xml"_s).startsWith("<Prds>\r\n\t<Prd>"));
}

// The first block sets a quantity on CP 41's second product, moves that product to the top, and
// lets the destructor save. The second load must show the CP as started (Status 1), with product
// 302 first, its 6, server quantity 8, sequence 1, and no pending sequence flags.
TEST_F(CustomerDataFileTest, CountsSurviveASaveAndMovesPersistAsOrder) {
    {
        CCustomerData data;
        ASSERT_TRUE(SelectR7(data));
        ASSERT_EQ(data.LoadProducts(12, 41), 0);
        CCP* cp = data.FindDept(12)->FindCP(41);
        cp->SetQuantityText(1, u"6"_s);
        cp->MoveProductToTop(1);
        data.SetModified(true);
    }  // destroying the data saves it
    CCustomerData again;
    ASSERT_TRUE(SelectR7(again));
    const CCP* cp = again.FindDept(12)->FindCP(41);
    EXPECT_EQ(cp->Status, u"1"_s);
    ASSERT_EQ(again.LoadProducts(12, 41), 0);
    EXPECT_EQ(cp->GetProduct(0)->i, 302.0);
    EXPECT_EQ(cp->GetProduct(0)->q, u"6"_s);
    EXPECT_EQ(cp->GetProduct(0)->dq, 8.0);
    EXPECT_EQ(cp->GetProduct(0)->cs, 1);
    EXPECT_FALSE(cp->AnySequenceChanged());
}

// Selecting the same key again keeps edits made in memory. Passing reload = true rereads the file,
// and Select clears the flag it was given.
TEST_F(CustomerDataFileTest, SelectKeepsTheDataUnlessAReloadIsRequested) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    data.FindDept(12)->DeptName = u"in memory"_s;
    EXPECT_TRUE(SelectR7(data));
    EXPECT_EQ(data.FindDept(12)->DeptName, u"in memory"_s);
    bool reload = true;
    EXPECT_TRUE(SelectR7(data, &reload));
    EXPECT_FALSE(reload);
    EXPECT_EQ(data.FindDept(12)->DeptName, u"Ward & One"_s);
}

// Each case has a day of 0, a customer number of 0, -1 or NaN, or a route code that is empty,
// climbs folders, or holds a separator, colon, wildcard or newline. A bait file x_1045_3.xml sits
// at the root, where such a name could land.
TEST_F(CustomerDataFileTest, UnsetOrUnsafeKeysTouchNoFile) {
    struct Case {
        QString routeCode;
        double custNr;
        int dayNr;
    } cases[] = {
        {u"R7"_s, 1045, 0},  {u"R7"_s, 0, 3},      {u"R7"_s, -1, 3},
        {u""_s, 1045, 3},    {u".."_s, 1045, 3},   {u"..\\..\\x"_s, 1045, 3},
        {u"R/7"_s, 1045, 3}, {u"R:7"_s, 1045, 3},  {u"R*"_s, 1045, 3},
        {u"R?"_s, 1045, 3},  {u"R\n7"_s, 1045, 3}, {u"R7"_s, std::nan(""), 3},
    };
    for (const Case& c : cases) {
        CCustomerData data;
        device.write(u"\\x_1045_3.xml"_s, "<Cust/>");
        EXPECT_FALSE(
            data.Select(c.routeCode, c.custNr, c.dayNr, 1, u"d"_s, u"r"_s, 1, u"c"_s, 1, nullptr))
            << c.routeCode.toStdString();
        EXPECT_EQ(data.LoadProducts(12, 40), -1);
        data.SetModified(true);
        data.SaveCustomerData();  // refused names write nothing
    }
    // Afterwards the root holds exactly these three entries, the working folder still holds only
    // the three xml files from SetUp, and the log records the refusal.
    QStringList everything = device.fs().find(u"\\*"_s, DeviceFs::Entries::All);
    EXPECT_EQ(everything, (QStringList{u"Linen_XML"_s, u"Program Files"_s, u"x_1045_3.xml"_s}));
    EXPECT_EQ(device.fs().find(kWork + u"*.xml"_s).size(), 3);
    EXPECT_TRUE(device.read(u"\\Linen_XML\\Log\\Mervo.log"_s).contains("refused"));
}

// With the customer file only in Backup_XML, Select copies it back unchanged. Once both copies are
// gone, LoadCustomerData returns -1 and keeps the departments.
TEST_F(CustomerDataFileTest, RestoresTheCustomerFileFromTheBackup) {
    device.fs().move(kWork + kCustFile, kBackup + kCustFile);
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    EXPECT_EQ(device.read(kWork + kCustFile), Fixture(u"store/3_1045_R7.xml"_s));
    EXPECT_EQ(data.GetDeptCount(), 2);
    device.fs().remove(kWork + kCustFile);
    device.fs().remove(kBackup + kCustFile);
    EXPECT_EQ(data.LoadCustomerData(), -1);
    EXPECT_EQ(data.GetDeptCount(), 2);  // a failed load keeps what is in memory
}

// A 307-character name is written escaped but read back cut to its first 255 characters. A
// department name that already contains the text &amp; and quotes comes back exactly as set.
TEST_F(CustomerDataFileTest, EscapesLongAndBrokenTexts) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    data.CustName = u"A&B <x>"_s + QString(300, u'n');
    data.FindDept(13)->DeptName = u"&amp; \"q\" 'a'"_s;
    data.SetModified(true);
    data.SaveCustomerData();
    EXPECT_TRUE(device.read(kWork + kCustFile).contains("<CustName>A&amp;B &lt;x&gt;nnn"));

    CCustomerData again;
    ASSERT_TRUE(SelectR7(again));
    EXPECT_EQ(again.CustName, (u"A&B <x>"_s + QString(300, u'n')).left(255));
    EXPECT_EQ(again.FindDept(13)->DeptName, u"&amp; \"q\" 'a'"_s);

    // A damaged file loads nothing, and nothing is written over it.
    const QByteArray damaged = Fixture(u"store/3_1045_R7.xml"_s).left(300);
    device.write(kWork + kCustFile, damaged);
    // Unlike a missing file, a damaged one clears the departments. The save then refuses to write,
    // so the damaged bytes stay as they were.
    EXPECT_EQ(again.LoadCustomerData(), -1);
    EXPECT_EQ(again.GetDeptCount(), 0);
    again.SetModified(true);
    EXPECT_FALSE(again.SaveCustomerData());
    EXPECT_EQ(device.read(kWork + kCustFile), damaged);
}

TEST_F(CustomerDataFileTest, AFailedWriteKeepsTheChangesPending) {
    CCustomerData data;
    ASSERT_TRUE(SelectR7(data));
    // A folder in the file's place makes the write fail.
    device.fs().remove(kWork + kCustFile);
    device.fs().makeDir(kWork + kCustFile);
    data.SetModified(true);
    data.SaveCustomerData();
    // The failed write leaves IsModified set, so a later save still has the changes to write.
    EXPECT_TRUE(data.IsModified());
}

// R7 has a pending count when R9 is selected. Select saves R7 first, then fails on the missing R9
// file and leaves the object empty and unmodified. As a result, neither SaveProducts nor the
// destructor creates any R9 file.
TEST_F(CustomerDataFileTest, SwitchingSelectionSavesPendingCountsAndNeverMixesCustomers) {
    {
        CCustomerData data;
        ASSERT_TRUE(SelectR7(data));
        ASSERT_EQ(data.LoadProducts(12, 41), 0);
        data.FindDept(12)->FindCP(41)->SetQuantityText(0, u"9"_s);
        data.SetModified(true);
        // Route R9 has no file: the switch fails, after R7's counts reached their files.
        EXPECT_FALSE(data.Select(u"R9"_s, 1045, 3, 7001, u"Wednesday"_s, u"Route 9"_s, 9009,
                                 u"A&B <x>"_s, 501, nullptr));
        EXPECT_TRUE(device.read(kWork + u"3_1045_R7_12_41.xml"_s).contains("<q>9</q>"));
        EXPECT_EQ(data.GetDeptCount(), 0);
        EXPECT_FALSE(data.IsModified());
        EXPECT_FALSE(data.SaveProducts(12, 41));
    }
    EXPECT_FALSE(device.exists(kWork + u"3_1045_R9.xml"_s));
    EXPECT_FALSE(device.exists(kWork + u"3_1045_R9_12_41.xml"_s));
}
