/*
 * Drives the main frame through its screens using ScriptedView screens that share the fixture's
 * script object. That object decides whether a screen accepts, stays, can be left or is prepared,
 * and it records in calls which screen hooks ran. WriteData stores the data the frame reads in
 * Start. Commands then go in through OnScreenCommand or ExecuteCommand, and keys through PressKey
 * on the active view. The tests read back CurrentScreen, ActiveView, the Actions menu command ids
 * from ActionIds, soft key visibility and the device's prompt record.
 */
#include "app/FrameTestShell.h"

#include "app/TaskSelectionView.h"
#include "config/SettingsScreen.h"
#include "store/CCustomerData.h"
#include "store/CDept.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// sendEvent delivers the key synchronously, so the screen has handled it before the next check
// runs.
void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Turns a braced id list into a vector so it compares directly with ActionIds().
std::vector<std::uint32_t> Ids(std::initializer_list<std::uint32_t> ids) {
    return ids;
}

}  // namespace

TEST_F(FrameTest, StartScreenIgnoresBackEscapeAndLeft) {
    ASSERT_TRUE(frame.Start());
    CScreenView* start = frame.ActiveView();
    // Back is greyed on the start screen, and the keys and the Back command below must all leave
    // it in place.
    EXPECT_FALSE(frame.CommandAction(Cmd::Back)->isEnabled());
    EXPECT_EQ(ActionIds(), Ids({Cmd::Start, Cmd::Import, Cmd::Settings}));

    PressKey(start, Qt::Key_Escape);
    PressKey(start, Qt::Key_Left);
    frame.OnScreenCommand(Cmd::Back);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_EQ(frame.ActiveView(), start);
    EXPECT_TRUE(device.prompts().shown.isEmpty());
}

TEST_F(FrameTest, ActionsMenuFollowsSettingsTaskAndCountDate) {
    struct Case {
        int screen;
        const char* allowSeq;
        const char* allowPrint;
        int task;
        std::int64_t countDate;
        std::vector<std::uint32_t> expected;
    };
    // Change of order adds Up, AllUp, Down and AllDown, but on the product screen a non-zero count
    // date keeps only AllDown. Allocation keeps all four. With printing allowed, the department
    // screen offers Print under task 1 and Review under task 0.
    const std::vector<Case> cases = {
        {Screen::Prod, "N", "N", 0, 0, Ids({Cmd::NextProduct})},
        {Screen::Prod, "Y", "N", 0, 0,
         Ids({Cmd::NextProduct, Cmd::Up, Cmd::AllUp, Cmd::Down, Cmd::AllDown})},
        {Screen::Prod, "Y", "N", 0, 1772618400, Ids({Cmd::NextProduct, Cmd::AllDown})},
        {Screen::Prod, "N", "N", 0, 1772618400, Ids({Cmd::NextProduct})},
        {Screen::Allocate, "Y", "N", 1, 1772618400,
         Ids({Cmd::NextAllocate, Cmd::Up, Cmd::AllUp, Cmd::Down, Cmd::AllDown})},
        {Screen::Allocate, "N", "N", 1, 0, Ids({Cmd::NextAllocate})},
        {Screen::DeptCP, "N", "Y", 1, 0, Ids({Cmd::Products, Cmd::Export, Cmd::Print})},
        {Screen::DeptCP, "N", "Y", 0, 0, Ids({Cmd::Products, Cmd::Export, Cmd::Review})},
        {Screen::DeptCP, "N", "N", 1, 0, Ids({Cmd::Products, Cmd::Export})},
        {Screen::CustDay, "Y", "Y", 1, 0, Ids({Cmd::Department})},
        {Screen::Settings, "Y", "Y", 1, 0, Ids({Cmd::Ok, Cmd::Cancel})},
    };
    for (const Case& c : cases) {
        // Each flag is taken from the first character, 'Y' or 'N'.
        doc.Props.AllowProdChangeSeq = Flag::Of(*c.allowSeq == 'Y');
        doc.Props.AllowPrint = Flag::Of(*c.allowPrint == 'Y');
        doc.Task = c.task;
        doc.CountDate = c.countDate;
        frame.BuildScreenMenu(c.screen);
        EXPECT_EQ(ActionIds(), c.expected)
            << "screen " << c.screen << " seq " << c.allowSeq << " print " << c.allowPrint
            << " task " << c.task << " date " << c.countDate;
        EXPECT_EQ(frame.CurrentScreen(), c.screen);
        EXPECT_TRUE(frame.CommandAction(Cmd::Back)->isEnabled());
    }

    // The task selection screen has no Actions soft key; the next screen gets it back.
    frame.BuildScreenMenu(Screen::TaskSelection);
    EXPECT_TRUE(ActionIds().empty());
    EXPECT_TRUE(frame.SoftKey(1)->isHidden());
    frame.BuildScreenMenu(Screen::CustDay);
    EXPECT_FALSE(frame.SoftKey(1)->isHidden());

    // A greyed entry stays greyed through a rebuild of the menu.
    doc.Props.AllowProdChangeSeq = Flag::Of(true);
    doc.CountDate = 0;
    frame.BuildScreenMenu(Screen::Prod);
    // Index 1 of the product screen's menu is Up (NextProduct is index 0), so this greys Up only.
    doc.SetCommandEnabled(false, Screen::Prod, 1);
    EXPECT_FALSE(frame.CommandAction(Cmd::Up)->isEnabled());
    frame.BuildScreenMenu(Screen::DeptCP);
    frame.BuildScreenMenu(Screen::Prod);
    EXPECT_FALSE(frame.CommandAction(Cmd::Up)->isEnabled());
    EXPECT_TRUE(frame.CommandAction(Cmd::Down)->isEnabled());
}

TEST_F(FrameTest, MixedCatalogGoesThroughTaskSelectionBothWays) {
    // The values {0, 1} make a mixed catalog: ReplType becomes 3 and Start leads to task
    // selection.
    WriteData(QStringLiteral("7"), {0, 1});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    ASSERT_EQ(frame.CurrentScreen(), Screen::TaskSelection);
    EXPECT_EQ(doc.ReplType, 3);
    EXPECT_TRUE(frame.SoftKey(1)->isHidden());

    auto* tasks = qobject_cast<TaskSelectionView*>(frame.ActiveView());
    ASSERT_NE(tasks, nullptr);
    doc.DayNr = 4;
    doc.CountDate = 1772618400;
    // Choosing orders sets Task 0 and clears the day and count date set just before.
    tasks->OrderButton()->click();
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
    EXPECT_FALSE(frame.SoftKey(1)->isHidden());
    EXPECT_EQ(doc.Task, 0);
    EXPECT_EQ(doc.DayNr, 0);
    EXPECT_EQ(doc.CountDate, 0);

    frame.OnScreenCommand(Cmd::Back);
    EXPECT_EQ(frame.CurrentScreen(), Screen::TaskSelection);
    // Escape on task selection goes back to the start screen.
    PressKey(frame.ActiveView(), Qt::Key_Escape);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
}

TEST_F(FrameTest, SingleTypeCatalogStartsOnCustomerScreen) {
    // With the values {1, 2}, ReplType is 1 and Task 1, so task selection is skipped going forward
    // and going back.
    WriteData(QStringLiteral("7.03"), {1, 2});
    ASSERT_TRUE(frame.Start());
    PressKey(frame.ActiveView(), Qt::Key_Return);  // Advance on the start screen is Start
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
    EXPECT_EQ(doc.ReplType, 1);
    EXPECT_EQ(doc.Task, 1);
    frame.OnScreenCommand(Cmd::Back);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
}

TEST_F(FrameTest, WorkflowAsksTheScreensBeforeMoving) {
    WriteData(QStringLiteral("7"), {0});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    ASSERT_EQ(frame.CurrentScreen(), Screen::CustDay);

    // A screen that does not accept Advance keeps the frame on it; with acceptance, Right advances
    // just as the command does.
    script.accept = false;
    frame.OnScreenCommand(Cmd::Advance);
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
    script.accept = true;
    PressKey(frame.ActiveView(), Qt::Key_Right);
    ASSERT_EQ(frame.CurrentScreen(), Screen::DeptCP);

    frame.OnScreenCommand(Cmd::Advance);  // Products with Task 0
    ASSERT_EQ(frame.CurrentScreen(), Screen::Prod);
    // While nextStays is set, Advance stays on the product screen. Once it is cleared, Advance
    // returns to the department screen, and the all-done check has run once over the two advances.
    script.nextStays = true;
    frame.OnScreenCommand(Cmd::Advance);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Prod);
    script.nextStays = false;
    frame.OnScreenCommand(Cmd::Advance);
    EXPECT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    EXPECT_EQ(script.allDoneChecks, 1);

    // Up/Down reach the screen only while it asks for them.
    script.calls.clear();
    // The first Down arrives before Up/Down navigation is on, so only the second one reaches the
    // screen as HookStep. With Return not advancing, Return reaches the screen as HookTypedId.
    PressKey(frame.ActiveView(), Qt::Key_Down);
    frame.SetUpDownNavigation(true);
    PressKey(frame.ActiveView(), Qt::Key_Down);
    frame.SetReturnAdvances(false);
    PressKey(frame.ActiveView(), Qt::Key_Return);
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {Screen::DeptCP, ScriptedView::HookStep}, {Screen::DeptCP, ScriptedView::HookTypedId}};
    EXPECT_EQ(script.calls, expected);

    // A screen that refuses to be left keeps Back from moving.
    script.canLeave = false;
    frame.OnScreenCommand(Cmd::Back);
    EXPECT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    script.canLeave = true;
    frame.OnScreenCommand(Cmd::Back);
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
}

// The screen that is left has the last word (the department screen asks
// the occupancy there; ProdTest covers it): a refusal keeps it shown.
TEST_F(FrameTest, ScreenThatIsLeftCanKeepItselfBeforeTheSwitch) {
    WriteData(QStringLiteral("7"), {1});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    frame.OnScreenCommand(Cmd::Department);
    ASSERT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    CScreenView* deptView = frame.ActiveView();
    script.calls.clear();

    // The refused switch and the accepted one each ask the department screen to prepare once,
    // giving the two HookPrepare calls.
    script.prepared = false;
    frame.OnScreenCommand(Cmd::Products);
    EXPECT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    EXPECT_EQ(frame.ActiveView(), deptView);
    EXPECT_FALSE(deptView->isHidden());

    script.prepared = true;
    frame.OnScreenCommand(Cmd::Products);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Allocate);  // Task 1
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {Screen::DeptCP, ScriptedView::HookPrepare}, {Screen::DeptCP, ScriptedView::HookPrepare}};
    EXPECT_EQ(script.calls, expected);
}

TEST_F(FrameTest, ScreenThatCannotBeCreatedKeepsTheOldOne) {
    WriteData(QStringLiteral("7"), {0});
    // With no factory for the customer screen, Start cannot create it and the start screen stays
    // shown.
    frame.Views().Unregister(Screen::CustDay);
    ASSERT_TRUE(frame.Start());
    CScreenView* start = frame.ActiveView();
    frame.OnScreenCommand(Cmd::Start);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_EQ(frame.ActiveView(), start);
    EXPECT_FALSE(start->isHidden());

    // Settings without a settings screen says so and asks for no password.
    frame.OnScreenCommand(Cmd::Settings);
    EXPECT_EQ(frame.ActiveView(), start);
    EXPECT_TRUE(device.prompts().of(QStringLiteral("password")).isEmpty());
    EXPECT_EQ(device.prompts().of(QStringLiteral("message")).size(), 1);

    // With one: a wrong password stays, the right one opens it.
    frame.Views().Register(Screen::Settings, [this](CMainFrame* f, CMervoDoc* d) {
        return new ScriptedView(f, d, Screen::Settings, &script);
    });
    // No password answer is queued yet, so the first attempt counts as wrong. Both attempts open a
    // password prompt, hence the count of 2.
    frame.Views().SetEntryCheck(Screen::Settings, AskSettingsPassword);
    frame.OnScreenCommand(Cmd::Settings);
    EXPECT_EQ(frame.ActiveView(), start);
    device.prompts().passwordAnswers.push_back(true);
    frame.OnScreenCommand(Cmd::Settings);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Settings);
    EXPECT_EQ(device.prompts().of(QStringLiteral("password")).size(), 2);
}

TEST_F(FrameTest, ExportNeedsTheScreenAndTheServersAnswer) {
    WriteData(QStringLiteral("7"), {0});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    frame.OnScreenCommand(Cmd::Department);
    ASSERT_EQ(frame.CurrentScreen(), Screen::DeptCP);

    // The real export: without a customer data file there is nothing to send.
    frame.OnScreenCommand(Cmd::Export);
    EXPECT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    EXPECT_TRUE(device.prompts().shown.isEmpty());

    int exports = 0;
    std::vector<bool> imports;
    // The handler counts its calls and reports success.
    frame.SetExportHandler([&] { return ++exports > 0; });
    frame.SetImportHandler([&](bool automatic) { imports.push_back(automatic); });

    // A screen that cannot be left stops the export before the handler is called.
    script.canLeave = false;
    frame.OnScreenCommand(Cmd::Export);
    EXPECT_EQ(exports, 0);
    script.canLeave = true;

    frame.OnScreenCommand(Cmd::Export);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
    EXPECT_TRUE(imports.empty());

    frame.OnScreenCommand(Cmd::Department);
    // With automatic export, a successful export goes to the start screen and calls the import
    // handler with true.
    doc.Props.AutomaticExport = Flag::Of(true);
    frame.OnScreenCommand(Cmd::Export);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_EQ(imports, std::vector<bool>{true});
}

TEST_F(FrameTest, ExitStoresTheDepartmentColumnWhenItWasResized) {
    WriteData(QStringLiteral("7"), {0});
    ASSERT_TRUE(frame.Start());
    frame.OnScreenCommand(Cmd::Start);
    frame.OnScreenCommand(Cmd::Department);
    ASSERT_EQ(frame.CurrentScreen(), Screen::DeptCP);
    frame.show();
    // A resized column makes Exit ask the department screen to store its columns, once, before the
    // frame hides.
    doc.ColumnWidthChanged = true;
    script.calls.clear();
    frame.ExecuteCommand(Cmd::Exit);
    EXPECT_FALSE(frame.isVisible());
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {Screen::DeptCP, ScriptedView::HookColumns}};
    EXPECT_EQ(script.calls, expected);
}

TEST_F(FrameTest, NoCommandOrKeyLeavesTheFrameWithoutAScreen) {
    WriteData(QStringLiteral("7"), {0, 1});
    ASSERT_TRUE(frame.Start());
    frame.SetExportHandler([] { return true; });
    frame.SetImportHandler([](bool) {});
    frame.SetPrintHandler([] {});
    // Answers for the password and occupancy prompts are queued every step, so any dialog a
    // command opens gets a reply.
    const int keys[] = {Qt::Key_Up,    Qt::Key_Down, Qt::Key_Return,
                        Qt::Key_Right, Qt::Key_Left, Qt::Key_Escape};
    // Walk forward with each command in turn, pressing every key on the way.
    for (int round = 0; round < 3; ++round) {
        for (std::uint32_t command = Cmd::First; command <= Cmd::Last; ++command) {
            // nextStays alternates with each command so both outcomes of Advance are reached.
            script.nextStays = command % 2 == 0;
            device.prompts().passwordAnswers.push_back(true);
            device.prompts().occupancyAnswers.push_back(QStringLiteral("50"));
            frame.ExecuteCommand(command);
            frame.OnScreenCommand(command);
            for (int key : keys) {
                frame.SetUpDownNavigation(key == Qt::Key_Down);
                frame.SetReturnAdvances(round != 1);
                PressKey(frame.ActiveView(), key);
                ASSERT_NE(frame.ActiveView(), nullptr);
                ASSERT_GE(frame.CurrentScreen(), Screen::Start);
                ASSERT_LT(frame.CurrentScreen(), Screen::Count);
                EXPECT_FALSE(frame.ActiveView()->isHidden());
            }
            // Destroys views scheduled for deletion by a switch, so the next step cannot touch a
            // view that has already been replaced.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(FrameTest, F1AndF2OpenTheSoftKeyMenusFromTheKeypad) {
    ASSERT_TRUE(frame.Start());
    frame.show();
    // What is open once the key has been handled; closed again at once.
    auto openedBy = [&](int key) {
        QWidget* opened = nullptr;
        PressKey(frame.ActiveView(), key);
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                opened = QApplication::activePopupWidget();
                if (opened)
                    opened->hide();
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        return opened;
    };
    EXPECT_EQ(openedBy(Qt::Key_F1), frame.SoftKey(0)->menu());
    EXPECT_EQ(openedBy(Qt::Key_F2), frame.SoftKey(1)->menu());
    // The Actions key is hidden on the task selection screen: F2 opens nothing there.
    frame.SoftKey(1)->hide();
    EXPECT_EQ(openedBy(Qt::Key_F2), nullptr);
    EXPECT_EQ(openedBy(Qt::Key_F1), frame.SoftKey(0)->menu());
}

TEST_F(FrameTest, SoftKeyMenusOpenUpwardsInsideTheScreen) {
    ASSERT_TRUE(frame.Start());
    frame.move(100, 100);
    frame.show();
    // The frame's own area in global coordinates is the bound that every menu must stay inside.
    const QRect screen(frame.mapToGlobal(QPoint(0, 0)), frame.size());
    for (int i = 0; i < 3; ++i) {
        QToolButton* key = frame.SoftKey(i);
        QMenu* menu = key->menu();
        // The menu is asked to open below the key. It must instead end right above the key.
        menu->popup(key->mapToGlobal(QPoint(0, key->height())));
        const QRect placed = menu->geometry();
        // QRect::bottom is inclusive, so the row after the menu is bottom() + 1, which must be the
        // key's top edge.
        EXPECT_EQ(placed.bottom() + 1, key->mapToGlobal(QPoint(0, 0)).y()) << i;
        EXPECT_GE(placed.left(), screen.left()) << i;
        EXPECT_LE(placed.right(), screen.right()) << i;
        menu->hide();
    }
}
