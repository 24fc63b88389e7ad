/*
 * Exercises GuiPrompts, the Qt side of Prompts. The tests cover wait-cursor nesting, soft-keyboard
 * change signals, installed password and occupancy dialogs, the program's OK/Cancel and
 * Yes/No/Cancel dialogs, message-box answer codes, the self-closing status popup, and where boxes
 * land relative to the active window. Blocking prompts are answered through WhenModal, which must
 * be called before the blocking call: it queues a zero-delay timer that fires only once the
 * dialog's own event loop runs. The last test covers DesktopScaleFactor.
 */
#include "app/CDlgOkCancel.h"
#include "app/CDlgYesNoCancel.h"
#include "app/DesktopScale.h"
#include "app/GuiPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
    // A zero timer runs on the next event-loop pass, which is the modal dialog's exec loop, so act
    // sees the open dialog; a failed ASSERT_NE only returns from this lambda.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

}  // namespace

TEST(GuiPromptsTest, WaitCursorNestsAndIgnoresAnUnmatchedOff) {
    GuiPrompts prompts;
    // An off with no matching on at depth 0 must neither push the depth below zero nor leave a
    // cursor set.
    prompts.setWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer(prompts);
        {
            WaitCursor inner(prompts);
            EXPECT_EQ(prompts.WaitCursorDepth(), 2);
        }
        // Leaving the inner scope drops the depth to 1; the override cursor stays until the outer
        // scope ends.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A second unmatched off keeps the depth at 0.
    prompts.setWaitCursor(false);
    EXPECT_EQ(prompts.WaitCursorDepth(), 0);
}

TEST(GuiPromptsTest, SoftKeyboardFlagNotifiesOnlyOnChange) {
    GuiPrompts prompts;
    QList<bool> changes;
    QObject::connect(&prompts, &GuiPrompts::softKeyboardChanged,
                     [&](bool up) { changes.append(up); });
    // The keyboard is already down, so no signal is sent; the repeated true below adds nothing
    // either, which leaves exactly one true and one false.
    prompts.softKeyboard(false);
    prompts.softKeyboard(true);
    prompts.softKeyboard(true);
    EXPECT_TRUE(prompts.softKeyboardUp());
    prompts.softKeyboard(false);
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST(GuiPromptsTest, PasswordAndOccupancyUseTheInstalledDialogs) {
    GuiPrompts prompts;
    // With no dialog installed, password answers false and occupancy gives no value.
    EXPECT_FALSE(prompts.password(QStringLiteral("947")));
    EXPECT_EQ(prompts.occupancy(QStringLiteral("Ward 3"), QStringLiteral("80")), std::nullopt);

    prompts.SetPasswordDialog([](const QString& expected) { return expected == u"947"; });
    prompts.SetOccupancyDialog([](const QString& dept, const QString& current) {
        // Joins the department and the current value, so Ward 3 and 80 come back as Ward 3:80.
        return std::optional<QString>(dept + u':' + current);
    });
    EXPECT_TRUE(prompts.password(QStringLiteral("947")));
    EXPECT_EQ(prompts.occupancy(QStringLiteral("Ward 3"), QStringLiteral("80")),
              std::optional<QString>(QStringLiteral("Ward 3:80")));
}

TEST(GuiPromptsTest, ProgramDialogsAnswerInPromptsTerms) {
    GuiPrompts prompts;
    WhenModal([](QWidget* w) { static_cast<CDlgOkCancel*>(w)->CancelButton()->click(); });
    // OK/Cancel answers 1 for OK and 2 for Cancel; Yes/No/Cancel answers 0 for No.
    EXPECT_EQ(prompts.okCancel(u"T"_qs, u"M"_qs, u"OK"_qs, u"Cancel"_qs), 2);
    WhenModal([](QWidget* w) { static_cast<CDlgOkCancel*>(w)->OkButton()->click(); });
    EXPECT_EQ(prompts.okCancel(u"T"_qs, u"M"_qs, u"OK"_qs, u"Cancel"_qs), 1);
    WhenModal([](QWidget* w) { static_cast<CDlgYesNoCancel*>(w)->NoButton()->click(); });
    EXPECT_EQ(prompts.yesNoCancel(u"M"_qs, u"T"_qs, u"Yes"_qs, u"No"_qs, u"Cancel"_qs), 0);
}

TEST(GuiPromptsTest, MessageBoxAnswersWithTheSystemCodes) {
    GuiPrompts prompts;
    struct Case {
        Prompts::Buttons buttons;
        QMessageBox::StandardButton press;  // NoButton: close the box
        int expected;
    };
    const Case cases[] = {
        {Prompts::Buttons::Ok, QMessageBox::Ok, Prompts::AnswerOk},
        {Prompts::Buttons::OkCancel, QMessageBox::Cancel, Prompts::AnswerCancel},
        {Prompts::Buttons::YesNo, QMessageBox::Yes, Prompts::AnswerYes},
        {Prompts::Buttons::YesNoCancel, QMessageBox::No, Prompts::AnswerNo},
        {Prompts::Buttons::YesNoCancel, QMessageBox::NoButton, Prompts::AnswerCancel},
    };
    for (const Case& c : cases) {
        // c is captured by reference and stays alive, because the lambda runs inside the
        // messageBox call of the same iteration.
        WhenModal([&c](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // The Exclamation icon is shown as QMessageBox::Warning.
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // Closing the box without pressing a button counts as Cancel for Yes/No/Cancel.
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(
            prompts.messageBox(u"Caption"_qs, u"Text"_qs, Prompts::Icon::Exclamation, c.buttons),
            c.expected);
    }
}

TEST(GuiPromptsTest, StatusPopupClosesItself) {
    GuiPrompts prompts;
    bool seen = false;
    WhenModal([&seen](QWidget* w) { seen = w->objectName() == u"StatusPopup"; });
    // The popup is modal while it is shown; the checks after the call prove it closed before
    // status returned.
    prompts.status(u"Internet Import"_qs, u"Connecting"_qs, 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// On a large desktop the message box stays on the handheld's screen: centred
// on the main window, inside it and no wider than it.
TEST(GuiPromptsTest, LongMessageStaysInsideTheMainWindow) {
    QWidget window;
    window.setGeometry(300, 200, 240, 320);
    window.show();
    window.activateWindow();
    // The box is measured against this window, so the window is made active before the prompt.
    QApplication::setActiveWindow(&window);
    GuiPrompts prompts;
    QRect shown;
    WhenModal([&shown](QWidget* w) {
        shown = w->geometry();
        static_cast<QDialog*>(w)->accept();
    });
    prompts.messageBox(u"Error data"_qs,
                       u"You tried to insert an alphanumerical character, this is not allowed "
                       "here. Please check if the alpha lock is turned off."_qs,
                       Prompts::Icon::None, Prompts::Buttons::Ok);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), window.width());
    EXPECT_TRUE(window.geometry().contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    // Centred to within one pixel, which allows for rounding when an odd difference is halved.
    EXPECT_LE(std::abs(shown.center().x() - window.geometry().center().x()), 1);
}

// The storage move's messages name files by their paths, words no line of
// 240 pixels holds: the box still fits the handheld's 240 x 320 screen at
// 1x, with its button on it, and the paths keep their start and end.
TEST(GuiPromptsTest, StorageMoveMessagesFitTheScreen) {
    QWidget window;
    window.setGeometry(0, 0, 240, 320);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    const QString files =
        u"Linen_XML\\Backup_XML\\3_1045_R7_3012_40.xml\nLinen_XML\\3_1045_R7_3003_42.xml\n"
        "Linen_XML\\Backup_XML\\soapDownload.xml\nLinen_XML\\Catalog.xml\n(+12)"_qs;
    const QString texts[] = {
        u"The data could not be moved to SD Card. Nothing was lost: it stays in Main Memory.\n"
        "Not copied:\n"_qs + files,
        u"The data is now in Storage Card 2. Old copies left in Main Memory:\n"_qs + files,
        u"Die Daten konnten nicht nach Speicherkarte verschoben werden. Es ging nichts "
        "verloren: sie bleiben im Hauptspeicher.\nNicht kopiert:\n"_qs + files,
    };
    GuiPrompts prompts;
    for (const QString& text : texts) {
        QApplication::setActiveWindow(&window);  // the owner of every box
        QRect shown;
        QRect button;
        QRect screen;
        QString label;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            screen = window.geometry();
            // frameGeometry includes the title bar and the borders, so the whole box must fit, not
            // only its client area.
            shown = box->frameGeometry();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // The button is mapped to global coordinates so that it can be compared with the
            // window's geometry, which for a top-level widget is already in screen coordinates.
            button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            // qt_msgbox_label is the object name of the QMessageBox text label, so this reads the
            // text as it is shown.
            label = box->findChild<QLabel*>(u"qt_msgbox_label"_qs)->text();
            box->accept();
        });
        prompts.messageBox(u"Settings"_qs, text, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        // Guards that the window kept the 240 x 320 size that the containment checks assume.
        ASSERT_EQ(screen.size(), QSize(240, 320));
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " "
                                            << shown.width() << "x" << shown.height();
        EXPECT_TRUE(screen.contains(button)) << button.x() << "," << button.y();
        EXPECT_TRUE(label.contains(u"Linen_XML"_qs)) << label.toStdString();
        // The first path begins with Linen_XML and ends with 40.xml, so both ends of it survive
        // any shortening.
        EXPECT_TRUE(label.contains(u"40.xml"_qs)) << label.toStdString();
    }
}

TEST(DesktopScale, LargestWholeFactorWithinFourFifthsOfTheScreen) {
    // Keeps the largest factor for which 320 pixels still fit in four fifths of the first value,
    // and never goes below 1. For example, 1400 gives 1120, where 3 x 320 = 960 fits and 4 x 320 =
    // 1280 does not.
    EXPECT_EQ(DesktopScaleFactor(0, 320), 1);
    EXPECT_EQ(DesktopScaleFactor(600, 320), 1);
    EXPECT_EQ(DesktopScaleFactor(800, 320), 2);   // 640 of 640
    EXPECT_EQ(DesktopScaleFactor(1040, 320), 2);  // a 1080 screen less its panel
    EXPECT_EQ(DesktopScaleFactor(1400, 320), 3);
    // 2120 gives 1696: 5 x 320 = 1600 fits and 6 x 320 = 1920 does not.
    EXPECT_EQ(DesktopScaleFactor(2120, 320), 5);
}
