/*
 * Runs the ping, import, status and export commands of mervoctl against a local SOAP server. It
 * checks the exit statuses, the text on out and err, the requests the server saw and the files
 * left on the device. The settings point at the server's port. Run adds the device root and hooks
 * each HTTP transport's progress to the server, and ServeDownload primes the answers an import
 * needs. CountCupboard writes counts straight through the store classes, and a table-driven test
 * covers the ways the question about unexported counts can be answered.
 */
#include "ctl/CtlRun.h"
#include "server/HttpTransport.h"
#include "store/CCP.h"
#include "store/CCustomerData.h"
#include "store/CDept.h"
#include "support/TestDevice.h"
#include "support/TestSoapServer.h"

#include <QTextStream>

namespace {

// mervoctl run in-process on a test device, against a laundry server on 127.0.0.1.
class CtlTest : public DeviceTest {
protected:
    // The server listens on a port chosen at run time, so the settings are written for each test.
    void SetUp() override { WriteSettings(QString::number(server.port())); }

    // Rewrites the whole settings file; the ping test calls it again with a closed port.
    void WriteSettings(const QString& port) {
        device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties"),
                     "Language=English\nPlantCode=PLANT1\nPDA=PDA7\nHostIP=127.0.0.1\n"
                     "PortNumber=" +
                         port.toLatin1() +
                         "\nConfirmOrders=A\nWarPath=webservice2\nDebugModeActive=Y\n");
    }

    // Runs mervoctl with these arguments (the device root added); answers the exit status.
    int Run(QStringList arguments, const QString& input = QString(), bool terminal = false) {
        arguments << QStringLiteral("--device-root") << device.root();
        // Each transport the command creates forwards the byte counts it receives to
        // server.clientReceived.
        return RunCtl(arguments, input, terminal, &out, &err, [this](CHttpTransport& transport) {
            transport.SetProgressHandler([this](long long bytes) { server.clientReceived(bytes); });
        });
    }

    void ServeDownload() {
        // The probe and handshake answers come first, then the download answer for the transfer
        // call.
        server.answerProbeAndHandshake();
        server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"),
                         Fixture(QStringLiteral("exchange/download.xml")));
    }

    // Route R7 of customer 1045 on Wednesday, the Cupboard counted.
    void CountCupboard() {
        CCustomerData data;
        // Selects customer 1045, day 3 and route R7. The counts file checked later,
        // 3_1045_R7_3012_40.xml, carries these together with department 3012 and CP 40.
        ASSERT_TRUE(data.Select(QStringLiteral("R7"), 1045, 3, 33, QStringLiteral("Wednesday"),
                                QStringLiteral("Route 7"), 801, QStringLiteral("St. Mary's"), 501,
                                nullptr));
        // 0 is the result this test requires before FindDept and FindCP are used below.
        ASSERT_EQ(data.LoadProducts(3012, 40), 0);
        CCP* cp = data.FindDept(3012)->FindCP(40);
        // Every product of the CP gets the quantity 5.
        for (int i = 0; i < cp->GetProductCount(); ++i) cp->SetQuantityText(i, QStringLiteral("5"));
        data.CountDate = QStringLiteral("20260304");
        data.SetModified(true);
        data.SaveCustomerData();
    }

    QString out;
    QString err;
    TestSoapServer server;
};

TEST_F(CtlTest, PingReportsTheServerAndItsAbsence) {
    server.answerProbeAndHandshake();
    EXPECT_EQ(Run({QStringLiteral("ping")}), CtlSuccess);
    EXPECT_TRUE(out.contains(QStringLiteral("answers"))) << out.toStdString();
    EXPECT_TRUE(
        err.contains(QStringLiteral("Internet Import: Connecting to:\n    Host IP: "
                                    "127.0.0.1\n")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Internet Import: Connecting to laundry server\n")));
    // A successful ping makes exactly two requests: the probe and the handshake.
    EXPECT_EQ(server.requests().size(), 2u);

    WriteSettings(QString::number(TestSoapServer::closedPort()));
    EXPECT_EQ(Run({QStringLiteral("ping")}), CtlFailure);
    // A closed port gives a failure status, with the connection error reported on err.
    EXPECT_TRUE(err.contains(QStringLiteral(
        "Error internet connection: 12029: Attempt to connect to the server failed.\n")))
        << err.toStdString();
}

TEST_F(CtlTest, ImportAsksNothingWithoutCountsAndWritesTheData) {
    ServeDownload();
    EXPECT_EQ(Run({QStringLiteral("import")}), CtlSuccess) << err.toStdString();
    // The imported route file lands in Backup_XML.
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\Backup_XML\\3_1045_R7.xml")));
    EXPECT_TRUE(err.contains(QStringLiteral("Internet Import: Import finished successfully\n")));
    // With no counts on the device, no prompt to connect the device shows up in the log.
    EXPECT_FALSE(err.contains(QStringLiteral("Please connect device")));

    // Status reads the device as the app would show it.
    CountCupboard();
    EXPECT_EQ(Run({QStringLiteral("status")}), CtlSuccess);
    // The status layout: a plant header, then customer, day and route each indented two more
    // spaces, then one row per CP line with its number, name and Done or To Do. "exported" shows -
    // before any export.
    EXPECT_EQ(out,
              QStringLiteral("Plant 12: Orvik & Sons Laundry, Harbour Road 4, Bergen Vestland 5003 "
                             "(data version 7)\n"
                             "Customer 1045 St. Mary's\n"
                             "  Day 3 Wednesday\n"
                             "    Route R7 Route 7  exported: -\n"
                             "      12-5     Surgery-Cupboard                 Done\n"
                             "      12-6     Surgery-Trolley                  To Do\n"
                             "      3-1      Maternity-Store                  To Do\n"));
}

// The unexported-counts question answered by the options, by a terminal, or
// cancelled when there is neither.
struct CountsChoice {
    const char* name;
    QStringList options;
    const char* typed;  // answers on a terminal; null: no terminal
    int status;
    // Whether the server got new requests, that is, whether the import went on past the question.
    bool imported;
    // Whether the Cupboard's counts file is still on the device afterwards.
    bool countsKept;
};

class CtlImportChoiceTest : public CtlTest, public ::testing::WithParamInterface<CountsChoice> {};

TEST_P(CtlImportChoiceTest, OptionsAnswerTheQuestions) {
    const CountsChoice& choice = GetParam();
    ServeDownload();
    ASSERT_EQ(Run({QStringLiteral("import")}), CtlSuccess);
    CountCupboard();
    server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"),
                     Fixture(QStringLiteral("exchange/download.xml")));
    // Counts the requests made so far, so that imported looks only at requests made by the second
    // run.
    const size_t before = server.requests().size();

    QStringList arguments{QStringLiteral("import")};
    arguments << choice.options;
    EXPECT_EQ(Run(arguments, QString::fromLatin1(choice.typed ? choice.typed : ""),
                  choice.typed != nullptr),
              choice.status)
        << err.toStdString();
    EXPECT_EQ(server.requests().size() > before, choice.imported);
    EXPECT_EQ(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_40.xml")),
              choice.countsKept);
    // The question is written to err in every case, whether it is answered or not.
    EXPECT_TRUE(err.contains(QStringLiteral(
        "Internet Import: Not all counts are exported\n    Do you want to delete them ?\n")));
}

// Without a terminal and without an option, the import is cancelled. --yes alone still keeps the
// counts; only --delete-existing, or a further yes on a terminal, removes them. On the terminal,
// maybe is not taken as an answer.
const CountsChoice kChoices[] = {
    {"NoTerminalCancels", {}, nullptr, CtlFailure, false, true},
    {"Cancel", {QStringLiteral("--cancel")}, nullptr, CtlFailure, false, true},
    {"No", {QStringLiteral("--no")}, nullptr, CtlSuccess, true, true},
    {"YesAloneKeeps", {QStringLiteral("--yes")}, nullptr, CtlSuccess, true, true},
    {"DeleteExisting", {QStringLiteral("--delete-existing")}, nullptr, CtlSuccess, true, false},
    {"TerminalNo", {}, "n\n", CtlSuccess, true, true},
    {"TerminalYesYes", {}, "maybe\ny\nyes\n", CtlSuccess, true, false},
};

// Each instance is named after the name field of its row.
INSTANTIATE_TEST_SUITE_P(Ctl, CtlImportChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CtlTest, EveryCommandFirstFinishesAnImportAKillCutShort) {
    ServeDownload();
    ASSERT_EQ(Run({QStringLiteral("import")}), CtlSuccess) << err.toStdString();
    const QString backup = QStringLiteral("\\Linen_XML\\Backup_XML\\");
    const QByteArray catalog = device.read(backup + QStringLiteral("Catalog.xml"));
    // A kill after the commit: the set is staged and recorded, nothing moved.
    device.makeDirs(backup + QStringLiteral("Incoming"));
    device.write(backup + QStringLiteral("Incoming\\Catalog.xml"), catalog);
    device.write(backup + QStringLiteral("Incoming\\Commit.lst"),
                 "Mervo incoming data set 1\ndeleteExisting=N\nCatalog.xml\n");
    device.write(backup + QStringLiteral("3_1045_R7.xml.~a1b2c3"), "half");
    device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.~zzzzzz"), "half");

    // status is not an import, yet it finishes the interrupted one before doing its own work.
    EXPECT_EQ(Run({QStringLiteral("status")}), CtlSuccess) << err.toStdString();
    EXPECT_FALSE(device.fs().isDir(backup + QStringLiteral("Incoming")));
    EXPECT_FALSE(device.exists(backup + QStringLiteral("3_1045_R7.xml.~a1b2c3")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties.~zzzzzz")));
    // The set named only the catalog: the route files of the old set went with the switch.
    EXPECT_FALSE(device.exists(backup + QStringLiteral("3_1045_R7.xml")));
    // The catalog moved in from Incoming has the same bytes as before.
    EXPECT_EQ(device.read(backup + QStringLiteral("Catalog.xml")), catalog);
}

TEST_F(CtlTest, ExportSendsOneRouteAndReportsFailure) {
    ServeDownload();
    ASSERT_EQ(Run({QStringLiteral("import")}), CtlSuccess);
    // export needs a customer, a day and a route to pick the one route it sends.
    const QStringList route{QStringLiteral("export"), QStringLiteral("--customer"),
                            QStringLiteral("1045"),   QStringLiteral("--day"),
                            QStringLiteral("3"),      QStringLiteral("--route"),
                            QStringLiteral("R7")};

    // Nothing counted: the department screen's answer.
    EXPECT_EQ(Run(route), CtlFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("Export: There are no counts filled to be exported\n")))
        << err.toStdString();

    CountCupboard();
    // With status 4 from the server, the export fails and the counts file stays on the device.
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(4));
    EXPECT_EQ(Run(route + QStringList{QStringLiteral("--confirm"), QStringLiteral("Y")}),
              CtlFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("Internet Export: No data found to export\n")));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_40.xml")));

    // Status 6 counts as done.
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(6));
    // A lower-case n is accepted and sent as N.
    EXPECT_EQ(Run(route + QStringList{QStringLiteral("--confirm"), QStringLiteral("n")}),
              CtlSuccess);
    const auto uploads = server.requestsFor(QStringLiteral("mervoTransferCounts5"));
    // There is one upload per export run, and the String_4 field carries the --confirm value.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(uploads[0].body.find("<String_4>Y</String_4>"), std::string::npos);
    EXPECT_NE(uploads[1].body.find("<String_4>N</String_4>"), std::string::npos);
    // A successful export removes the CP's counts file.
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_40.xml")));
    EXPECT_EQ(Run({QStringLiteral("status")}), CtlSuccess);
    // After the export, the route shows the count date as its exported value.
    EXPECT_TRUE(out.contains(QStringLiteral("Route R7 Route 7  exported: 20260304\n")))
        << out.toStdString();
}

TEST_F(CtlTest, CommandLineMistakesAreUsageErrors) {
    // Running with no command at all is a usage error.
    EXPECT_EQ(Run({}), CtlUsage);
    EXPECT_EQ(Run({QStringLiteral("frobnicate")}), CtlUsage);
    EXPECT_TRUE(err.contains(QStringLiteral("unknown command")));
    // A non-numeric customer, conflicting --yes and --no, and a stray argument are all usage
    // errors.
    EXPECT_EQ(Run({QStringLiteral("export"), QStringLiteral("--customer"), QStringLiteral("x")}),
              CtlUsage);
    EXPECT_EQ(Run({QStringLiteral("import"), QStringLiteral("--yes"), QStringLiteral("--no")}),
              CtlUsage);
    EXPECT_EQ(Run({QStringLiteral("status"), QStringLiteral("extra")}), CtlUsage);
    // --help succeeds, and its text names each command.
    EXPECT_EQ(Run({QStringLiteral("--help")}), CtlSuccess);
    for (const char* command : {"ping", "import", "export", "status"})
        EXPECT_TRUE(out.contains(QLatin1String(command)));
    // None of these runs reached the server.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
