/*
 * End-to-end tests of ExportCounts. SetUp imports the fixture download and selects route R7 of
 * customer 1045 for day 3; CountRoute then saves counts for two counting points. The tests check
 * the exact upload body, the Now/Later question and the confirmation value sent, and which answers
 * let local files be removed. They also cover ErrUpload.xml, a medium that turns read-only
 * mid-export, catalog pruning, and route codes sharing a prefix. Most cases compare device files
 * before and after, or the working-folder listing.
 */
#include "server/ExchangeFixture.h"

#include "store/CCP.h"
#include "store/CDept.h"

namespace {

// Working folder with its trailing backslash, so file names are appended directly.
const QString kWorking = QStringLiteral("\\Linen_XML\\");

// A device that imported the fixture download and counted route R7 of
// customer 1045 on Wednesday: the Cupboard (CP 40) and one product of the
// Store (CP 42); the Trolley (CP 41) not started.
class ExportTest : public ExchangeTest {
protected:
    // The import must report Imported before anything is counted. The storage prefixes are cleared
    // before loading. reload and the prompts are reset so each test sees only the export's
    // effects. The default upload answer UploadAnswer(0) counts as accepted.
    void SetUp() override {
        ExchangeTest::SetUp();
        ServeDownload();
        ASSERT_EQ(ImportFromServer(State(), true), ImportOutcome::Imported);
        catalog.SetStoragePrefix(QString());
        catalog.LoadCatalog();
        data.SetStoragePrefix(QString());
        ASSERT_TRUE(data.Select(QStringLiteral("R7"), 1045, 3, 33, QStringLiteral("Wednesday"),
                                QStringLiteral("Route 7"), 801, QStringLiteral("St. Mary's"), 501,
                                nullptr));
        reload = false;
        device.prompts().clear();
        server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(0));
    }

    // LoadProducts must return 0, and quantities are set by position. The fixed CountDate keeps
    // the upload body predictable. IsModified being false afterwards shows the save went through.
    // For dept 3012, CP 40 this yields 3_1045_R7_3012_40.xml.
    void Count(double deptId, double cpId, const QStringList& quantities) {
        ASSERT_EQ(data.LoadProducts(deptId, cpId), 0);
        CCP* cp = data.FindDept(deptId)->FindCP(cpId);
        for (int i = 0; i < quantities.size(); ++i) cp->SetQuantityText(i, quantities[i]);
        data.CountDate = QStringLiteral("20260304");
        data.SetModified(true);
        data.SaveCustomerData();
        ASSERT_FALSE(data.IsModified());
    }
    // CP 40 of dept 3012 gets 7, 30 and 2, and CP 42 of dept 3003 gets 4. CP 41 is never counted
    // and so does not appear in CountedDepts.
    void CountRoute() {
        Count(3012, 40, {QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("2")});
        Count(3003, 42, {QStringLiteral("4")});
    }

    ExchangeState ExportState() {
        ExchangeState state = State();
        state.custNr = 1045;
        state.dayNr = 3;
        state.routeCode = QStringLiteral("R7");
        return state;
    }

    // Body of the last mervoTransferCounts5 request, or an empty string when none was sent.
    QString Upload() const {
        const auto uploads = server.requestsFor(QStringLiteral("mervoTransferCounts5"));
        return uploads.empty() ? QString() : QString::fromStdString(uploads.back().body);
    }
    QStringList WorkingFiles() { return device.fs().find(kWorking + QStringLiteral("*.*")); }
};

// The whole expected body. confirm fills String_4, and custID 501 and routeID 801 are the values
// passed to Select in SetUp.
QString UploadText(const QString& confirm, const QString& depts) {
    return RequestHead() +
           QStringLiteral(
               "<soap:Body><ns0:mervoTransferCounts5 xmlns:ns0=\"urn:Orvik\">"
               "<String_1>PLANT1</String_1><String_2>PDA7</String_2>"
               "<String_3>7.03</String_3><String_4>") +
           confirm +
           QStringLiteral(
               "</String_4><Upload_5><countDate>20260304</countDate><custID>501"
               "</custID><dayNr>3</dayNr><depts xsi:type=\"soap-enc:Array\" "
               "soap-enc:arrayType=\"ns0:DeptU[]\">") +
           depts +
           QStringLiteral(
               "</depts><routeID>801</routeID></Upload_5></ns0:mervoTransferCounts5>"
               "</soap:Body></soap:Envelope>");
}

// One PrdU: a is -1, h and x are N, and o is Y only for product 103. So Prd("105", "4") gives
// <o>N</o><q>4</q>.
QString Prd(const char* i, const char* q) {
    return QStringLiteral("<PrdU><a>-1</a><h>N</h><i>") + QLatin1String(i) +
           QStringLiteral("</i><o>") + (QLatin1String(i) == QLatin1String("103") ? u'Y' : u'N') +
           QStringLiteral("</o><q>") + QLatin1String(q) + QStringLiteral("</q><x>N</x></PrdU>");
}

// Departments appear in counting order: 3012 (occ 80) with CP 40's products 101–103 at 7, 30 and
// 2, then 3003 (occ 60) with CP 42's product 105 at 4.
QString CountedDepts() {
    const QString cps =
        QStringLiteral(" xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:CPU[]\">");
    const QString prds =
        QStringLiteral(" xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:PrdU[]\">");
    return QStringLiteral("<DeptU><cps") + cps + QStringLiteral("<CPU><cpID>40</cpID><prds") +
           prds + Prd("101", "7") + Prd("102", "30") + Prd("103", "2") +
           QStringLiteral(
               "</prds></CPU></cps><deptID>3012</deptID><occ>80</occ></DeptU>"
               "<DeptU><cps") +
           cps + QStringLiteral("<CPU><cpID>42</cpID><prds") + prds + Prd("105", "4") +
           QStringLiteral("</prds></CPU></cps><deptID>3003</deptID><occ>60</occ></DeptU>");
}

TEST_F(ExportTest, SendsTheCountsThenRemovesThemAndMarksTheRoute) {
    CountRoute();
    ASSERT_TRUE(WorkingFiles().contains(QStringLiteral("3_1045_R7_3012_40.xml")));
    // Answer 1 picks "now", so String_4 carries Y.
    device.prompts().okCancelAnswers = {1};  // confirm now

    EXPECT_TRUE(ExportCounts(ExportState()));

    EXPECT_EQ(Upload(), UploadText(QStringLiteral("Y"), CountedDepts()));
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Question"));
    EXPECT_EQ(asked[0].text, QStringLiteral("When do you want to confirm the order: now "
                                            "automatically or later via Web Application ?"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    EXPECT_EQ(Statuses().last(), QStringLiteral("Export finished successfully"));
    EXPECT_EQ(device.prompts().of(QStringLiteral("status")).last().caption,
              QStringLiteral("Internet Export"));

    // The route's files are gone, the plant files stay, the catalog knows
    // the export date.
    EXPECT_EQ(WorkingFiles(),
              QStringList({QStringLiteral("Catalog.xml"), QStringLiteral("Config.xml")}));
    EXPECT_TRUE(QString::fromLatin1(device.read(kWorking + QStringLiteral("Catalog.xml")))
                    .contains(QStringLiteral("<ExpDate>20260304 </ExpDate>")));
    EXPECT_TRUE(data.RouteCode.isEmpty());
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Backup_XML\\Upload.xml")));
}

// Which confirmation the upload carries.
struct Confirmation {
    const char* name;
    OrderConfirmation setting;
    // Copied into data.ReplType before exporting.
    int replType;
    int answer;  // of the Now/Later question; 0 when it must not be asked
    const char* sent;
};

class ConfirmationTest : public ExportTest, public ::testing::WithParamInterface<Confirmation> {};

TEST_P(ConfirmationTest, UploadCarriesTheConfirmation) {
    const Confirmation& c = GetParam();
    CountRoute();
    props.ConfirmOrders = c.setting;
    data.ReplType = c.replType;
    if (c.answer)
        device.prompts().okCancelAnswers = {c.answer};

    EXPECT_TRUE(ExportCounts(ExportState()));
    EXPECT_EQ(Upload(), UploadText(QString::fromLatin1(c.sent), CountedDepts()));
    EXPECT_EQ(device.prompts().of(QStringLiteral("okCancel")).size(), c.answer ? 1 : 0);
}

// Under Ask, answer 1 sends Y and answer 2 sends N, while ReplType 2 skips the question and sends
// A. Now and Later send Y and N without asking. Unset sends an empty String_4.
const Confirmation kConfirmations[] = {
    {"AskNow", OrderConfirmation::Ask, 0, 1, "Y"},
    {"AskLater", OrderConfirmation::Ask, 1, 2, "N"},
    {"AskReplType2", OrderConfirmation::Ask, 2, 0, "A"},
    {"Immediately", OrderConfirmation::Now, 0, 0, "Y"},
    {"ViaWebApp", OrderConfirmation::Later, 0, 0, "N"},
    // A file without the key: nothing asked, no choice sent.
    {"NoChoice", OrderConfirmation::Unset, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Server, ConfirmationTest, ::testing::ValuesIn(kConfirmations),
                         [](const auto& info) { return std::string(info.param.name); });

// The upload's answer decides whether the counts leave the device.
struct UploadOutcome {
    const char* name;
    QByteArray answer;
    bool done;
    // When set, it must be the only message shown, and no success status may appear.
    const char* message;  // "caption|text", or empty
};

class UploadOutcomeTest : public ExportTest, public ::testing::WithParamInterface<UploadOutcome> {};

TEST_P(UploadOutcomeTest, CountsLeaveOnlyWhenTheServerTookThem) {
    const UploadOutcome& outcome = GetParam();
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), outcome.answer);
    // Taken after counting, so the comparison covers only what the export changed.
    const auto before = Snapshot();

    EXPECT_EQ(ExportCounts(ExportState()), outcome.done);

    EXPECT_EQ(Messages(),
              *outcome.message ? QStringList{QString::fromUtf8(outcome.message)} : QStringList{});
    EXPECT_EQ(Statuses().contains(QStringLiteral("Export finished successfully")),
              outcome.done && !*outcome.message);
    if (outcome.done) {
        EXPECT_FALSE(device.exists(kWorking + QStringLiteral("3_1045_R7.xml")));
        EXPECT_FALSE(device.exists(kWorking + QStringLiteral("3_1045_R7_3012_40.xml")));
    } else {
        auto after = Snapshot();
        // A failed upload may leave ErrUpload.xml, so it is excluded. Every other file must be
        // byte-identical and the route still selected.
        after.remove(QStringLiteral("/Backup_XML/ErrUpload.xml"));
        EXPECT_EQ(after, before);
        EXPECT_EQ(data.RouteCode, QStringLiteral("R7"));
    }
}

// Codes 0 and -4 succeed silently and 6 succeeds with a message. Codes 4 and -2, a SOAP fault and
// a non-XML body leave the counts in place.
const UploadOutcome kUploadOutcomes[] = {
    {"Accepted", UploadAnswer(0), true, ""},
    {"MinusFourCountsAsSuccess", UploadAnswer(-4), true, ""},
    {"OrdersExistStillDone", UploadAnswer(6), true,
     "Internet Export|One or more orders already exist"},
    {"NothingToExport", UploadAnswer(4), false, "Internet Export|No data found to export"},
    {"ServerError", UploadAnswer(-2), false,
     "Internet Export|Error in WebService. Please see the log of WebService"},
    {"Fault", FaultAnswer(), false,
     "Internet Export|Caught exception while handling request to web service"},
    {"NotXml", QByteArray("Internal error"), false, "Internet Export|Error data"},
};

INSTANTIATE_TEST_SUITE_P(Server, UploadOutcomeTest, ::testing::ValuesIn(kUploadOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, FaultIsKeptAsErrUploadUntilTheNextExportSucceeds) {
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), FaultAnswer());
    EXPECT_FALSE(ExportCounts(ExportState()));
    // The raw fault answer is stored byte for byte, and the next successful export deletes it.
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\Backup_XML\\ErrUpload.xml")), FaultAnswer());

    server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(0));
    EXPECT_TRUE(ExportCounts(ExportState()));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Backup_XML\\ErrUpload.xml")));
}

TEST_F(ExportTest, CountsTheDeviceCannotRemoveAfterwardsAreToldOnceAndSentAgainSafely) {
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    // The medium turns read-only while the upload is under way: the server
    // has the counts, the device cannot record or remove them.
    device.fs().setFaults({.readOnly = true});
    // The export still reports success because the server took the counts. It shows one message,
    // and the count file stays.
    EXPECT_TRUE(ExportCounts(ExportState()));
    device.fs().setFaults({});
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Internet Export|The counts reached")));
    EXPECT_TRUE(WorkingFiles().contains(QStringLiteral("3_1045_R7_3012_40.xml")));

    // Sent again, the laundry answers that it has them; the clean-up follows.
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(6));
    EXPECT_TRUE(ExportCounts(ExportState()));
    EXPECT_FALSE(WorkingFiles().contains(QStringLiteral("3_1045_R7_3012_40.xml")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\Export.pending")));
}

TEST_F(ExportTest, RouteKeptOnlyForItsCountsLeavesTheCatalog) {
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    // A second customer stays; 1045's only route was kept for its counts.
    catalog.GetAt(0)->GetDay(0)->GetRoute(0)->DelFlag = QStringLiteral("Y");
    // A second customer with its own day and route, so the catalog still has one customer after
    // 1045 leaves.
    auto other = std::make_unique<CCustomer>();
    other->CustNr = 2210;
    other->CustName = QStringLiteral("Care Home");
    other->CustID = 502;
    auto day = std::make_unique<CDay>();
    day->DayNr = 3;
    day->DayDesc = QStringLiteral("Wednesday");
    day->DayID = 43;
    day->AddRoute(QStringLiteral("C2"), QStringLiteral("Coastal"), 802, QString(),
                  QStringLiteral("N"), 0);
    other->AddDay(std::move(day));
    catalog.AddCustomer(std::move(other));

    ASSERT_TRUE(ExportCounts(ExportState()));
    const QString written =
        QString::fromLatin1(device.read(kWorking + QStringLiteral("Catalog.xml")));
    EXPECT_FALSE(written.contains(QStringLiteral("<CustNr>1045</CustNr>")));
    EXPECT_TRUE(written.contains(QStringLiteral("<CustNr>2210</CustNr>")));
    EXPECT_EQ(catalog.GetCount(), 1);
}

TEST_F(ExportTest, LastCustomerGoingTakesTheCatalogFileWithIt) {
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    catalog.GetAt(0)->GetDay(0)->GetRoute(0)->DelFlag = QStringLiteral("Y");
    // With the only customer gone, the count drops to 0 and Catalog.xml is deleted rather than
    // written empty.
    ASSERT_TRUE(ExportCounts(ExportState()));
    EXPECT_EQ(catalog.GetCount(), 0);
    EXPECT_FALSE(device.exists(kWorking + QStringLiteral("Catalog.xml")));
}

TEST_F(ExportTest, NothingStartedSendsAnEmptyDepartmentArray) {
    // Later avoids the question. Saving unmodified products only writes the customer file, so no
    // department is counted.
    props.ConfirmOrders = OrderConfirmation::Later;
    data.SetModified(true);
    data.SaveCustomerData();
    ASSERT_TRUE(device.exists(kWorking + QStringLiteral("3_1045_R7.xml")));
    EXPECT_TRUE(ExportCounts(ExportState()));
    const QString upload = Upload();
    EXPECT_TRUE(upload.contains(QStringLiteral(
        "<depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\"></depts>")))
        << upload.toStdString();
}

TEST_F(ExportTest, WithoutCustomerDataFileNothingIsAskedOrSent) {
    // Without the customer file, ExportCounts fails before any request or prompt.
    device.fs().remove(kWorking + QStringLiteral("3_1045_R7.xml"));
    EXPECT_FALSE(ExportCounts(ExportState()));
    EXPECT_TRUE(server.requestsFor(QStringLiteral("mervoTransferCounts5")).empty());
    EXPECT_TRUE(device.prompts().shown.isEmpty());
}

}  // namespace

namespace {

TEST_F(ExportTest, AnotherRouteWhoseCodeStartsTheSameKeepsItsCounts) {
    CountRoute();
    props.ConfirmOrders = OrderConfirmation::Now;
    // These names start with "3_1045_R7" but belong to route R7_2. Exporting R7 must leave both
    // files in place.
    device.write(kWorking + QStringLiteral("3_1045_R7_2.xml"), "<Cust>R7_2</Cust>");
    device.write(kWorking + QStringLiteral("3_1045_R7_2_3012_40.xml"), "<Prds>R7_2</Prds>");
    ASSERT_TRUE(ExportCounts(ExportState()));
    EXPECT_EQ(
        WorkingFiles(),
        QStringList({QStringLiteral("3_1045_R7_2.xml"), QStringLiteral("3_1045_R7_2_3012_40.xml"),
                     QStringLiteral("Catalog.xml"), QStringLiteral("Config.xml")}));
}

}  // namespace
