// A power loss at each step of an import and of an export's clean-up, a
// full and a read-only medium, and downloads whose files could not be read
// back: the next start must see one whole data set, the export dates and
// the routes with counts kept, and no leftover.

#include "server/DownloadStream.h"
#include "server/SoapAnswer.h"
#include "store/CCatalog.h"
#include "store/DataFiles.h"
#include "store/DataRecovery.h"
#include "store/ExportRecord.h"
#include "support/DownloadAnswer.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace DA = DownloadAnswer;

namespace {

// The working folder and the backup folder inside it, as device paths. kExportDate keeps its
// trailing space because the catalog stores export dates that way: the export test records
// "20261213" and then expects "20261213 " back.
const QString kWorking = u"\\Linen_XML\\"_s;
const QString kBackup = u"\\Linen_XML\\Backup_XML\\"_s;
const QString kExportDate = u"20261212 "_s;

// Builds a route with one department (ID 5) and one consumption point whose ID is cpId and whose
// only product has i = 100 + cpId. For example, cpId 7 gives product 107, which is the <i>107</i>
// in the hand-written counts file 1_10_R2_5_7.xml. The 5_7 ending matches the department ID and
// this route's point ID, and the same holds for R1 (6) and R3 (8).
DA::Route Route(double id, const QString& code, double cpId, const QString& product) {
    DA::Route r;
    r.routeID = id;
    r.routeC = code;
    r.routeD = u"Route "_s + code;
    DA::Dept dept;
    dept.deptID = 5;
    dept.deptNr = 1;
    dept.deptName = u"Ward"_s;
    DA::CP cp;
    cp.cpID = cpId;
    cp.cpNr = 1;
    cp.cpName = u"Shelf"_s;
    DA::Product p;
    p.i = 100 + cpId;
    p.c = u"C1"_s;
    p.d = product;
    p.n = 10;
    p.q = 4;
    cp.products = {p};
    dept.cps = {cp};
    r.depts = {dept};
    return r;
}

// The laundry before and after a change in its office: route R2 dropped,
// R3 added, R1's product renamed.
DA::Answer Laundry(bool changed) {
    // Customer number 10 and day number 1 stay the same in both versions. R1 keeps route ID 901,
    // so an import of the changed version updates R1 in place.
    DA::Answer a;
    DA::Customer c;
    c.custID = 210;
    c.custNr = 10;
    c.custName = u"St. Mary"_s;
    DA::Day day;
    day.dayID = 7;
    day.dayNr = 1;
    day.dayDesc = u"Monday"_s;
    if (changed)
        day.routes = {Route(901, u"R1"_s, 6, u"Sheet, new"_s), Route(903, u"R3"_s, 8, u"Gown"_s)};
    else
        day.routes = {Route(901, u"R1"_s, 6, u"Sheet"_s), Route(902, u"R2"_s, 7, u"Towel"_s)};
    c.days = {day};
    a.customers = {c};
    return a;
}

using Files = QMap<QString, QByteArray>;

// Each test reaches the device only through the inherited device object and its simulated file
// system, whose faults are switched on and off per run.
class ImportCrashTest : public DeviceTest {
protected:
    // What the transport does with a download, then the reading of it.
    int Import(const QByteArray& answer, bool deleteExisting = false) {
        // Writes the answer to the download file the way a transport would, then imports it from
        // the stream's head. If the file cannot be opened, it returns -100, which no test expects,
        // so a setup failure shows up as a failed status check.
        QFile file(device.fs().hostPath(DownloadFilePath(QString())));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -100;
        CDownloadStream stream(&file);
        stream.Feed(answer.constData(), answer.size());
        stream.Finish();
        // Closing the file before the import flushes it, so the import reads the whole download.
        file.close();
        ProductCursor cursor;
        return ImportDownloadAnswer(stream.TakeHeadUtf8(), true, QString(), deleteExisting,
                                    cursor);
    }

    // Maps each name matching *.* in the folder to its bytes. Comparing two such maps checks the
    // set of files and their contents together.
    Files Folder(const QString& folder) {
        Files files;
        for (const QString& name : device.fs().find(folder + u"*.*"_s))
            files.insert(name, device.read(folder + name));
        return files;
    }

    // A device that imported the first laundry, exported R1 on 12 December
    // and holds counts of R2, not exported yet.
    void PrepareDevice() {
        // The whole tree is removed on the host side, so every pass of the power-loss loop starts
        // from the same state.
        QDir(device.root() + u"/Linen_XML"_s).removeRecursively();
        device.makeDirs(kBackup);
        device.makeDirs(kWorking + u"Log"_s);
        // A fatal assertion here ends only this helper, not the calling test. The callers then
        // check the state again themselves.
        ASSERT_EQ(Import(DA::Build(Laundry(false))), StatusSuccess);
        CCatalog catalog;
        catalog.LoadCatalog();
        // Only the working catalog gets R1's export date.
        catalog.FindCustomerByNr(10)->FindDayByNr(1)->FindRouteByCode(u"R1"_s)->ExpDate =
            kExportDate;
        ASSERT_TRUE(catalog.SaveCatalog(catalog.WorkingPath()));
        // R2's customer file is copied into the working folder and given a counts file with
        // quantity 3. This is the counted but unexported route that any import must keep.
        device.write(kWorking + u"1_10_R2.xml"_s, device.read(kBackup + u"1_10_R2.xml"_s));
        device.write(kWorking + u"1_10_R2_5_7.xml"_s, "<Prds><Prd><i>107</i><q>3</q></Prd></Prds>");
    }

    // No staging folder, download file, record or temporary file is left.
    void ExpectNoLeftover(const std::string& where) {
        // Checks the Incoming staging folder, the download file, the Export.pending record, and
        // any *.~* temporary in either folder. The where text labels which run failed.
        EXPECT_FALSE(device.fs().isDir(kBackup + u"Incoming"_s)) << where;
        EXPECT_FALSE(device.exists(DownloadFilePath(QString()))) << where;
        EXPECT_FALSE(device.exists(kWorking + u"Export.pending"_s)) << where;
        for (const QString& folder : {kWorking, kBackup})
            EXPECT_EQ(device.fs().find(folder + u"*.~*"_s), QStringList()) << where;
    }

    // Reloads the catalog from disk on every call, with RemoveAll first so loads do not pile up. A
    // later call reloads the same catalog, so use a returned route before asking for the next one.
    // It returns null when customer 10 or day 1 is missing.
    const CRoute* WorkingRoute(CCatalog& catalog, const QString& code) {
        catalog.RemoveAll();
        catalog.LoadCatalog();
        const CCustomer* cust = catalog.FindCustomerByNr(10);
        const CDay* day = cust ? cust->FindDayByNr(1) : nullptr;
        return day ? day->FindRouteByCode(code) : nullptr;
    }
};

// A first import without faults records the old and new backup sets and asserts they differ, so
// each faulty run can tell which one survived.
TEST_F(ImportCrashTest, PowerLossAtEveryStepLeavesTheOldOrTheNewDataSet) {
    const QByteArray second = DA::Build(Laundry(true));
    PrepareDevice();
    const Files before = Folder(kBackup);
    ASSERT_EQ(Import(second), StatusSuccess);
    const Files after = Folder(kBackup);
    ASSERT_NE(before, after);

    int steps = 0;
    bool sawOld = false, sawNew = false;
    for (;; ++steps) {
        PrepareDevice();
        const Files workingBefore = Folder(kWorking);
        // The fault budget grows by one on each pass until the import finishes without a power
        // loss.
        device.fs().setFaults({.stepsBeforeLoss = steps});
        Import(second);
        const bool lost = device.fs().powerLost();
        // Clearing the faults and calling RecoverData stands in for the next start, which must
        // roll the data set back or forward.
        device.fs().setFaults({});  // the next start
        RecoverData(QString());

        const std::string where = "loss after step " + std::to_string(steps);
        const Files now = Folder(kBackup);
        // Never a mix of the two data sets.
        ASSERT_TRUE(now == before || now == after) << where;
        ExpectNoLeftover(where);
        CCatalog catalog;
        // The export date and the route holding counts survive either way.
        const CRoute* r1 = WorkingRoute(catalog, u"R1"_s);
        ASSERT_TRUE(r1) << where;
        EXPECT_EQ(r1->ExpDate, kExportDate) << where;
        const CRoute* r2 = WorkingRoute(catalog, u"R2"_s);
        ASSERT_TRUE(r2) << where;
        EXPECT_EQ(device.read(kWorking + u"1_10_R2_5_7.xml"_s),
                  workingBefore.value(u"1_10_R2_5_7.xml"_s))
            << where;
        // With the new set, R2 stays in the catalog, because it holds counts, but is flagged for
        // deletion. R3 appears, and the working Config matches the new backup copy.
        if (now == after) {
            sawNew = true;
            EXPECT_EQ(r2->DelFlag, u"Y"_s) << where;
            EXPECT_TRUE(WorkingRoute(catalog, u"R3"_s)) << where;
            EXPECT_EQ(device.read(kWorking + u"Config.xml"_s), after.value(u"Config.xml"_s));
        } else {
            sawOld = true;
            // A rolled-back import leaves the working folder byte for byte as it was.
            EXPECT_EQ(Folder(kWorking), workingBefore) << where;
        }
        if (!lost)
            break;
    }
    // The loss must have landed on both sides of the commit point, and more than ten steps show
    // that the fault hook really counts file operations.
    EXPECT_TRUE(sawOld && sawNew);
    EXPECT_GT(steps, 10);
}

TEST_F(ImportCrashTest, AFullOrReadOnlyMediumFailsTheImportAndChangesNothing) {
    const QByteArray second = DA::Build(Laundry(true));
    // A small free space and a read-only medium must each fail with StatusDataError and leave both
    // folders unchanged after recovery.
    for (const DeviceFs::Faults faults :
         {DeviceFs::Faults{.freeBytes = 600}, DeviceFs::Faults{.readOnly = true}}) {
        PrepareDevice();
        const Files backup = Folder(kBackup), working = Folder(kWorking);
        device.fs().setFaults(faults);
        EXPECT_EQ(Import(second), StatusDataError);
        device.fs().setFaults({});
        RecoverData(QString());
        EXPECT_EQ(Folder(kBackup), backup);
        EXPECT_EQ(Folder(kWorking), working);
        ExpectNoLeftover(faults.readOnly ? "read-only" : "full");
    }
}

TEST_F(ImportCrashTest, AProductPartThatDoesNotParseFailsTheImport) {
    PrepareDevice();
    const Files backup = Folder(kBackup);
    QByteArray answer = DA::Build(Laundry(true));
    // Broken markup inside one product: the head still indexes, the cut-out
    // products do not parse.
    const qsizetype at = answer.indexOf("Gown");
    ASSERT_GT(at, 0);
    answer.insert(at, "<b>");
    EXPECT_EQ(Import(answer), StatusDataError);
    RecoverData(QString());  // as the exchange drops the spent download file
    EXPECT_EQ(Folder(kBackup), backup);
    EXPECT_TRUE(device.read(kWorking + u"Log\\Mervo.log"_s)
                    .contains("1_10_R3_5_8.xml would not be readable"));
    ExpectNoLeftover("broken product");
}

// Characters outside the code page are written as numeric references. For example, U+0141 becomes
// &#321; (0x141 = 321), U+00F3 becomes &#243; and U+017A becomes &#378;.
TEST_F(ImportCrashTest, CharactersOutsideTheCodePageSurviveAsReferences) {
    device.makeDirs(kBackup);
    device.makeDirs(kWorking + u"Log"_s);
    DA::Answer answer = Laundry(false);
    answer.customers[0].custName = u"\u0141\u00f3d\u017a \u0100\u4e00 \U0001F600"_s;
    answer.customers[0].days[0].dayDesc = u"\u0100y"_s;
    answer.customers[0].days[0].routes[0].depts[0].cps[0].products[0].d = u"Koszula \u0141"_s;
    ASSERT_EQ(Import(DA::Build(answer)), StatusSuccess);

    const QByteArray catalogBytes = device.read(kWorking + u"Catalog.xml"_s);
    // A NUL byte would mean the text had been written as UTF-16 instead.
    EXPECT_FALSE(catalogBytes.contains('\0'));
    EXPECT_TRUE(catalogBytes.contains("&#321;&#243;d&#378;") || catalogBytes.contains("&#321;"));
    CCatalog catalog;
    catalog.LoadCatalog();
    ASSERT_EQ(catalog.GetCount(), 1);
    // Loading decodes the references back to the exact string, including the character outside the
    // basic plane.
    EXPECT_EQ(catalog.GetAt(0)->CustName, answer.customers[0].custName);
    EXPECT_EQ(catalog.GetAt(0)->GetDay(0)->DayDesc, u"\u0100y"_s);
    // Written back unchanged by a save of the loaded catalog.
    ASSERT_TRUE(catalog.SaveCatalog(catalog.WorkingPath()));
    EXPECT_EQ(device.read(kWorking + u"Catalog.xml"_s), catalogBytes);
    EXPECT_TRUE(device.read(kBackup + u"1_10_R1_5_6.xml"_s).contains("Koszula &#321;"));
}

// Power is cut at each step of recording an export and removing R1's files. Each run must end with
// either the export unrecorded (files and the old date kept) or the export finished whole (files
// gone, new date).
TEST_F(ImportCrashTest, PowerLossAtEveryStepOfAnExportsCleanUp) {
    const ExportedRoute exported{10, 1, u"R1"_s, u"20261213"_s};
    for (int steps = 0;; ++steps) {
        PrepareDevice();
        // Gives R1 a customer file and an empty counts file in the working folder, so the clean-up
        // has something to remove.
        device.write(kWorking + u"1_10_R1.xml"_s, device.read(kBackup + u"1_10_R1.xml"_s));
        device.write(kWorking + u"1_10_R1_5_6.xml"_s, "<Prds/>");
        device.fs().setFaults({.stepsBeforeLoss = steps});
        CCatalog catalog;
        catalog.LoadCatalog();
        // The clean-up runs only when the record was written.
        if (RecordExport(QString(), exported))
            FinishExport(QString(), catalog);
        const bool lost = device.fs().powerLost();
        device.fs().setFaults({});
        EXPECT_TRUE(RecoverData(QString()).Ok());

        const std::string where = "loss after step " + std::to_string(steps);
        ExpectNoLeftover(where);
        const bool filesGone = !device.exists(kWorking + u"1_10_R1.xml"_s) &&
                               !device.exists(kWorking + u"1_10_R1_5_6.xml"_s);
        const bool filesKept = device.exists(kWorking + u"1_10_R1.xml"_s) &&
                               device.exists(kWorking + u"1_10_R1_5_6.xml"_s);
        const CRoute* r1 = WorkingRoute(catalog, u"R1"_s);
        ASSERT_TRUE(r1) << where;
        // Either the export was never recorded (the counts stay, to be sent
        // again) or it is finished whole: the date in the catalog, the files gone.
        if (filesKept)
            EXPECT_EQ(r1->ExpDate, kExportDate) << where;
        else
            EXPECT_TRUE(filesGone && r1->ExpDate == u"20261213 "_s) << where;
        // The other route's counts are never touched.
        EXPECT_TRUE(device.exists(kWorking + u"1_10_R2_5_7.xml"_s)) << where;
        // A run without a loss must always end with the export finished.
        if (!lost) {
            EXPECT_TRUE(filesGone);
            break;
        }
    }
}

TEST_F(ImportCrashTest, StartRemovesTheProgramsTemporaryFilesOnly) {
    device.makeDirs(kBackup);
    device.makeDirs(u"\\Program Files\\Mervo"_s);
    // Four leftovers, including one with no tilde, must all be counted and removed. The user's
    // notes.backup must survive byte for byte.
    const QStringList leftovers{kWorking + u"Config.xml.~abcdef"_s,
                                kBackup + u"Catalog.xml.~Q1w2E3"_s,
                                u"\\Program Files\\Mervo\\Mervo.properties.~xyzxyz"_s,
                                kWorking + u"Catalog.xml.Ab12Cd"_s};
    for (const QString& path : leftovers) device.write(path, "half");
    device.write(kWorking + u"notes.backup"_s, "mine");
    EXPECT_EQ(RecoverData(QString()).temporaries, leftovers.size());
    for (const QString& path : leftovers) EXPECT_FALSE(device.exists(path)) << path.toStdString();
    EXPECT_EQ(device.read(kWorking + u"notes.backup"_s), "mine");
}

}  // namespace
