/*
 * Drives the allocation screen through the counting fixture. Each test opens Surgery's Cupboard
 * 12-5 from the department screen and enters counts with simulated keys. It then checks the To
 * Allocate figure, the stored q and aq of each product, the list columns and the cupboard's
 * written XML file. The printing tests switch AllowPrint on and read back the ticket files, or the
 * single message the prompts record. A parameterised suite runs two printer failures through the
 * same three allocations, and the language test rebuilds the app after each language.
 */
#include "allocation/AllocationScreens.h"
#include "allocation/CProdAllocateView.h"
#include "counting/CountingFixture.h"
#include "support/FakePrintSystem.h"

#include <QPushButton>

namespace {

// The allocation task on customer 1045: the department screen's first line
// is Surgery's Cupboard (12-5), whose products have the PAR levels 20
// (Bed sheet), 15 (Pillow case) and 6 (a product without description).
class AllocationTest : public CountingTest {
protected:
    // Copies every file of the allocation fixture folder into the device's backup folder and makes
    // the Log folder before the app is made, so the app starts from these files.
    void SetUp() override {
        const QDir fixtures(QStringLiteral(MERVO_FIXTURES_DIR "/allocation"));
        for (const QString& name : fixtures.entryList(QDir::Files))
            device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\") + name,
                         Fixture(QStringLiteral("allocation/") + name));
        device.fs().makeDir(QStringLiteral("\\Linen_XML\\Log"));
        MakeAllocationApp();
    }
    // Shared by SetUp and by the language test after CloseApp: the allocation screens are
    // registered, and ReplType and Task are set to 1, before any screen is opened.
    void MakeAllocationApp() {
        MakeApp();
        RegisterAllocationScreens(*frame);
        doc->ReplType = 1;
        doc->Task = 1;
    }
    // Enter on the department screen opens its first line, Surgery's Cupboard. The prompts raised
    // on the way are cleared, so each test counts only its own.
    CProdAllocateView* OpenAllocation() {
        OpenDepartments();
        Key(Qt::Key_Return);
        device.prompts().clear();
        return View();
    }
    // qobject_cast gives null when the active view is not the allocation view, as after the last
    // product sends the app back to the departments.
    CProdAllocateView* View() const {
        return qobject_cast<CProdAllocateView*>(frame->ActiveView());
    }
    // Types into the count field and confirms with Enter.
    void Allocate(const char* count) {
        // Select all and then Backspace empties the field, so the typed count replaces the old one
        // instead of being appended to it; Allocate("") therefore confirms an empty field.
        View()->CountField()->selectAll();
        Key(Qt::Key_Backspace);
        Type(count);
        Key(Qt::Key_Return);
    }
    // Department 12, cupboard 5 in the customer data, in the screen's order: q is the typed count
    // and aq the stored allocation, with -1 for none.
    CCP* Cupboard() { return doc->CustData().FindDeptByNr(12)->FindCPByNr(5); }
    // The cupboard's XML file as written to the working folder, read after the screen has stored
    // it.
    QString CupboardFile() { return Working("3_1045_R7_3012_40.xml"); }
};

// With PAR 20, typing 25 gives 0, 5 gives 15, 20 gives 0 and 0 gives 20. Typing alone, before
// Enter, updates the figure and enables Change.
TEST_F(AllocationTest, ToAllocateIsParLevelLessCountNeverBelowZero) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ParText(), QStringLiteral("20"));
    EXPECT_EQ(view->ToAllocateText(), QStringLiteral("20"));  // nothing counted yet
    EXPECT_FALSE(view->ChangeButton()->isEnabled());

    struct Case {
        const char* typed;
        const char* toAllocate;
    };
    for (const Case& c : {Case{"25", "0"}, Case{"5", "15"}, Case{"20", "0"}, Case{"0", "20"}}) {
        view->CountField()->selectAll();
        Key(Qt::Key_Backspace);
        Type(c.typed);
        EXPECT_EQ(view->ToAllocateText(), QString::fromLatin1(c.toAllocate)) << c.typed;
        EXPECT_TRUE(view->ChangeButton()->isEnabled()) << c.typed;
    }
    // A letter is refused as on the counting screen: the stored count (none
    // yet) comes back.
    Type("a");
    EXPECT_EQ(view->CountField()->text(), QString());
    EXPECT_EQ(view->ToAllocateText(), QStringLiteral("20"));
    EXPECT_EQ(device.prompts().of(QStringLiteral("message")).size(), 1);
}

// Bed sheet is counted 25 against PAR 20 and stores aq 0, and Pillow case 5 against 15 and stores
// 10. The third product is confirmed empty, which leaves its aq at -1 and its list cell blank.
TEST_F(AllocationTest, NextStoresTheAllocationAndTheListAndFilesShowIt) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    Allocate("25");  // PAR 20: nothing to allocate
    Allocate("5");   // PAR 15: 10
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 0);
    EXPECT_EQ(Cupboard()->GetProduct(1)->aq, 10);
    EXPECT_EQ(Column(view->List(), 1),
              QStringList({QStringLiteral("0"), QStringLiteral("10"), QString()}));
    Allocate("");  // not counted: not allocated

    // The last product is not counted: asked, and OK goes back to the departments.
    EXPECT_EQ(device.prompts().of(QStringLiteral("okCancel")).size(), 1);
    EXPECT_NE(DeptView(), nullptr);
    // The file keeps each product's q, x, dq (the PAR level) and aq in that order, separated by
    // CRLF and two tabs. The uncounted product is written with an empty q and aq -1.
    const QString file = CupboardFile();
    EXPECT_TRUE(
        file.contains(QStringLiteral("<q>25</q>\r\n\t\t<x>N</x>\r\n\t\t<dq>20</dq>\r\n\t\t"
                                     "<aq>0</aq>")))
        << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("<dq>15</dq>\r\n\t\t<aq>10</aq>")));
    EXPECT_TRUE(
        file.contains(QStringLiteral("<q></q>\r\n\t\t<x>N</x>\r\n\t\t<dq>6</dq>\r\n\t\t"
                                     "<aq>-1</aq>")));
    // The server sent the last one as an order item; here everything is counted.
    EXPECT_TRUE(file.contains(QStringLiteral("<f>Folded</f>\r\n\t\t<o>N</o>\r\n\t\t<n>0</n>")));
}

// Change switches to a field for the allocation itself, filled with the computed 15 (PAR 20 less
// count 5), and disables the count field. Typing 12 stores aq 12 while q stays 5.
TEST_F(AllocationTest, ChangedAllocationReopensInChangeMode) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    Allocate("5");
    // Back on Bed sheet, aq 15 equals To Allocate, so the screen opens in normal mode with the
    // button offering Change.
    ListStep(-1);
    EXPECT_FALSE(view->ChangeShown());
    EXPECT_EQ(view->ChangeButton()->text(), QStringLiteral("Change"));

    view->ChangeButton()->click();
    EXPECT_TRUE(view->ChangeShown());
    EXPECT_EQ(view->AllocatedField()->text(), QStringLiteral("15"));
    EXPECT_FALSE(view->CountField()->isEnabled());
    EXPECT_EQ(view->ChangeButton()->text(), QStringLiteral("Remove change"));
    Key(Qt::Key_Backspace);  // the field's text is selected
    Type("12");
    Key(Qt::Key_Return);
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 12);
    EXPECT_EQ(Cupboard()->GetProduct(0)->q, QStringLiteral("5"));
    EXPECT_EQ(Cell(view->List(), 0, 1), QStringLiteral("12"));

    // aq 12 against To Allocate 15 opens as it was left.
    ListStep(-1);
    EXPECT_TRUE(view->ChangeShown());
    EXPECT_EQ(view->ChangeButton()->text(), QStringLiteral("Remove change"));
    EXPECT_EQ(view->AllocatedField()->text(), QStringLiteral("12"));
    EXPECT_EQ(QApplication::focusWidget(), view->AllocatedField());
    EXPECT_EQ(view->ToAllocateText(), QStringLiteral("15"));

    // Remove change puts the computed quantity back.
    view->ChangeButton()->click();
    EXPECT_FALSE(view->ChangeShown());
    Key(Qt::Key_Return);
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 15);
}

// A recount replaces the allocation: a count of 8 gives 20 - 8 = 12. An empty recount puts aq back
// to -1 and blanks the list cell.
TEST_F(AllocationTest, RecountStoresWhatToAllocateShows) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    Allocate("5");
    ListStep(-1);
    Allocate("8");
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 12);
    ListStep(-1);
    Allocate("");
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, -1);
    EXPECT_EQ(Cell(view->List(), 0, 1), QString());
}

// In change mode -5 is refused as it is typed, with both messages, and Enter refuses the field
// with the 0 to 999 message. The field, the stored 15 and the current product all stay as they
// were.
TEST_F(AllocationTest, RefusedAllocationKeepsTheStoredValue) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    Allocate("5");
    ListStep(-1);
    view->ChangeButton()->click();
    device.prompts().clear();
    Key(Qt::Key_Backspace);
    Type("-5");
    // Every change is checked at once; "-" alone is no number.
    EXPECT_EQ(device.prompts().texts(),
              QStringList({QStringLiteral("Invalid data entered!"),
                           QStringLiteral("Please enter a number between 0 and 9999!")}));
    device.prompts().clear();
    Key(Qt::Key_Return);
    EXPECT_EQ(device.prompts().texts(),
              QStringList({QStringLiteral("Please enter a number between 0 and 999!")}));
    EXPECT_EQ(view->AllocatedField()->text(), QStringLiteral("15"));
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 15);
    EXPECT_EQ(doc->CurProductIndex, 0);
}

// With negative stock allowed the minus key is taken, but a lone "-" is no
// count: Enter refuses it with the counting screen's message and stores
// nothing, not a count of 0 that would allocate the whole PAR level.
TEST_F(AllocationTest, LoneMinusIsRefusedAsOnTheCountingScreen) {
    // Switches NegStockYN to Y in the backup customer file, reading and writing it as Latin-1,
    // before OpenAllocation loads it.
    const QString name = QStringLiteral("\\Linen_XML\\Backup_XML\\3_1045_R7.xml");
    device.write(name, QString::fromLatin1(device.read(name))
                           .replace(QStringLiteral("<NegStockYN>N</NegStockYN>"),
                                    QStringLiteral("<NegStockYN>Y</NegStockYN>"))
                           .toLatin1());
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(doc->NegStockYN, QStringLiteral("Y"));
    // The minus key is taken into the field and raises no prompt.
    Key(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(view->CountField()->text(), QStringLiteral("-"));
    EXPECT_TRUE(device.prompts().shown.isEmpty());
    Key(Qt::Key_Return);
    EXPECT_EQ(device.prompts().texts(), QStringList({QStringLiteral("Invalid data entered!")}));
    // Nothing is stored: q stays empty, aq -1, the list cell blank, the current product the same
    // and the cupboard not marked changed.
    EXPECT_EQ(Cupboard()->GetProduct(0)->q, QString());
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, -1);
    EXPECT_EQ(Cell(view->List(), 0, 1), QString());
    EXPECT_EQ(doc->CurProductIndex, 0);
    EXPECT_FALSE(Cupboard()->IsChanged());

    Allocate("-3");  // a negative count is a count: PAR level 20 + 3
    EXPECT_EQ(Cupboard()->GetProduct(0)->aq, 23);
}

// In every shipped language the list headers and the five labels must show unclipped. Each pass
// keeps a screenshot and then closes and rebuilds the app, so the next language starts on a fresh
// screen.
TEST_F(AllocationTest, AllocatedHeaderFitsInEveryShippedLanguage) {
    for (const QString& language : AllLanguages()) {
        UseLanguage(language);
        CProdAllocateView* view = OpenAllocation();
        ASSERT_NE(view, nullptr) << language.toStdString();
        EXPECT_EQ(ClippedHeaders(view->List()), QStringList()) << language.toStdString();
        EXPECT_EQ(ClippedLabels(view, {CProdAllocateView::IdSizeLabel,
                                       CProdAllocateView::IdParLabel,
                                       CProdAllocateView::IdCountLabel,
                                       CProdAllocateView::IdToAllocateLabel,
                                       CProdAllocateView::IdAllocatedLabel}),
                  QStringList())
            << language.toStdString();
        KeepScreenshot(QStringLiteral("allocation_") + language);
        CloseApp();
        MakeAllocationApp();
    }
}

// Moves in the sequence carry the allocated figure with its product. AllDown sends Bed sheet and
// its 15 to row 2, and Up brings them to row 1 with the current row following.
TEST_F(AllocationTest, SequenceMovesKeepTheAllocatedColumn) {
    CProdAllocateView* view = OpenAllocation();
    ASSERT_NE(view, nullptr);
    Allocate("5");  // Bed sheet: 15
    ListStep(-1);
    // Each move is one moved row, never the list filled again.
    int moved = 0;
    int reset = 0;
    // Counting the model's signals shows two rowsMoved and no modelReset over the two moves.
    QObject::connect(view->List()->model(), &QAbstractItemModel::rowsMoved, [&] { ++moved; });
    QObject::connect(view->List()->model(), &QAbstractItemModel::modelReset, [&] { ++reset; });
    frame->ExecuteCommand(Cmd::AllDown);
    EXPECT_EQ(Column(view->List(), 0),
              QStringList({QStringLiteral("Pillow case"), QString(), QStringLiteral("Bed sheet")}));
    EXPECT_EQ(Column(view->List(), 1), QStringList({QString(), QString(), QStringLiteral("15")}));
    EXPECT_EQ(doc->CurProductIndex, 2);
    frame->ExecuteCommand(Cmd::Up);
    EXPECT_EQ(Column(view->List(), 1), QStringList({QString(), QStringLiteral("15"), QString()}));
    EXPECT_EQ(view->List()->currentIndex().row(), 1);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(reset, 0);
}

// With AllowPrint, finishing all three products returns to the departments without the okCancel
// prompt and without a message. It leaves exactly one PDF that matches Ticket_1045_R7_12_5_*.pdf.
TEST_F(AllocationTest, FinishedCPPrintsItsTicketWhenPrintingIsAllowed) {
    doc->Props.AllowPrint = Flag::Of(true);
    OpenAllocation();
    Allocate("5");
    Allocate("5");
    Allocate("5");
    EXPECT_NE(DeptView(), nullptr);
    EXPECT_TRUE(device.prompts().of(QStringLiteral("okCancel")).isEmpty());
    const QStringList tickets =
        device.fs().find(QStringLiteral("\\Linen_XML\\Tickets\\Ticket_1045_R7_12_5_*.pdf"));
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_TRUE(
        device.read(QStringLiteral("\\Linen_XML\\Tickets\\") + tickets[0]).startsWith("%PDF"));
    EXPECT_TRUE(device.prompts().of(QStringLiteral("message")).isEmpty());
}

// A printer that cannot be reached and a queue that refuses the job (the
// print system's answer): told once, with the cause, and the allocation
// stays stored.
struct PrinterFailure {
    // Suffix of the test name, taken by the naming lambda below.
    const char* name;
    TicketPrinterKind kind;
    // Expected caption of the single message; start is how its text begins, and cause is text it
    // must contain.
    const char* caption;
    const char* start;
    const char* cause;
};

class PrinterFailureTest : public AllocationTest,
                           public ::testing::WithParamInterface<PrinterFailure> {};

// The fake print system's queue alloc_off refuses every job, and the ESC/POS port names a path
// that does not exist, so either printer kind fails. Three counts of 5 finish the cupboard. After
// that there is one message, the file still holds aq 15 against dq 20, and nothing was submitted.
TEST_P(PrinterFailureTest, IsToldOnceAndTheAllocationStaysStored) {
    const PrinterFailure& c = GetParam();
    FakePrintSystem system(QStringLiteral("alloc_off"));
    system.Install();
    system.refusal =
        QStringLiteral("Printer not accepting jobs. (server-error-not-accepting-jobs)");
    doc->Props.AllowPrint = Flag::Of(true);
    doc->Props.TicketPrinter = c.kind;
    doc->Props.EscPosPort = QStringLiteral("/dev/mervo-no-such-printer");
    OpenAllocation();
    Allocate("5");
    Allocate("5");
    Allocate("5");
    EXPECT_NE(DeptView(), nullptr);
    const auto messages = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].caption, QString::fromLatin1(c.caption));
    EXPECT_TRUE(messages[0].text.startsWith(QString::fromLatin1(c.start)))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromLatin1(c.cause)))
        << messages[0].text.toStdString();
    EXPECT_TRUE(CupboardFile().contains(QStringLiteral("<dq>20</dq>\r\n\t\t<aq>15</aq>")));
    EXPECT_TRUE(system.submitted.isEmpty());
}

// MissingThermalPrinter fails on opening the ESC/POS port and names the port. QueueRefusesTheJob
// reaches the print system, whose refusal is quoted under the Print caption.
const PrinterFailure kPrinterFailures[] = {
    {"MissingThermalPrinter", TicketPrinterKind::EscPos, "Init Failed...",
     "Failed to init PrinterCE\n", "/dev/mervo-no-such-printer"},
    {"QueueRefusesTheJob", TicketPrinterKind::Printer, "Print",
     "The allocation ticket was not printed.\n",
     "refused the job: Printer not accepting jobs. (server-error-not-accepting-jobs)"},
};

// Each instance is named after the name field of its parameter.
INSTANTIATE_TEST_SUITE_P(Allocation, PrinterFailureTest, ::testing::ValuesIn(kPrinterFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// After 12-5 is done and its ticket printed, the Print command on its department line prints
// again. The clock is set a minute later first, and two PDFs are then found in the Tickets folder.
TEST_F(AllocationTest, PrintCommandOnTheDepartmentScreenPrintsTheDoneLine) {
    doc->Props.AllowPrint = Flag::Of(true);
    OpenAllocation();
    Allocate("5");
    Allocate("5");
    Allocate("5");
    ASSERT_NE(DeptView(), nullptr);
    ListStep(-1);  // back to 12-5, which is done
    device.clock().set(device.clock().now().addSecs(60));
    frame->ExecuteCommand(Cmd::Print);
    EXPECT_EQ(device.fs().find(QStringLiteral("\\Linen_XML\\Tickets\\*.pdf")).size(), 2);
}

}  // namespace
