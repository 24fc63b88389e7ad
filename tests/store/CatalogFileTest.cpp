/*
 * Exercises CCatalog against files on the test device: loading the working catalog, falling back
 * to and restoring from the backup copy, writing the catalog back byte for byte, and the result
 * code that sums up the file's replenishment types. Each test first writes XML to the device, then
 * loads it into a fresh or reused CCatalog and checks counts, fields and the files left behind.
 * LoadCatalog's result tells a loaded file (a type such as 0, 1 or 3) from a missing file (-1) and
 * from an unreadable or route-less one (-2).
 */
#include "store/CCatalog.h"
#include "support/TestDevice.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Both paths start at the root because no storage prefix is set; HonoursTheStoragePrefix shows a
// prefix placed in front of them.
const QString kWorking = u"\\Linen_XML\\Catalog.xml"_s;
const QString kBackup = u"\\Linen_XML\\Backup_XML\\Catalog.xml"_s;

// A catalog file with one customer per entry; each customer gets one day
// holding one route per replenishment type given.
QByteArray CatalogWith(const QList<QList<int>>& customers) {
    QByteArray xml = "<Catalog><Custs>";
    int id = 1;
    // CustNr and CustID both take the 1-based position, so generated customers never clash on
    // either key. A repeated type such as {0, 0} gives two routes in one day with the same code
    // R0.
    for (const QList<int>& types : customers) {
        xml += "<Cust><CustNr>" + QByteArray::number(id) + "</CustNr><CustID>" +
               QByteArray::number(id) + "</CustID><Days><Day><DayNr>1</DayNr><Routes>";
        for (int t : types)
            xml += "<Route><RouteCode>R" + QByteArray::number(t) + "</RouteCode><ReplType>" +
                   QByteArray::number(t) + "</ReplType></Route>";
        xml += "</Routes></Day></Days></Cust>";
        ++id;
    }
    return xml + "</Custs></Catalog>";
}

}  // namespace

class CatalogFileTest : public DeviceTest {};

// The fixture holds escaped text (& and < in a name) and two customers, the first with two days.
// Saving under a different name must reproduce the fixture exactly. The wait cursor must be shown
// at least once and left at depth 0.
TEST_F(CatalogFileTest, LoadsAndWritesTheFileByteForByte) {
    const QByteArray expected = Fixture(u"store/Catalog.xml"_s);
    device.write(kWorking, expected);
    CCatalog catalog;
    EXPECT_EQ(catalog.LoadCatalog(), 1);

    ASSERT_EQ(catalog.GetCount(), 2);
    const CCustomer* first = catalog.GetAt(0);
    EXPECT_EQ(first->CustNr, 1045.0);
    EXPECT_EQ(first->CustID, 501.0);
    EXPECT_EQ(first->CustName, u"A&B <x> \u00e9t\u00e9"_s);
    EXPECT_EQ(first->ReplType, 1.0);
    ASSERT_EQ(first->GetDayCount(), 2);
    const CDay* wednesday = first->GetDay(0);
    EXPECT_EQ(wednesday->DayNr, 3);
    EXPECT_EQ(wednesday->DayID, 7001.0);
    ASSERT_EQ(wednesday->GetRouteCount(), 2);
    const CRoute* r8 = wednesday->FindRouteByCode(u"R8"_s);
    ASSERT_NE(r8, nullptr);
    EXPECT_EQ(r8->RouteDesc, u"Route & 8"_s);
    EXPECT_EQ(r8->ExpDate, u"20260301"_s);
    EXPECT_EQ(r8->DelFlag, u"Y"_s);
    EXPECT_EQ(wednesday->GetRoute(0)->ReplType, 2);  // kept as delivered
    EXPECT_EQ(device.prompts().waitCursorDepth, 0);
    EXPECT_GT(device.prompts().waitCursorShows, 0);

    ASSERT_TRUE(catalog.SaveCatalog(u"\\Linen_XML\\Out.xml"_s));
    EXPECT_EQ(device.read(u"\\Linen_XML\\Out.xml"_s), expected);
}

// Each case lists the replenishment types per customer. {{1, 2}, {2}} loads as 1, with both
// customers at 1. A 0 beside a nonzero type, in one customer or across two, makes the file 3. All
// zeros give 0. Customers without routes get -1 each, and the file gets -2.
TEST_F(CatalogFileTest, ReplenishmentTypeOfTheWholeFile) {
    struct Case {
        QList<QList<int>> customers;
        int result;
        QList<double> perCustomer;
    } cases[] = {
        {{{1, 2}, {2}}, 1, {1, 1}}, {{{0}, {1}}, 3, {0, 1}},  {{{0, 1}}, 3, {3}},
        {{{0}, {0, 0}}, 0, {0, 0}}, {{{}, {}}, -2, {-1, -1}},
    };
    for (const Case& c : cases) {
        device.write(kWorking, CatalogWith(c.customers));
        CCatalog catalog;
        EXPECT_EQ(catalog.LoadCatalog(), c.result);
        QList<double> types;
        for (const auto& cust : catalog.Customers()) types << cust->ReplType;
        EXPECT_EQ(types, c.perCustomer);
    }
}

// Two customers share CustID 9. Only the first is kept, with its own day 2; the second's day 4 is
// not merged into it.
TEST_F(CatalogFileTest, DuplicateCustIdKeepsTheFirstCustomerWhole) {
    device.write(kWorking,
                 "<Catalog><Custs>"
                 "<Cust><CustNr>1</CustNr><CustName>First</CustName><CustID>9</CustID><Days>"
                 "<Day><DayNr>2</DayNr><Routes><Route><RouteCode>A</RouteCode></Route></Routes>"
                 "</Day></Days></Cust>"
                 "<Cust><CustNr>2</CustNr><CustName>Second</CustName><CustID>9</CustID><Days>"
                 "<Day><DayNr>4</DayNr></Day></Days></Cust>"
                 "</Custs></Catalog>");
    CCatalog catalog;
    catalog.LoadCatalog();
    ASSERT_EQ(catalog.GetCount(), 1);
    EXPECT_EQ(catalog.GetAt(0)->CustName, u"First"_s);
    ASSERT_EQ(catalog.GetAt(0)->GetDayCount(), 1);
    EXPECT_EQ(catalog.GetAt(0)->GetDay(0)->DayNr, 2);
}

// Only the backup exists. The load succeeds from it and leaves a byte-identical working copy
// behind.
TEST_F(CatalogFileTest, RestoresTheWorkingCopyFromTheBackup) {
    const QByteArray bytes = Fixture(u"store/Catalog.xml"_s);
    device.write(kBackup, bytes);
    CCatalog catalog;
    EXPECT_EQ(catalog.LoadCatalog(), 1);
    EXPECT_EQ(catalog.GetCount(), 2);
    EXPECT_EQ(device.read(kWorking), bytes);
}

TEST_F(CatalogFileTest, NoFileKeepsTheCustomersAndBrokenFilesGiveAnEmptyCatalog) {
    device.write(kWorking, Fixture(u"store/Catalog.xml"_s));
    CCatalog catalog;
    catalog.LoadCatalog();
    device.fs().remove(kWorking);
    // A missing file returns -1 and leaves the customers of the earlier load in place.
    EXPECT_EQ(catalog.LoadCatalog(), -1);
    EXPECT_EQ(catalog.GetCount(), 2);

    const QByteArray full = Fixture(u"store/Catalog.xml"_s);
    // Empty input, half a file, stray non-XML bytes, and numbers that overflow or are not a number
    // all return -2. After such a load the count is only bounded, not fixed.
    for (const QByteArray& broken :
         {QByteArray(), full.left(full.size() / 2), QByteArray("\xff\xfe<"),
          QByteArray("<Catalog><Custs><Cust><CustNr>1e400</CustNr>"
                     "<CustID>nan</CustID></Cust></Custs></Catalog>")}) {
        device.write(kWorking, broken);
        const int result = catalog.LoadCatalog();
        EXPECT_EQ(result, -2);
        EXPECT_LE(catalog.GetCount(), 1);
    }
}

// With only the backup present, nothing is loaded. Once the working copy also exists, the backup's
// single customer is loaded, not the working copy's two, and the result is the backup's type 0.
TEST_F(CatalogFileTest, BackupCatalogLoadsOnlyWhenBothCopiesExist) {
    device.write(kBackup, CatalogWith({{0}}));
    CCatalog second;
    EXPECT_EQ(second.LoadBackupCatalog(), 0);
    EXPECT_EQ(second.GetCount(), 0);
    device.write(kWorking, CatalogWith({{1}, {1}}));
    EXPECT_EQ(second.LoadBackupCatalog(), 0);  // the backup's type
    EXPECT_EQ(second.GetCount(), 1);
}

TEST_F(CatalogFileTest, HonoursTheStoragePrefix) {
    CCatalog catalog;
    catalog.SetStoragePrefix(u"SD Card"_s);
    // The prefix gains a leading backslash and goes in front of \Linen_XML. An empty prefix stays
    // empty, so the file written under the card is no longer found.
    EXPECT_EQ(catalog.GetStoragePrefix(), u"\\SD Card"_s);
    device.write(u"\\SD Card\\Linen_XML\\Catalog.xml"_s, CatalogWith({{1}}));
    EXPECT_EQ(catalog.LoadCatalog(), 1);
    catalog.SetStoragePrefix(QString());
    EXPECT_EQ(catalog.GetStoragePrefix(), QString());
    EXPECT_EQ(catalog.LoadCatalog(), -1);
}
