/*
 * Drives the task selection screen through the frame fixture: a helper writes data, shows and
 * starts the frame, and sends the start command so that the active view is the task selection
 * view. One test checks that the arrow keys move focus between the two buttons and that the
 * focused button sets the document's task, while Return and Right stay on the screen and Left goes
 * back. The other checks that clicking allocate moves on and resets the day number and the count
 * date.
 */
#include "app/FrameTestShell.h"

#include "app/TaskSelectionView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace

class TaskSelectionTest : public FrameTest {
protected:
    // Returns null when the active view is not a task selection view, so each test asserts against
    // null before it uses the result.
    TaskSelectionView* OpenTaskSelection() {
        WriteData(QStringLiteral("7"), {0, 1});
        frame.show();
        QApplication::setActiveWindow(&frame);
        EXPECT_TRUE(frame.Start());
        frame.OnScreenCommand(Cmd::Start);
        return qobject_cast<TaskSelectionView*>(frame.ActiveView());
    }
};

TEST_F(TaskSelectionTest, FocusedButtonDecidesTheTask) {
    TaskSelectionView* view = OpenTaskSelection();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->AllocateButton()->text(), QStringLiteral("Allocate to Departments"));
    EXPECT_EQ(view->OrderButton()->text(), QStringLiteral("Order for Linen Room"));
    EXPECT_EQ(doc.Task, 1);
    EXPECT_TRUE(view->AllocateButton()->hasFocus());

    PressKey(view->AllocateButton(), Qt::Key_Down);
    EXPECT_TRUE(view->OrderButton()->hasFocus());
    EXPECT_EQ(doc.Task, 0);
    PressKey(view->OrderButton(), Qt::Key_Up);
    EXPECT_EQ(doc.Task, 1);

    // Return and Right have nothing to advance to here.
    PressKey(view->AllocateButton(), Qt::Key_Return);
    PressKey(view->AllocateButton(), Qt::Key_Right);
    EXPECT_EQ(frame.CurrentScreen(), Screen::TaskSelection);
    EXPECT_EQ(frame.ActiveView(), view);

    PressKey(view->AllocateButton(), Qt::Key_Left);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
}

TEST_F(TaskSelectionTest, AllocateClearsTheDateAndStartsTheCount) {
    TaskSelectionView* view = OpenTaskSelection();
    ASSERT_NE(view, nullptr);
    doc.DayNr = 5;
    doc.CountDate = 1772618400;
    view->OrderButton()->setFocus();
    view->AllocateButton()->click();
    EXPECT_EQ(frame.CurrentScreen(), Screen::CustDay);
    EXPECT_EQ(doc.Task, 1);
    EXPECT_EQ(doc.DayNr, 0);
    EXPECT_EQ(doc.CountDate, 0);
}
