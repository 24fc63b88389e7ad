#include "app/CColorLabel.h"
#include "app/CDlgOkCancel.h"
#include "app/CDlgYesNoCancel.h"
#include "support/TestDevice.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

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
    for (const Case& c : cases) {
        device.prompts().keyboardUp = true;
        CDlgOkCancel dialog;
        EXPECT_FALSE(device.prompts().keyboardUp);  // the keyboard would cover the dialog
        dialog.SetTexts(QStringLiteral("Export"), QStringLiteral("Send the counts now?"),
                        QStringLiteral("Send"), QString());
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Export"));
            EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("Send the counts now?"));
            EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("Send"));
            EXPECT_TRUE(dialog.CancelButton()->text().isEmpty());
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
        EXPECT_TRUE(dialog.rect().contains(message->geometry()));
        EXPECT_LE(message->geometry().bottom(), dialog.OkButton()->geometry().top());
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
