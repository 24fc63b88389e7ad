/*
 * Checks the small modal dialogs on the test device: OK/Cancel, Yes/No/Cancel and the self-closing
 * status pop-up. Each test queues a zero-delay single-shot timer on the dialog before calling
 * DoModal. Its checks and its button press therefore run inside the dialog's own event loop once
 * the dialog is up. DoModal's return value, and Answer where there is one, then show which path
 * closed it. Building a dialog is expected to lower the device's on-screen keyboard flag.
 */
#include "app/CColorLabel.h"
#include "app/CDlgOkCancel.h"
#include "app/CDlgStatus.h"
#include "app/CDlgYesNoCancel.h"
#include "support/TestDevice.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include <functional>

// DeviceTest supplies the device whose prompt record holds the keyboard flag.
class DialogsTest : public DeviceTest {};

TEST_F(DialogsTest, OkCancelShowsTheCallersTextsAndAnswersByButton) {
    struct Case {
        std::function<QPushButton*(CDlgOkCancel&)> press;
        int expected;
    };
    const Case cases[] = {
        {[](CDlgOkCancel& d) { return d.OkButton(); }, QDialog::Accepted},
        {[](CDlgOkCancel& d) { return d.CancelButton(); }, QDialog::Rejected},
    };
    // The keyboard flag is raised again before each construction, so the check after it proves
    // that this construction lowered it.
    for (const Case& c : cases) {
        device.prompts().keyboardUp = true;
        CDlgOkCancel dialog;
        EXPECT_FALSE(device.prompts().keyboardUp);  // the keyboard would cover the dialog
        // An empty Cancel text is passed and must reach the button unchanged.
        dialog.SetTexts(QStringLiteral("Export"), QStringLiteral("Send the counts now?"),
                        QStringLiteral("Send"), QString());
        // The timer belongs to the dialog and fires only once DoModal's loop is running, so the
        // click ends that loop with the case's result.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Export"));
            EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("Send the counts now?"));
            EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("Send"));
            EXPECT_TRUE(dialog.CancelButton()->text().isEmpty());
            // The dialog keeps a fixed 215 by 100 size whatever texts it is given.
            EXPECT_EQ(dialog.size(), QSize(215, 100));
            c.press(dialog)->click();
        });
        EXPECT_EQ(dialog.DoModal(), c.expected);
    }
}

TEST_F(DialogsTest, OkCancelWrapsALongMessageInsideTheDialog) {
    CDlgOkCancel dialog;
    dialog.SetTexts(QStringLiteral("Title"),
                    QStringLiteral("A message that is far too long for one line of this small "
                                   "dialog and must wrap"),
                    QStringLiteral("OK"), QStringLiteral("Cancel"));
    QTimer::singleShot(0, &dialog, [&] {
        const QLabel* message = dialog.MessageLabel();
        EXPECT_TRUE(message->wordWrap());
        // Word wrap must keep the long message inside the dialog and above the OK button, not push
        // it past the dialog's edge.
        EXPECT_TRUE(dialog.rect().contains(message->geometry()));
        EXPECT_LE(message->geometry().bottom(), dialog.OkButton()->geometry().top());
        // reject ends DoModal with Rejected once the layout has been checked.
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

TEST_F(DialogsTest, YesNoCancelAnswerTellsYesFromNo) {
    struct Case {
        std::function<void(CDlgYesNoCancel&)> act;
        int result;
        int answer;
    };
    // Yes and No both accept the dialog, so only Answer tells them apart (1 and 0). Cancel and
    // closing reject it and leave Answer at -1.
    const Case cases[] = {
        {[](CDlgYesNoCancel& d) { d.YesButton()->click(); }, QDialog::Accepted, 1},
        {[](CDlgYesNoCancel& d) { d.NoButton()->click(); }, QDialog::Accepted, 0},
        {[](CDlgYesNoCancel& d) { d.CancelButton()->click(); }, QDialog::Rejected, -1},
        // Closing the window (or Escape) takes the Cancel path.
        {[](CDlgYesNoCancel& d) { d.close(); }, QDialog::Rejected, -1},
    };
    for (const Case& c : cases) {
        device.prompts().keyboardUp = true;
        CDlgYesNoCancel dialog;
        EXPECT_FALSE(device.prompts().keyboardUp);
        // Before any button is pressed, Answer is -1.
        EXPECT_EQ(dialog.Answer(), -1);
        dialog.SetTexts(QStringLiteral("Save the changes?"), QStringLiteral("Products"),
                        QStringLiteral("Yes"), QStringLiteral("No"), QString());
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("Save the changes?"));
            EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Products"));
            EXPECT_EQ(dialog.NoButton()->text(), QStringLiteral("No"));
            EXPECT_TRUE(dialog.CancelButton()->text().isEmpty());
            c.act(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.Answer(), c.answer);
    }
}

// The status pop-up sits low on the main window, taller for a two-line
// message, and closes itself when its two-second timer fires (the timer's
// event is delivered here directly, so nothing waits).
TEST_F(DialogsTest, StatusPlacesItselfByTheMessageAndClosesOnItsTimer) {
    QWidget window;
    // The window sits at (300, 200) with size 240 by 320. The expected placements below are
    // offsets from its top-left corner.
    window.setGeometry(300, 200, 240, 320);
    window.show();
    const struct {
        QString message;
        QRect placement;
    } cases[] = {
        {QStringLiteral("Connecting to the laundry server"), QRect(27, 90, 184, 60)},
        {QStringLiteral("Products received:\n1234"), QRect(27, 70, 184, 100)},
    };
    for (const auto& c : cases) {
        CDlgStatus dialog(&window);
        dialog.SetTexts(QStringLiteral("Internet Import"), c.message);
        bool checked = false;
        QTimer::singleShot(0, &dialog, [&] {
            // The dialog's geometry is compared in the same coordinates as the window's, so the
            // table offsets are shifted by the window origin.
            EXPECT_EQ(dialog.geometry(), c.placement.translated(300, 200));
            EXPECT_TRUE(window.geometry().contains(dialog.frameGeometry()));
            EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Internet Import"));
            EXPECT_EQ(dialog.MessageLabel()->text(), c.message);
            EXPECT_TRUE(dialog.rect().contains(dialog.MessageLabel()->geometry()));
            EXPECT_GT(dialog.MessageLabel()->geometry().top(),
                      dialog.TitleLabel()->geometry().bottom());
            EXPECT_EQ(dialog.TimeoutMs(), 2000);
            ASSERT_NE(dialog.TimerId(), 0);
            // Another timer's tick leaves it up; its own closes it.
            QTimerEvent other(dialog.TimerId() + 1000);
            QCoreApplication::sendEvent(&dialog, &other);
            EXPECT_TRUE(dialog.isVisible());
            QTimerEvent tick(dialog.TimerId());
            // Delivering the dialog's own timer id closes it with Accepted and resets TimerId to
            // 0.
            QCoreApplication::sendEvent(&dialog, &tick);
            checked = true;
        });
        EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
        EXPECT_TRUE(checked);
        EXPECT_EQ(dialog.TimerId(), 0);  // stopped before it closed
        EXPECT_FALSE(dialog.isVisible());
    }
}
