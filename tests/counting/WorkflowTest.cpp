/*
 * Drives one whole count by key presses on the department and product screens. It then checks,
 * byte for byte, the files the counts are saved to, the export offer after the last line, and that
 * a fresh app start reads the same state back. The fixture's prompt queues answer the occupancy
 * and OK/Cancel questions in the order the app raises them, and Working reads a file as stored on
 * the device.
 */
#include "counting/CountingFixture.h"

namespace {

// The exact bytes expected in the Surgery-Cupboard file after the counts 12, 007 and 3: the CRLF
// line ends and tab indents are part of the check, and the typed 007 is stored as 7.
const char kCountedCupboard[] =
    "<Prds>"
    "\r\n\t<Prd>\r\n\t\t<i>101</i>\r\n\t\t<c>BS</c>\r\n\t\t<d>Bed sheet</d>\r\n\t\t<s>160x260</s>"
    "\r\n\t\t<f>Folded</f>\r\n\t\t<o>N</o>\r\n\t\t<n>10</n>\r\n\t\t<q>12</q>\r\n\t\t<x>N</x>"
    "\r\n\t\t<dq>8</dq>\r\n\t\t<aq>0</aq>\r\n\t\t<cs>1</cs>\r\n\t</Prd>"
    "\r\n\t<Prd>\r\n\t\t<i>102</i>\r\n\t\t<c>PC</c>\r\n\t\t<d>Pillow case</d>\r\n\t\t<s>60x80</s>"
    "\r\n\t\t<f>Folded</f>\r\n\t\t<o>N</o>\r\n\t\t<n>20</n>\r\n\t\t<q>7</q>\r\n\t\t<x>N</x>"
    "\r\n\t\t<dq>25</dq>\r\n\t\t<aq>18</aq>\r\n\t\t<cs>2</cs>\r\n\t</Prd>"
    "\r\n\t<Prd>\r\n\t\t<i>103</i>\r\n\t\t<c>BL</c>\r\n\t\t<d>Blanket</d>\r\n\t\t<s>150x220</s>"
    "\r\n\t\t<f>Folded</f>\r\n\t\t<o>Y</o>\r\n\t\t<n>0</n>\r\n\t\t<q>3</q>\r\n\t\t<x>N</x>"
    "\r\n\t\t<dq>6</dq>\r\n\t\t<aq>3</aq>\r\n\t\t<cs>3</cs>\r\n\t</Prd>"
    "\r\n</Prds>";

TEST_F(CountingTest, WholeCountWithKeysIsStoredAndSurvivesARestart) {
    CDeptCPView* depts = OpenDepartments("1045");
    ASSERT_NE(depts, nullptr);
    EXPECT_EQ(Column(depts->List(), 0), QStringList({"12-5", "12-6", "3-1"}));
    EXPECT_EQ(Column(depts->List(), 1),
              QStringList({"Surgery-Cupboard", "Surgery-Trolley", "Maternity-Store"}));
    EXPECT_EQ(Column(depts->List(), 2), QStringList({"To Do", "To Do", "To Do"}));

    // Enter picks the selected line; the occupancy comes first.
    device.prompts().occupancyAnswers = {QStringLiteral("85")};
    Key(Qt::Key_Return);
    CProdView* prod = ProdView();
    ASSERT_NE(prod, nullptr);
    EXPECT_EQ(Column(prod->List(), 0), QStringList({"Bed sheet", "Pillow case", "Blanket"}));
    EXPECT_EQ(prod->KindText(), QStringLiteral("ON STOCK"));
    EXPECT_EQ(prod->OrderText(), QStringLiteral("10"));  // uncounted: the norm level

    prod->Entry()->selectAll();
    Type("12");
    // The norm of 10 minus the 12 counted gives -2, and the order field updates while typing,
    // before Return confirms.
    EXPECT_EQ(prod->OrderText(), QStringLiteral("-2"));  // above the norm: a negative order
    Key(Qt::Key_Return);
    // Count types a value and confirms it: first the pillow case, then the blanket, whose kind
    // reads ORDER instead of ON STOCK.
    Count("007");
    EXPECT_EQ(prod->KindText(), QStringLiteral("ORDER"));
    Count("3");

    depts = DeptView();
    ASSERT_NE(depts, nullptr);
    EXPECT_EQ(Column(depts->List(), 2), QStringList({"Done", "To Do", "To Do"}));
    EXPECT_EQ(doc->DeptLineIndex, 1);  // the next line is proposed
    // The CP file is checked only after its last product is confirmed; ShutdownSignalTest shows it
    // holds no count after the first product alone.
    EXPECT_EQ(Working("3_1045_R7_3012_40.xml"), QString::fromLatin1(kCountedCupboard));
    const QString custFile = Working("3_1045_R7.xml");
    EXPECT_TRUE(custFile.contains(QStringLiteral("<CountDate>20260304</CountDate>")));
    EXPECT_TRUE(
        custFile.contains(QStringLiteral("<DeptID>3012</DeptID>\r\n\t\t\t<DeptNr>12</DeptNr>"
                                         "\r\n\t\t\t<DeptName>Surgery</DeptName>"
                                         "\r\n\t\t\t<Occ>85</Occ>")));
    // The Status element is matched right after the Cupboard's CPName, so the 2 is tied to the
    // counted CP and not to another line.
    EXPECT_TRUE(
        custFile.contains(QStringLiteral("<CPName>Cupboard</CPName>\r\n\t\t\t\t\t<Status>2<")));
    // The department list is closed, and the file ends with no trailing line break.
    EXPECT_TRUE(custFile.endsWith(QStringLiteral("\r\n\t</Depts>\r\n</Cust>")));

    // The two other lines; after the last the export is offered.
    device.prompts().occupancyAnswers = {QStringLiteral("85"), QStringLiteral("60")};
    // The 1 lets the export offered after the last line go on to its connection attempt.
    device.prompts().okCancelAnswers = {1};
    Key(Qt::Key_Return);
    Count("5");
    Key(Qt::Key_Return);
    Count("4");
    EXPECT_EQ(Column(DeptView()->List(), 2), QStringList({"Done", "Done", "Done"}));
    // of() filters the recorded prompts by kind, so the last okCancel is the export offer.
    const auto asked = device.prompts().of(QStringLiteral("okCancel"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().caption, QStringLiteral("Select department"));
    EXPECT_EQ(asked.last().text,
              QStringLiteral("All departments are counted!\nDo you want to export them ?"));
    // Without a server address the export stops at once; nothing pretends success.
    EXPECT_EQ(frame->CurrentScreen(), Screen::DeptCP);
    EXPECT_EQ(device.prompts().of(QStringLiteral("message")).last().text,
              QStringLiteral("Unable to connect to web server, please check if address is "
                             "available!"));

    // Leave and start again: the counts are still there.
    CloseApp();
    // MakeApp builds a new app over the same device files, so only what was written to disk can
    // show up after this.
    MakeApp();
    depts = OpenDepartments("1045");
    ASSERT_NE(depts, nullptr);
    EXPECT_EQ(Column(depts->List(), 2), QStringList({"Done", "Done", "Done"}));
    // Reopening the route leaves the Cupboard file byte-identical.
    EXPECT_EQ(Working("3_1045_R7_3012_40.xml"), QString::fromLatin1(kCountedCupboard));
    // This is the file of the last line counted, and it holds that line's final Count of 4.
    EXPECT_TRUE(Working("3_1045_R7_3003_42.xml").contains(QStringLiteral("<q>4</q>")));
}

}  // namespace
