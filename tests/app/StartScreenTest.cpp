/*
 * Drives the start screen through frame.Start and the Start command on a test device, then checks
 * its labels, its prompts and the files it leaves behind. The helpers nest into catalog text:
 * Catalog(Cust(1, 10, Day(2, 20, Route(1, "")))) is customer 1 with ID 10, day 2 with ID 20, and
 * route R1 with no export date. The cases cover a bare device, an unmounted card, ampersands, the
 * version rule, bad files, restoring from backup, catalog merging, leftover temporaries, an
 * interrupted import and a long restore.
 */
#include "app/FrameTestShell.h"

#include "app/CMervoFormView.h"
#include "app/DataCheck.h"
#include "store/CPlantConfig.h"
#include "config/Properties.h"
#include "store/CCatalog.h"

#include <QLabel>
#include <QToolButton>

namespace {

QByteArray ConfigXml(const QByteArray& fileVersion, const QByteArray& plantName = "Plant") {
    // The plant number is always 9 and the address fields are fixed; only the version and the name
    // vary.
    return "<Config>\r\n\t<FileVersion>" + fileVersion + "</FileVersion>\r\n\t<PlantNumber>9" +
           "</PlantNumber>\r\n\t<PlantName>" + plantName +
           "</PlantName>\r\n\t<PlantAddress>Quay 1</PlantAddress>\r\n\t<PlantCity>Leeds"
           "</PlantCity>\r\n\t<PlantState>WY</PlantState>\r\n\t<PlantZip>LS1</PlantZip>\r\n"
           "</Config>";
}

QByteArray Route(int id, const QByteArray& expDate, const QByteArray& delFlag = "N") {
    // Route id n becomes code Rn, description Route n and RouteID n, with ReplType always 0.
    return "<Route><RouteCode>R" + QByteArray::number(id) + "</RouteCode><RouteDesc>Route " +
           QByteArray::number(id) + "</RouteDesc><RouteID>" + QByteArray::number(id) +
           "</RouteID><ExpDate>" + expDate + "</ExpDate><DelFlag>" + delFlag +
           "</DelFlag><ReplType>0</ReplType></Route>";
}

QByteArray Day(int nr, int id, const QByteArray& routes) {
    return "<Day><DayNr>" + QByteArray::number(nr) + "</DayNr><DayDesc>Day " +
           QByteArray::number(nr) + "</DayDesc><DayID>" + QByteArray::number(id) +
           "</DayID><Routes>" + routes + "</Routes></Day>";
}

QByteArray Cust(int nr, int id, const QByteArray& days) {
    return "<Cust><CustNr>" + QByteArray::number(nr) + "</CustNr><CustName>Cust " +
           QByteArray::number(nr) + "</CustName><CustID>" + QByteArray::number(id) +
           "</CustID><Days>" + days + "</Days></Cust>";
}

QByteArray Catalog(const QByteArray& custs) {
    return "<Catalog><Custs>" + custs + "</Custs></Catalog>";
}

const QString kWorkingConfig = QStringLiteral("\\Linen_XML\\Config.xml");
const QString kWorkingCatalog = QStringLiteral("\\Linen_XML\\Catalog.xml");
const QString kBackupCatalog = QStringLiteral("\\Linen_XML\\Backup_XML\\Catalog.xml");

}  // namespace

class StartScreenTest : public FrameTest {
protected:
    // Null when the active view is not a CMervoFormView.
    CMervoFormView* StartView() const { return qobject_cast<CMervoFormView*>(frame.ActiveView()); }
    QString LabelText(int id) const {
        auto* label = qobject_cast<QLabel*>(frame.ActiveView()->Control(id));
        // A missing control, or one that is not a QLabel, reads as <missing>, which no check
        // expects, so the check fails instead of passing as empty.
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(StartScreenTest, FreshDeviceComesUpEmptyAndAsksForAnImport) {
    ASSERT_TRUE(frame.Start());
    // On a bare device, Start writes the properties file, the English language file and the three
    // working folders.
    EXPECT_TRUE(device.exists(PropertiesFilePath()));
    EXPECT_TRUE(device.exists(LanguageFilePath(QStringLiteral("English"))));
    for (const char* dir : {"\\Linen_XML", "\\Linen_XML\\Backup_XML", "\\Linen_XML\\Log"})
        EXPECT_TRUE(device.fs().isDir(QString::fromLatin1(dir))) << dir;
    for (int id : {CMervoFormView::IdVersion, CMervoFormView::IdPlantName,
                   CMervoFormView::IdPlantAddress, CMervoFormView::IdPlantCity})
        EXPECT_EQ(LabelText(id), QString()) << id;
    EXPECT_EQ(LabelText(Ctl::Title), QStringLiteral("Start Screen"));
    EXPECT_EQ(frame.SoftKey(1)->text(), QStringLiteral("Actions"));
    // ReplType stays at 999 on a device without data.
    EXPECT_EQ(doc.ReplType, 999);

    frame.OnScreenCommand(Cmd::Start);
    // With no data, the Start command stays on the start screen and shows one message.
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    const auto shown = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Error data files"));
    EXPECT_EQ(shown[0].text, QStringLiteral("No data available.\nPlease import files first!"));
    EXPECT_EQ(shown[0].icon, Prompts::Icon::Exclamation);
}

// A storage card named in the settings but not mounted: its folders cannot
// be made, so nothing lands in main memory under its name and the data check
// fails as for a device without data.
TEST_F(StartScreenTest, MissingStorageCardLeavesMainMemoryAlone) {
    device.write(PropertiesFilePath(), "Storagelocation=SD Card\nLanguage=English\n");
    ASSERT_TRUE(frame.Start());
    EXPECT_EQ(doc.Props.Storagelocation, QStringLiteral("SD Card"));
    EXPECT_FALSE(device.exists(QStringLiteral("\\SD Card")));
    // The root holds only Program Files, so no Linen_XML folder was made in main memory either.
    EXPECT_EQ(device.fs().find(QStringLiteral("\\*"), DeviceFs::Entries::All),
              QStringList({"Program Files"}));

    frame.OnScreenCommand(Cmd::Start);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    const auto shown = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("No data available.\nPlease import files first!"));
    EXPECT_FALSE(device.exists(QStringLiteral("\\SD Card")));
}

TEST_F(StartScreenTest, PlantDetailsShowOneAmpersand) {
    device.write(kWorkingConfig, ConfigXml("7", "Wash &amp; Fold"));
    ASSERT_TRUE(frame.Start());
    // The XML &amp; decodes to one ampersand; the view's own copy doubles it, while the label
    // shows it once.
    EXPECT_EQ(StartView()->PlantName(), QStringLiteral("Wash && Fold"));
    EXPECT_EQ(LabelText(CMervoFormView::IdPlantName), QStringLiteral("Wash & Fold"));
    // City, state and zip are joined with single spaces.
    EXPECT_EQ(LabelText(CMervoFormView::IdPlantCity), QStringLiteral("Leeds WY LS1"));
    // The version label shows 7.03, although the file says 7.
    EXPECT_EQ(LabelText(CMervoFormView::IdVersion), QStringLiteral("7.03"));
}

TEST_F(StartScreenTest, OnlyTheWholeVersionNumberHasToMatch) {
    const struct {
        const char* version;
        bool passes;
    } cases[] = {{"7.03", true},  {"7.5", true},  {"7", true}, {"7.99", true},
                 {"6.99", false}, {"8.0", false}, {"", false}, {"abc", false}};
    ASSERT_TRUE(frame.Start());
    for (const auto& c : cases) {
        // Cleared on each round, so the size check below sees only this case's message.
        device.prompts().clear();
        device.write(kWorkingConfig, ConfigXml(c.version));
        // Loading succeeds even for a bad version; the comparison is left to the data check.
        ASSERT_TRUE(StartView()->LoadPlantDetails());
        EXPECT_EQ(DataVersionMatches(doc.PlantConfig().GetFileVersion()), c.passes) << c.version;
        if (c.passes)
            continue;
        // The check stops at the version and says why.
        EXPECT_FALSE(StartView()->CheckData());
        const auto shown = device.prompts().of(QStringLiteral("message"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Abort Application"));
        EXPECT_EQ(shown[0].icon, Prompts::Icon::Stop);
        EXPECT_EQ(shown[0].text, QStringLiteral("Error Starting Application: version mistmach.\n"
                                                "Application version = 7.03\n"
                                                "XML Data version = ") +
                                     QString::fromLatin1(c.version));
    }
}

TEST_F(StartScreenTest, BadDataStopsStartWithItsMessage) {
    const struct {
        const char* name;
        QByteArray config;
        QByteArray catalog;
        const char* caption;
        const char* names;  // what the message must name
    } cases[] = {
        // A damaged file is named as such, not read as a wrong version or no data.
        {"damaged config", "<Config><FileVers", Catalog(Cust(1, 10, Day(1, 1, Route(1, "")))),
         "Damaged file", "Config.xml"},
        {"damaged catalog", ConfigXml("7"), "<Catalog><Custs><Cust>", "Damaged file",
         "Catalog.xml"},
        {"no catalog", ConfigXml("7"), QByteArray(), "Error data files", "No data available."},
        {"version text", ConfigXml("seven"), Catalog(Cust(1, 10, Day(1, 1, Route(1, "")))),
         "Abort Application", "XML Data version = seven"},
    };
    for (const auto& c : cases) {
        TestDevice fresh;  // each case on its own device
        CMervoDoc caseDoc;
        CMainFrame caseFrame(&caseDoc);
        RegisterStartScreens(caseFrame);
        fresh.write(kWorkingConfig, c.config);
        // The no-catalog case writes no file, and its read-back is later compared with an empty
        // array.
        if (!c.catalog.isEmpty())
            fresh.write(kWorkingCatalog, c.catalog);
        ASSERT_TRUE(caseFrame.Start());
        // Pressing Start again runs the check again and stops again.
        for (int press = 1; press <= 2; ++press) {
            caseFrame.OnScreenCommand(Cmd::Start);
            EXPECT_EQ(caseFrame.CurrentScreen(), Screen::Start) << c.name << " press " << press;
            const auto shown = fresh.prompts().of(QStringLiteral("message"));
            // Each press adds exactly one message, so the check still runs after a first failure.
            ASSERT_EQ(shown.size(), press) << c.name;
            EXPECT_EQ(shown.last().caption, QString::fromLatin1(c.caption)) << c.name;
            EXPECT_TRUE(shown.last().text.contains(QString::fromLatin1(c.names))) << c.name;
            EXPECT_EQ(caseDoc.ReplType, 999) << c.name;
        }
        // Nothing was written over the files.
        EXPECT_EQ(fresh.read(kWorkingConfig), c.config) << c.name;
        EXPECT_EQ(fresh.read(kWorkingCatalog), c.catalog) << c.name;
    }
}

TEST_F(StartScreenTest, EmptyDataFolderIsRestoredFromBackupExceptDownloads) {
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Config.xml"), ConfigXml("7"));
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\soapDownload.xml"), "<x/>");
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\3_7_R1.xml"), "<Cust/>");
    ASSERT_TRUE(frame.Start());
    // Start copies the backup into the empty working folder.
    EXPECT_TRUE(device.exists(kWorkingConfig));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\3_7_R1.xml")));
    // soapDownload.xml stays only in the backup.
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\soapDownload.xml")));
    // The plant name comes from the restored Config.xml, where the helper's default name is Plant.
    EXPECT_EQ(LabelText(CMervoFormView::IdPlantName), QStringLiteral("Plant"));
}

TEST_F(StartScreenTest, CatalogCheckKeepsExportDatesAndUnexportedRoutes) {
    // On the device: customer 1 with day 2 (routes 1, 2, 3) and day 1 (route 4),
    // customer 2 with day 5 (route 5). Counts are on the device for routes 2, 4, 5.
    device.write(kWorkingCatalog,
                 Catalog(Cust(1, 10,
                              Day(2, 20, Route(1, "20260301") + Route(2, "") + Route(3, "")) +
                                  Day(1, 21, Route(4, ""))) +
                         Cust(2, 11, Day(5, 50, Route(5, "")))));
    // Count files are named by day, customer and route: 2_1_R2 is day 2 of customer 1, route R2.
    for (const char* name : {"2_1_R2.xml", "1_1_R4.xml", "5_2_R5.xml"})
        device.write(QStringLiteral("\\Linen_XML\\") + QString::fromLatin1(name), "<Cust/>");
    // The new download only knows customer 1, day 2, route 1 (and a day 3).
    device.write(kBackupCatalog,
                 Catalog(Cust(1, 10, Day(2, 20, Route(1, "")) + Day(3, 22, Route(6, "")))));
    device.write(kWorkingConfig, ConfigXml("7"));
    ASSERT_TRUE(frame.Start());
    // A selection is set beforehand, so the check can be seen to clear it.
    doc.CustNr = 7;
    doc.DayNr = 3;
    ASSERT_TRUE(StartView()->CheckData());
    EXPECT_EQ(doc.CustNr, 0);
    EXPECT_EQ(doc.DayNr, 0);
    // The new download is merged in, and the second catalog is left empty.
    EXPECT_EQ(doc.SecondCatalog().GetCount(), 0);

    CCatalog saved;
    saved.LoadCatalog();  // reads the rewritten working copy
    // The rewritten file and the document's catalog must agree.
    for (const CCatalog* catalog : {&saved, &doc.Catalog()}) {
        ASSERT_EQ(catalog->GetCount(), 2);
        const CCustomer* one = catalog->GetAt(0);
        ASSERT_EQ(one->GetDayCount(), 3);
        // The new day 1 goes before the later days.
        EXPECT_EQ(one->GetDay(0)->DayNr, 1);
        EXPECT_EQ(one->GetDay(1)->DayNr, 2);
        EXPECT_EQ(one->GetDay(2)->DayNr, 3);
        const CDay* two = one->GetDay(1);
        ASSERT_EQ(two->GetRouteCount(), 2);  // route 3 had no counts: dropped
        // R1 is in the new download with no export date, yet it keeps the old 20260301 and stays
        // undeleted.
        EXPECT_EQ(two->GetRoute(0)->ExpDate, QStringLiteral("20260301"));
        EXPECT_EQ(two->GetRoute(0)->DelFlag, QStringLiteral("N"));
        EXPECT_EQ(two->GetRoute(1)->RouteCode, QStringLiteral("R2"));
        // R2 is missing from the download but has counts, so it stays and is flagged Y.
        EXPECT_EQ(two->GetRoute(1)->DelFlag, QStringLiteral("Y"));
        // Route R4 of the new day 1 is flagged Y for the same reason.
        EXPECT_EQ(one->GetDay(0)->GetRoute(0)->DelFlag, QStringLiteral("Y"));
        const CCustomer* second = catalog->GetAt(1);
        EXPECT_EQ(second->CustNr, 2);
        ASSERT_EQ(second->GetDayCount(), 1);
        // Customer 2 is absent from the download, but its counted route R5 is kept.
        EXPECT_EQ(second->GetDay(0)->GetRoute(0)->RouteCode, QStringLiteral("R5"));
    }
}

TEST_F(StartScreenTest, StartUpRemovesTemporariesOfUnfinishedSavesOnly) {
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml.a1B2c3"), "half");
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\3_7_R1.xml.Zz9Yy8"), "half");
    device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.q1w2e3"), "half");
    // Both the random suffixes and the tilde-led suffix must be removed.
    device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.~qwerty"), "half");
    device.write(QStringLiteral("\\Linen_XML\\3_7_R1_1_2.xml.damaged"), "kept");
    device.write(QStringLiteral("\\Linen_XML\\notes.xml.backup"), "kept");  // a user's own name
    device.write(QStringLiteral("\\Linen_XML\\Catalog.xml.old"), "kept");
    ASSERT_TRUE(frame.Start());
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Catalog.xml.a1B2c3")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Backup_XML\\3_7_R1.xml.Zz9Yy8")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.q1w2e3")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.~qwerty")));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\3_7_R1_1_2.xml.damaged")));
    // A six-letter suffix alone does not mark a file as a temporary: notes.xml.backup stays.
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\notes.xml.backup")));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\Catalog.xml.old")));
}

TEST_F(StartScreenTest, AnImportCutShortIsFinishedBeforeAnythingReadsTheData) {
    const QString incoming = QStringLiteral("\\Linen_XML\\Backup_XML\\Incoming\\");
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Config.xml"), ConfigXml("7.03", "Old"));
    device.write(kBackupCatalog, Catalog(Cust(7, 70, Day(1, 10, Route(1, "")))));
    device.write(kWorkingCatalog, Catalog(Cust(7, 70, Day(1, 10, Route(1, "20261201 ")))));
    // Killed after the new set was committed, before it was moved in.
    device.makeDirs(incoming);
    device.write(incoming + QStringLiteral("Config.xml"), ConfigXml("7.03", "New"));
    device.write(incoming + QStringLiteral("Catalog.xml"),
                 Catalog(Cust(7, 70, Day(1, 10, Route(1, "") + Route(2, "")))));
    // The commit list names the files of the set and carries deleteExisting=N.
    device.write(incoming + QStringLiteral("Commit.lst"),
                 "Mervo incoming data set 1\ndeleteExisting=N\nCatalog.xml\nConfig.xml\n");

    ASSERT_TRUE(frame.Start());
    // Start moves the committed set in and removes the Incoming folder.
    EXPECT_FALSE(device.fs().isDir(incoming));
    // The plant name comes from the incoming Config.xml, not from the backup's Old.
    EXPECT_EQ(LabelText(CMervoFormView::IdPlantName), QStringLiteral("New"));
    frame.OnScreenCommand(Cmd::Start);
    const CCustomer* cust = doc.Catalog().FindCustomerByNr(7);
    ASSERT_TRUE(cust);
    const CDay* day = cust->FindDayByNr(1);
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->FindRouteByCode(QStringLiteral("R2")));
    // R2 arrives with the incoming catalog, while R1 keeps the export date of the working copy,
    // trailing space included.
    EXPECT_EQ(day->FindRouteByCode(QStringLiteral("R1"))->ExpDate, QStringLiteral("20261201 "));
}

TEST_F(StartScreenTest, ALongRestoreShowsItsProgressAndEndsWithEveryFile) {
    for (int n = 1; n <= 70; ++n)
        device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\3_7_R1_1_%1.xml").arg(n), "<Prds/>");
    device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Config.xml"), ConfigXml("7"));
    ASSERT_TRUE(frame.Start());
    // The restore ran before the delay could be set: run it again on an empty folder.
    for (const QString& name : device.fs().find(QStringLiteral("\\Linen_XML\\*.xml")))
        device.fs().remove(QStringLiteral("\\Linen_XML\\") + name);
    // The delay is set to 0 before the second restore, so the progress text checked below comes
    // from that restore.
    StartView()->SetProgressDelay(0);
    device.prompts().waitCursorShows = 0;
    ASSERT_TRUE(StartView()->LoadPlantDetails());
    // The wait cursor is shown at least once during the restore.
    EXPECT_GE(device.prompts().waitCursorShows, 1);
    // At the end the line is hidden but keeps its last text, which counts 71 files: the 70 product
    // files and Config.xml.
    EXPECT_FALSE(StartView()->ProgressLine()->isVisible());
    EXPECT_TRUE(StartView()->ProgressLine()->text().contains(QStringLiteral("of 71")));
    // All 71 files are back in the working folder, and a sampled file keeps its content.
    EXPECT_EQ(device.fs().find(QStringLiteral("\\Linen_XML\\*.xml")).size(), 71);
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\3_7_R1_1_70.xml")), QByteArray("<Prds/>"));
}
