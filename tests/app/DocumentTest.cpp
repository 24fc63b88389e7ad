/*
 * Checks the document class: saving the current customer data as XML files under \Linen_XML, the
 * log that follows the document's debug setting, and text lookups that fall back to a built-in
 * default.
 */
#include "app/CMervoDoc.h"
#include "config/Log.h"
#include "store/CCustomerData.h"
#include "support/TestDevice.h"

namespace {

// The selected customer data with one started consumption point: product
// 1 counted, product 2 (an order item) still empty with a server quantity of 5.
void FillCustomerData(CCustomerData& data) {
    // Day 3, customer 7, route R1, department ID 12 and CP ID 40 make up the product file name
    // 3_7_R1_12_40.xml read below.
    data.RouteCode = QStringLiteral("R1");
    data.CustNr = 7;
    data.DayNr = 3;
    auto dept = std::make_unique<CDept>();
    dept->DeptID = 12;
    auto cp = std::make_unique<CCP>();
    cp->CPID = 40;
    cp->AddProduct(1, QStringLiteral("A"), QStringLiteral("Sheet"), QString(), QString(),
                   QStringLiteral("N"), 10, QStringLiteral("2"), QStringLiteral("N"), 0, -1);
    cp->AddProduct(2, QStringLiteral("B"), QStringLiteral("Towel"), QString(), QString(),
                   QStringLiteral("Y"), 10, QString(), QStringLiteral("N"), 5, -1);
    dept->AddCP(std::move(cp));
    data.AddDept(std::move(dept));
    // Marked modified so the save has work to do and the test can see the flag cleared afterwards.
    data.SetModified(true);
}

}  // namespace

using DocumentTest = DeviceTest;

TEST_F(DocumentTest, SaveBeforeExportCompletesQuantitiesOnlyWithBde) {
    const struct {
        bool bde;
        bool bdeStep;
        const char* expected;
    } cases[] = {{true, true, "<q>5</q>"}, {false, true, "<q></q>"}, {true, false, "<q></q>"}};
    device.fs().makeDir(QStringLiteral("\\Linen_XML"));
    for (const auto& c : cases) {
        CMervoDoc doc;
        doc.Props.BDE = Flag::Of(c.bde);
        FillCustomerData(doc.CustData());
        // Reset so each case counts only its own wait cursors.
        device.prompts().waitCursorShows = 0;
        doc.SaveCurrentData(c.bdeStep);
        const QByteArray products = device.read(QStringLiteral("\\Linen_XML\\3_7_R1_12_40.xml"));
        // Slices from product 2's id onward so the checks see the towel's fields, not the sheet's.
        const QByteArray towel = products.mid(products.indexOf("<i>2</i>"));
        EXPECT_TRUE(towel.contains(c.expected)) << c.bde << c.bdeStep << towel.constData();
        // The "<x>Y</x>" field appears exactly when the quantity was filled in.
        EXPECT_EQ(towel.contains("<x>Y</x>"), QByteArray(c.expected) == "<q>5</q>");
        EXPECT_TRUE(device.exists(QStringLiteral("\\Linen_XML\\3_7_R1.xml")));
        EXPECT_FALSE(doc.CustData().IsModified());
        EXPECT_GE(device.prompts().waitCursorShows, 1);
    }
}

TEST_F(DocumentTest, LogFollowsTheDocumentsDebugSetting) {
    CMervoDoc doc;
    const QString log = QStringLiteral("\\Linen_XML\\Log\\Mervo.log");
    device.makeDirs(QStringLiteral("\\Linen_XML\\Log"));
    doc.Props.DebugModeActive = Flag::Of(false);
    // With debug explicitly off, nothing is written and the log file is never created.
    WriteLog(QString(), QStringLiteral("hidden"), false, 0);
    EXPECT_FALSE(device.exists(log));
    doc.Props.DebugModeActive = {Flag::Unset};  // only an explicit off stops the log
    WriteLog(QString(), QStringLiteral("shown"), false, 0);
    // With an empty first argument, the logged line is a tab, the message and a newline.
    EXPECT_EQ(device.read(log), QByteArray("\tshown\n"));
}

TEST_F(DocumentTest, TextFallsBackToTheBuiltInDefault) {
    CMervoDoc doc;
    // The text file holds key=value lines, here key 23.
    device.write(QStringLiteral("\\Program Files\\Mervo\\Orvik_Test.txt"), "23=Aktionen\n");
    doc.LangTable.SetFileName(QStringLiteral("\\Program Files\\Mervo\\Orvik_Test.txt"));
    doc.LangTable.Load();
    EXPECT_EQ(doc.Text(QStringLiteral("23"), QStringLiteral("Actions")),
              QStringLiteral("Aktionen"));
    // Text also takes a numeric key. Key 27 is missing from the file, so the given default comes
    // back.
    EXPECT_EQ(doc.Text(27, QStringLiteral("Help")), QStringLiteral("Help"));
}
