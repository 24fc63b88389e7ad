// The app's whole road against a laundry server: import from the start
// screen, count a route, export it from the department screen, and the
// automatic import that follows.
#include "app/CMervoFormView.h"
#include "counting/CountingFixture.h"
#include "store/CPlantConfig.h"
#include "support/TestSoapServer.h"

#include <QAbstractButton>

namespace {

// The test server is a member, so it exists before SetUp and its port can go into the properties
// file. The window is shown and activated so that key presses reach it, and Start must succeed
// before Flush runs pending events.
class RoundTripTest : public CountingTest {
protected:
    void SetUp() override {
        device.write(QStringLiteral("\\Program Files\\Mervo\\Mervo.properties"),
                     "Language=English\nPlantCode=PLANT1\nPDA=PDA7\nHostIP=127.0.0.1\nPortNumber=" +
                         QByteArray::number(server.port()) +
                         "\nAutomaticExport=Y\nConfirmOrders=A\nWarPath=webservice2\n"
                         "ScanCustomerID=Y\nDebugModeActive=N\n");
        server.answerProbeAndHandshake();
        server.setAnswer(QStringLiteral("mervoTransferFixedInfo5"),
                         Fixture(QStringLiteral("exchange/download.xml")));
        // The upload answers with 0 here, and FailedExportKeepsTheCountsAndTheScreen swaps in -1
        // to make it fail.
        server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(0));

        doc = std::make_unique<CMervoDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        RegisterStartScreens(*frame);
        RegisterCountingScreens(*frame);
        frame->show();
        frame->activateWindow();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(frame->Start());
        Flush();
    }

    TestSoapServer server;
};

TEST_F(RoundTripTest, ImportCountExportAndImportAgain) {
    // An empty device: the Import button fetches the laundry's data.
    auto* start = qobject_cast<CMervoFormView*>(frame->ActiveView());
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(doc->PlantConfig().GetPlantName().isEmpty());
    device.prompts().okCancelAnswers = {1};  // device connected
    qobject_cast<QAbstractButton*>(start->Control(CMervoFormView::IdImport))->click();
    Flush();
    EXPECT_EQ(doc->PlantConfig().GetPlantName(), QStringLiteral("Orvik & Sons Laundry"));
    EXPECT_EQ(doc->ReplType, 999);
    EXPECT_EQ(server.requestsFor(QStringLiteral("mervoTransferFixedInfo5")).size(), 1u);

    // Count the route: every consumption point, so the export is offered.
    CDeptCPView* depts = OpenDepartments("1045");
    ASSERT_NE(depts, nullptr);
    EXPECT_EQ(Column(depts->List(), 1),
              QStringList({"Surgery-Cupboard", "Surgery-Trolley", "Maternity-Store"}));
    // Occupancy answers are used in order as the prompts come. The upload checks 85 for department
    // 3012 and 60 for department 3003.
    device.prompts().occupancyAnswers = {QStringLiteral("85"), QStringLiteral("85"),
                                         QStringLiteral("60")};
    Key(Qt::Key_Return);
    Count("7");
    Count("30");
    Count("2");
    Key(Qt::Key_Return);
    Count("11");
    // Set just before the last point, whose count completes the route and triggers the export
    // offer and its confirmation.
    device.prompts().okCancelAnswers = {1, 1};  // export them: yes; confirm: now
    Key(Qt::Key_Return);
    Count("4");
    Flush();

    const auto uploads = server.requestsFor(QStringLiteral("mervoTransferCounts5"));
    ASSERT_EQ(uploads.size(), 1u) << Messages().join(u'\n').toStdString();
    const QString upload = QString::fromStdString(uploads[0].body);
    // The upload carries String_4 Y and starts with the count date and customer ID 501.
    EXPECT_TRUE(
        upload.contains(QStringLiteral("<String_4>Y</String_4><Upload_5><countDate>"
                                       "20260304</countDate><custID>501</custID>")))
        << upload.toStdString();
    for (const char* product :
         {"<i>101</i><o>N</o><q>7</q>", "<i>102</i><o>N</o><q>30</q>", "<i>103</i><o>Y</o><q>2</q>",
          "<cpID>41</cpID>", "<i>104</i><o>N</o><q>11</q>", "<i>105</i><o>N</o><q>4</q>",
          "<deptID>3012</deptID><occ>85</occ>", "<deptID>3003</deptID><occ>60</occ>"})
        EXPECT_TRUE(upload.contains(QLatin1String(product))) << product;

    // Exported: the counts are gone, and the automatic import ran from the start screen.
    EXPECT_EQ(frame->CurrentScreen(), Screen::Start);
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7.xml")));
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7_3012_40.xml")));
    EXPECT_EQ(server.requestsFor(QStringLiteral("mervoTransferFixedInfo5")).size(), 2u);
    QStringList statuses;
    for (const auto& shown : device.prompts().of(QStringLiteral("status"))) statuses << shown.text;
    EXPECT_TRUE(statuses.contains(QStringLiteral("Export finished successfully")));
    EXPECT_EQ(statuses.last(), QStringLiteral("Import finished successfully"));
    EXPECT_TRUE(device.prompts().of(QStringLiteral("message")).isEmpty())
        << Messages().join(u'\n').toStdString();

    // The route can be counted again from the fresh download.
    depts = OpenDepartments("1045");
    ASSERT_NE(depts, nullptr);
    // All three points are "To Do" again.
    EXPECT_EQ(Column(depts->List(), 2), QStringList({"To Do", "To Do", "To Do"}));
}

TEST_F(RoundTripTest, FailedExportKeepsTheCountsAndTheScreen) {
    device.prompts().okCancelAnswers = {1};
    frame->OnScreenCommand(Cmd::Import);
    Flush();
    CDeptCPView* depts = OpenDepartments("1045");
    ASSERT_NE(depts, nullptr);
    device.prompts().occupancyAnswers = {QStringLiteral("85")};
    Key(Qt::Key_Return);
    Count("7");
    Count("30");
    Count("2");
    ASSERT_NE(DeptView(), nullptr);

    // Answering -1 makes the export fail with the message checked below.
    server.setAnswer(QStringLiteral("mervoTransferCounts5"), UploadAnswer(-1));
    device.prompts().clear();
    // These answers go to the export offer for the started route and then its confirmation.
    device.prompts().okCancelAnswers = {1, 2};  // export the started route; confirm later
    frame->OnScreenCommand(Cmd::Export);
    Flush();

    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);
    const auto messages = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Internet Export"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Error in Vestrum server"));
    EXPECT_TRUE(Working("3_1045_R7_3012_40.xml").contains(QStringLiteral("<q>30</q>")));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\Catalog.xml")));
    EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\Config.xml")));
    // The counted first point stays "Done", and the screen is not left.
    EXPECT_EQ(Column(DeptView()->List(), 2), QStringList({"Done", "To Do", "To Do"}));
}

}  // namespace
