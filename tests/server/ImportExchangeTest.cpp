/*
 * These tests cover an import over the exchange fixture's test SOAP server, from the requests sent
 * to the files left on the device. A successful run sends a probe, a handshake and a download
 * request, then writes the new data set to the backup folder and only the catalog and config to
 * the working folder. A table of server faults checks that each one gives a single message and
 * leaves the data as it was, with ErrDownload.xml kept only after a fault answer. Further tests
 * cover the question about unexported counts, which is asked before any request, and the prompt
 * that asks for the device to be connected first. Expected answers are read from fixture files.
 */
#include "server/ExchangeFixture.h"

#include "store/DataFiles.h"

namespace {

// kFiles is the working folder and kBackup is inside it. Path joins them with a Latin-1 file name.
const char kFiles[] = "\\Linen_XML\\";
const char kBackup[] = "\\Linen_XML\\Backup_XML\\";

QString Path(const char* folder, const char* name) {
    return QString::fromLatin1(folder) + QString::fromLatin1(name);
}

// A device that has imported before: an earlier data set in both folders,
// with one route counted.
void SeedEarlierImport(TestDevice& device) {
    // Both folders hold an earlier set, and the working folder also holds route R7's counts file,
    // so the import asks the unexported-counts question.
    device.write(Path(kBackup, "Config.xml"), "<Config><FileVersion>7</FileVersion></Config>");
    device.write(Path(kBackup, "Catalog.xml"), "<Catalog>old</Catalog>");
    device.write(Path(kBackup, "3_1045_R7.xml"), "<Cust>old</Cust>");
    device.write(Path(kFiles, "Config.xml"), "<Config><FileVersion>7</FileVersion></Config>");
    device.write(Path(kFiles, "Catalog.xml"), "<Catalog>working</Catalog>");
    device.write(Path(kFiles, "3_1045_R7.xml"), "<Cust>counted</Cust>");
    device.write(Path(kFiles, "3_1045_R7_3012_40.xml"), "<Prds>counted</Prds>");
}

TEST_F(ExchangeTest, ImportSendsTheThreeRequestsAndWritesTheDownload) {
    // With the path cleared, the request path must be the default one asserted below.
    props.WarPath.clear();  // an empty web service path is the standard one
    ServeDownload();
    EXPECT_EQ(ImportFromServer(State(), true), ImportOutcome::Imported);

    const auto requests = server.requests();
    // Exactly three requests: a probe with an empty SOAPAction and an empty body, the handshake,
    // and the download carrying three strings from the fixture's properties.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.version, "HTTP/1.0");
        EXPECT_EQ(request.path, "/webservice2/OrvikWebService2?WSDL");
        EXPECT_TRUE(request.hasSoapAction);
    }
    EXPECT_EQ(requests[0].soapAction, "");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].soapAction, "OrvikServerConnect");
    EXPECT_EQ(
        QString::fromStdString(requests[1].body),
        RequestHead() + QStringLiteral("<soap:Body><ns0:OrvikServerConnect xmlns:ns0=\"urn:Orvik\">"
                                       "</ns0:OrvikServerConnect></soap:Body></soap:Envelope>"));
    EXPECT_EQ(requests[2].soapAction, "mervoTransferFixedInfo5");
    EXPECT_EQ(QString::fromStdString(requests[2].body),
              RequestHead() + QStringLiteral("<soap:Body><ns0:mervoTransferFixedInfo5 "
                                             "xmlns:ns0=\"urn:Orvik\"><String_1>PLANT1</String_1>"
                                             "<String_2>PDA7</String_2><String_3>7.03</String_3>"
                                             "</ns0:mervoTransferFixedInfo5></soap:Body>"
                                             "</soap:Envelope>"));

    // The new data set, byte for byte, and nothing else in the backup folder.
    const QDir expected(QStringLiteral(MERVO_FIXTURES_DIR "/exchange/imported"));
    QStringList names = expected.entryList(QDir::Files);
    EXPECT_EQ(device.fs().find(Path(kBackup, "*.*")), names);
    for (const QString& name : names) {
        EXPECT_EQ(device.read(QString::fromLatin1(kBackup) + name),
                  Fixture(QStringLiteral("exchange/imported/") + name))
            << name.toStdString();
    }
    // The plant details and the catalog reach the working folder; the rest
    // waits for the first load.
    EXPECT_EQ(device.fs().find(Path(kFiles, "*.*")),
              QStringList({QStringLiteral("Catalog.xml"), QStringLiteral("Config.xml")}));
    EXPECT_EQ(device.read(Path(kFiles, "Catalog.xml")),
              Fixture(QStringLiteral("exchange/imported/Catalog.xml")));
    EXPECT_EQ(device.read(Path(kFiles, "Config.xml")),
              Fixture(QStringLiteral("exchange/imported/Config.xml")));

    // No message prompt appears, and the statuses come in exactly this order, including the
    // fixture's port number.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    EXPECT_EQ(
        Statuses(),
        QStringList({QStringLiteral("Data call is established"),
                     QStringLiteral("Connecting to:\nHost IP: 127.0.0.1\nPort "
                                    "Number: ") +
                         QString::number(props.PortNumber),
                     QStringLiteral("Connected"), QStringLiteral("Connecting to laundry server"),
                     QStringLiteral("Connected"), QStringLiteral("Importing data, please wait"),
                     QStringLiteral("Saving data!"),
                     QStringLiteral("Import finished successfully")}));
    for (const auto& shown : device.prompts().of(QStringLiteral("status")))
        EXPECT_EQ(shown.caption, QStringLiteral("Internet Import"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Import finished successfully")));
    // A successful import sets reload.
    EXPECT_TRUE(reload);
}

// Every way the server can fail the import: one message, and the device's
// data exactly as before (a fault answer is kept as ErrDownload.xml).
struct ImportFault {
    const char* name;
    std::function<void(TestSoapServer&, CProperties&)> serve;
    const char* message;  // "caption|text"
    bool keepsFault;
};

class ImportFaultTest : public ExchangeTest, public ::testing::WithParamInterface<ImportFault> {};

TEST_P(ImportFaultTest, TellsOnceAndChangesNoData) {
    SeedEarlierImport(device);
    // A snapshot of the seeded data is taken before the fault is set up.
    const auto before = Snapshot();
    // Answering No keeps the seeded counts and lets the import go on to the server.
    device.prompts().yesNoCancelAnswers = {0};  // keep the counts and import
    GetParam().serve(server, props);

    EXPECT_EQ(ImportFromServer(State(), true), ImportOutcome::Failed);

    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_FALSE(Statuses().contains(QStringLiteral("Import finished successfully")));
    EXPECT_FALSE(Log().contains(QStringLiteral("Import finished successfully")));
    EXPECT_FALSE(reload);
    auto after = Snapshot();
    // take removes ErrDownload.xml from the snapshot, giving an empty value when it is absent.
    // What remains must equal the data before the import.
    EXPECT_EQ(after.take(QStringLiteral("/Backup_XML/ErrDownload.xml")).isEmpty(),
              !GetParam().keepsFault);
    EXPECT_EQ(after, before);
}

// Swaps the fixture's status 0 for the given one. For example, 1 must give "Invalid Plant code"
// and 42 must give "Error data". If the exact text is not found, the answer keeps status 0.
QByteArray DownloadWithStatus(int status) {
    QByteArray answer = Fixture(QStringLiteral("exchange/download.xml"));
    answer.replace(
        "<statusCode xsi:type=\"xsd:int\">0</statusCode>",
        "<statusCode xsi:type=\"xsd:int\">" + QByteArray::number(status) + "</statusCode>");
    return answer;
}

// Only HandshakeFault and DownloadFault send fault answers, and they are the only cases that keep
// ErrDownload.xml. An empty probe body passes the probe, while an HTML page does not.
// TruncatedProducts cuts the fixture just before product ID22, so the head is whole but the
// products are not.
const ImportFault kImportFaults[] = {
    {"NoHost", [](TestSoapServer&, CProperties& p) { p.HostIP.clear(); },
     "Error internet connection|Unable to connect to web server, please check if address is "
     "available!",
     false},
    {"PortZero", [](TestSoapServer&, CProperties& p) { p.PortNumber = 0; },
     "Error internet connection|Unable to connect to web server, please check if address is "
     "available!",
     false},
    {"Refused",
     [](TestSoapServer&, CProperties& p) { p.PortNumber = TestSoapServer::closedPort(); },
     "Error internet connection|12029: Attempt to connect to the server failed.", false},
    {"ProbeAnswersHtml",
     [](TestSoapServer& s, CProperties&) {
         s.setAnswer(QString(), QByteArray("<html><body>It works</body></html>"));
     },
     "Internet Import|IP address is not the address of laundry web services", false},
    {"HandshakeFault",
     [](TestSoapServer& s, CProperties&) {
         s.setAnswer(QString(), QByteArray());
         s.setAnswer(QStringLiteral("OrvikServerConnect"), FaultAnswer());
     },
     "Internet Import|Caught exception while handling request to web service", true},
    {"HandshakeRefusesPda", [](TestSoapServer& s, CProperties&) { s.answerProbeAndHandshake(3); },
     "Internet Import|PDA not set up for Mervo", false},
    {"DownloadFault",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), FaultAnswer());
     },
     "Internet Import|Caught exception while handling request to web service", true},
    {"InvalidPlant",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), DownloadWithStatus(1));
     },
     "Internet Import|Invalid Plant code", false},
    {"StatusOutsideTheTable",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), DownloadWithStatus(42));
     },
     "Internet Import|Error data", false},
    {"NoCustomers",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"),
                     ServerEnvelope("<ns0:MervoDownload><statusCode>0</statusCode>"
                                    "</ns0:MervoDownload><ns0:Download><fileVersion>7.03"
                                    "</fileVersion></ns0:Download><ns0:ArrayOfCust/>"));
     },
     "Internet Import|No customers are imported", false},
    {"MalformedDownload",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"),
                     QByteArray("<?xml version=\"1.0\"?><env:Envelope><env:Body>"
                                "<ns0:MervoDownload><statusCode>0</statusCode>"));
     },
     "Internet Import|Error data", false},
    {"TruncatedProducts",
     [](TestSoapServer& s, CProperties&) {
         s.answerProbeAndHandshake();
         QByteArray answer = Fixture(QStringLiteral("exchange/download.xml"));
         answer.truncate(answer.indexOf("<ns0:Prd id=\"ID22\""));
         s.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), answer);
     },
     "Internet Import|Error data", false},
};

// Test names come from each entry's name, so the names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Server, ImportFaultTest, ::testing::ValuesIn(kImportFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ErrDownload.xml survives a second failure of another kind and goes only when an import succeeds.
TEST_F(ExchangeTest, ErrDownloadStaysAfterAFaultUntilTheNextImportSucceeds) {
    server.answerProbeAndHandshake();
    server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), FaultAnswer());
    ASSERT_EQ(ImportFromServer(State(), true), ImportOutcome::Failed);
    EXPECT_EQ(device.read(Path(kBackup, "ErrDownload.xml")), FaultAnswer());

    // Another fault of a different kind leaves it too.
    server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), DownloadWithStatus(2));
    ASSERT_EQ(ImportFromServer(State(), true), ImportOutcome::Failed);
    EXPECT_TRUE(device.exists(Path(kBackup, "ErrDownload.xml")));

    ServeDownload();
    ASSERT_EQ(ImportFromServer(State(), true), ImportOutcome::Imported);
    EXPECT_FALSE(device.exists(Path(kBackup, "ErrDownload.xml")));
}

// A customer file with a counts file beside it is kept. One without counts is dropped, because the
// working folder is refreshed.
TEST_F(ExchangeTest, ImportKeepsCustomerFilesWithCountsAndDropsTheOthers) {
    device.write(Path(kFiles, "3_1045_R7.xml"), "<Cust>counted</Cust>");
    device.write(Path(kFiles, "3_1045_R7_3012_40.xml"), "<Prds>counted</Prds>");
    device.write(Path(kFiles, "3_2210_C2.xml"), "<Cust>opened, nothing counted</Cust>");
    device.prompts().yesNoCancelAnswers = {0};  // keep the counts
    ServeDownload();

    EXPECT_EQ(ImportFromServer(State(), true), ImportOutcome::Imported);
    EXPECT_EQ(device.read(Path(kFiles, "3_1045_R7.xml")), "<Cust>counted</Cust>");
    EXPECT_EQ(device.read(Path(kFiles, "3_1045_R7_3012_40.xml")), "<Prds>counted</Prds>");
    EXPECT_FALSE(device.exists(Path(kFiles, "3_2210_C2.xml")));
    EXPECT_TRUE(Log().contains(QStringLiteral("Button NO pressed")));
}

// The unexported-counts question and its answers.
struct CountsAnswer {
    const char* name;
    int question;    // 1 Yes, 0 No, -1 Cancel
    int sure;        // the "are you sure" answer after Yes
    bool contacted;  // the server was asked
    bool deleted;    // the counted files are gone afterwards
    const char* logLine;
};

class UnexportedCountsTest : public ExchangeTest,
                             public ::testing::WithParamInterface<CountsAnswer> {};

TEST_P(UnexportedCountsTest, AnswerDecidesWhatHappensToTheCounts) {
    const CountsAnswer& answer = GetParam();
    device.write(Path(kFiles, "3_1045_R7.xml"), "<Cust>counted</Cust>");
    device.write(Path(kFiles, "3_1045_R7_3012_40.xml"), "<Prds>counted</Prds>");
    // RouteCode is cleared only when the counts are deleted.
    data.RouteCode = QStringLiteral("R7");
    device.prompts().yesNoCancelAnswers = {answer.question};
    device.prompts().okCancelAnswers = {answer.sure};
    ServeDownload();

    const ImportOutcome outcome = ImportFromServer(State(), true);

    EXPECT_EQ(outcome, answer.contacted ? ImportOutcome::Imported : ImportOutcome::Declined);
    // Cancel means no request at all, so the question comes before the probe.
    EXPECT_EQ(server.requests().empty(), !answer.contacted);
    EXPECT_EQ(device.exists(Path(kFiles, "3_1045_R7_3012_40.xml")), !answer.deleted);
    EXPECT_EQ(device.exists(Path(kFiles, "3_1045_R7.xml")), !answer.deleted);
    EXPECT_EQ(data.RouteCode.isEmpty(), answer.deleted);
    EXPECT_TRUE(Log().contains(QString::fromLatin1(answer.logLine)));
    const auto asked = device.prompts().of(QStringLiteral("yesNoCancel"));
    // Asked exactly once, whatever the answer.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Internet Import"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Not all counts are exported\nDo you want to delete them ?"));
}

const CountsAnswer kCountsAnswers[] = {
    {"Cancel", -1, 1, false, false, "Button CANCEL pressed"},
    {"No", 0, 1, true, false, "Button NO pressed"},
    {"YesThenNo", 1, 2, true, false, "Button OK pressed"},
    {"YesTwice", 1, 1, true, true, "Button OK pressed"},
};

INSTANTIATE_TEST_SUITE_P(Server, UnexportedCountsTest, ::testing::ValuesIn(kCountsAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Yes and a confirmed deletion, but the download fails with status 2. The counts file must stay,
// so deletion waits for a successful download.
TEST_F(ExchangeTest, DeletingTheCountsWaitsForASuccessfulDownload) {
    device.write(Path(kFiles, "3_1045_R7_3012_40.xml"), "<Prds>counted</Prds>");
    device.prompts().yesNoCancelAnswers = {1};
    device.prompts().okCancelAnswers = {1};
    server.answerProbeAndHandshake();
    server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"), DownloadWithStatus(2));

    EXPECT_EQ(ImportFromServer(State(), true), ImportOutcome::Failed);
    EXPECT_EQ(device.read(Path(kFiles, "3_1045_R7_3012_40.xml")), "<Prds>counted</Prds>");
}

// The second argument false marks a manual import. Answering 2 to the connect prompt declines
// before any request is sent.
TEST_F(ExchangeTest, ManualImportAsksToConnectTheDeviceFirst) {
    device.prompts().okCancelAnswers = {2};
    EXPECT_EQ(ImportFromServer(State(), false), ImportOutcome::Declined);
    EXPECT_TRUE(server.requests().empty());
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Internet Import"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Please connect device to PC. Put in cradle or connect cable."));
}

}  // namespace
