/*
 * Tests the password dialog and the settings screen by driving them as a user would. The dialog
 * tests feed wrong and right entries and count the messages it shows. The fixture writes one known
 * set of stored properties before each test. Open starts the frame if needed, queues a yes for the
 * password prompt and issues the Settings command. Get, Type and Choose reach controls by id and
 * raise the user-edit signals, so the view's handlers run. The tests then check the controls, the
 * Ok state, the stored properties and the properties file after Ok, Return, Cancel, Back, Escape,
 * a storage move or a language change.
 */
#include "app/CIconButton.h"
#include "app/CMervoFormView.h"
#include "app/FrameTestShell.h"
#include "config/CDlgPassword.h"
#include "config/CSettingView.h"
#include "config/Properties.h"
#include "config/SettingsScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace {

// Ignores the key and returns the default text, so every caption and message the dialog shows is
// its English default, which the assertions compare against.
QString Lookup(int key, const QString& defaultText) {
    Q_UNUSED(key);
    return defaultText;
}

// Sends a bare focus event straight to the widget without moving real focus, so the widget's own
// focus-in and focus-out handling runs even when no window is active.
void Focus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(PasswordDialog, StaysOpenOnAWrongPasswordAsOftenAsItIsTried) {
    TestDevice device;
    // The third argument is true here; the check after the focus-in below expects the keyboard to
    // come up.
    CDlgPassword dlg(QStringLiteral("947"), Lookup, true);
    // Each wrong entry misses "947" in a different way: empty, one digit longer, or with a leading
    // blank. So the comparison is exact, with no trimming or prefix match.
    for (const char* wrong : {"", "123", "9470", " 947"}) {
        dlg.Entry()->setText(QString::fromLatin1(wrong));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << wrong;
        // After a refusal the whole entry is selected, so the next keystroke replaces it; for the
        // empty entry the selection is empty too.
        EXPECT_EQ(dlg.Entry()->selectedText(), QString::fromLatin1(wrong));
    }
    // One message per refused attempt: four wrong tries give four messages, each with the same
    // caption and text.
    const auto shown = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].caption, u"Password");
    EXPECT_EQ(shown[0].text, u"Wrong password\nPlease try again!");
    EXPECT_EQ(dlg.Entry()->echoMode(), QLineEdit::Password);

    // The entry raises the keyboard when the setting asks for it.
    Focus(dlg.Entry(), QEvent::FocusIn);
    EXPECT_TRUE(device.prompts().keyboardUp);

    dlg.Entry()->setText(QStringLiteral("947"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Accepting the right password also lowers the keyboard that the focus-in raised.
    EXPECT_FALSE(device.prompts().keyboardUp);
}

// Ask runs the dialog modally, so a zero-delay timer acts inside its event loop. It first tries a
// wrong entry, which must leave the dialog open, then either types the right one or rejects. Ask
// must return true only in the second round.
TEST(PasswordDialog, AskAnswersTrueOnlyForTheRightPassword) {
    TestDevice device;
    for (const bool right : {false, true}) {
        QTimer::singleShot(0, [right] {
            auto* dlg = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->Entry()->setText(QStringLiteral("111"));
            dlg->accept();  // wrong: stays open
            if (right) {
                dlg->Entry()->setText(QStringLiteral("947"));
                dlg->accept();
            } else {
                dlg->reject();
            }
        });
        EXPECT_EQ(CDlgPassword::Ask(QStringLiteral("947"), Lookup, false), right);
    }
}

// The settings screen reached from the start screen as the user does: the
// Settings command with the password accepted.
class SettingsScreenTest : public FrameTest {
protected:
    // Each test starts from the same stored properties, so a File() taken before a change can be
    // compared with one taken after.
    void SetUp() override {
        FrameTest::SetUp();
        RegisterSettingsScreen(frame);
        WriteProperties(Stored());
    }

    // The values make each control's expected state distinct. "\\" shows as "Main Memory",
    // "mypath" selects the custom path, and BDE is on although no control on the screen shows it.
    static CProperties Stored() {
        CProperties p;
        p.Storagelocation = QStringLiteral("\\");
        p.Language = QStringLiteral("English");
        p.ShowNormStockLevel = Flag::Of(true);
        p.ShowScreenKeyboard = Flag::Of(true);
        p.PlantCode = QStringLiteral("P1");
        p.PDA = QStringLiteral("PDA7");
        p.HostIP = QStringLiteral("10.0.0.5");
        p.PortNumber = 8080;
        p.AutomaticExport = Flag::Of(false);
        p.ConfirmOrders = OrderConfirmation::Ask;
        p.Fixed = Flag::Of(false);
        p.BDE = Flag::Of(true);
        p.WarPath = QStringLiteral("mypath");
        for (Flag* flag : {&p.ScanCustomerID, &p.AllowProdChangeSeq, &p.ScanDepartmentID,
                           &p.AllowPrint, &p.DebugModeActive})
            *flag = Flag::Of(false);
        return p;
    }

    // Starts the frame only when no screen is current yet, so a test can call Open again from the
    // start screen. The true password answer is queued before the Settings command so its prompt
    // passes.
    CSettingView* Open() {
        if (frame.CurrentScreen() < 0) {
            EXPECT_TRUE(frame.Start());
        }
        device.prompts().passwordAnswers.push_back(true);
        frame.OnScreenCommand(Cmd::Settings);
        auto* view = qobject_cast<CSettingView*>(frame.ActiveView());
        EXPECT_NE(view, nullptr);
        return view;
    }

    // A control that is missing or of another type yields null and a failed expectation naming the
    // id.
    template <class T>
    T* Get(int id) const {
        auto* control = qobject_cast<T*>(frame.ActiveView()->Control(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // Typing into a field, as the keyboard would.
    void Type(int id, const QString& text) {
        auto* edit = Get<QLineEdit>(id);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // setCurrentIndex does not emit activated, which is the signal a user's pick raises, so it is
    // emitted by hand.
    void Choose(int id, int index) {
        auto* list = Get<QComboBox>(id);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // aboutToShow is raised first so the actions menu refreshes its enabled states. The Ok action
    // and the on-screen Ok button must agree.
    bool OkEnabled() const {
        frame.ActionsMenu()->aboutToShow();
        QAction* ok = frame.CommandAction(Cmd::Ok);
        const bool menu = ok && ok->isEnabled();
        EXPECT_EQ(menu, Get<CIconButton>(CSettingView::IdOk)->isEnabled());
        return menu;
    }

    // The properties file is read as Latin-1 text, so the tests can compare it with a snapshot or
    // search it for lines.
    QString File() const { return QString::fromLatin1(device.read(PropertiesFilePath())); }
};

TEST_F(SettingsScreenTest, ShowsEverySettingAndOkWaitsForAChange) {
    CSettingView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Get<QLabel>(Ctl::Title)->text(), u"Settings");
    EXPECT_EQ(view->Tabs()->count(), 3);
    EXPECT_TRUE(Get<QCheckBox>(CSettingView::IdNormStock)->isChecked());
    EXPECT_FALSE(Get<QCheckBox>(CSettingView::IdDebug)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(CSettingView::IdPort)->text(), u"8080");
    EXPECT_EQ(Get<QComboBox>(CSettingView::IdStorage)->currentText(), u"Main Memory");
    EXPECT_EQ(Get<QComboBox>(CSettingView::IdLanguage)->currentText(), u"English");
    EXPECT_TRUE(Get<QRadioButton>(CSettingView::IdCustomPath)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(CSettingView::IdPath)->text(), u"mypath");
    // Only the first tab's controls show.
    EXPECT_FALSE(Get<QCheckBox>(CSettingView::IdNormStock)->isHidden());
    EXPECT_TRUE(Get<QCheckBox>(CSettingView::IdDebug)->isHidden());
    view->Tabs()->setCurrentIndex(CSettingView::TabAdvanced);
    EXPECT_TRUE(Get<QCheckBox>(CSettingView::IdNormStock)->isHidden());
    EXPECT_FALSE(Get<QCheckBox>(CSettingView::IdDebug)->isHidden());

    // The snapshot lets the test demand that the file differs only in the one changed line,
    // DebugModeActive going from N to Y.
    const QString before = File();
    EXPECT_FALSE(OkEnabled());
    // With nothing changed Ok does nothing, and the screen stays on Settings.
    frame.ExecuteCommand(Cmd::Ok);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Settings);

    Get<QCheckBox>(CSettingView::IdDebug)->click();
    EXPECT_TRUE(OkEnabled());
    frame.ExecuteCommand(Cmd::Ok);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_TRUE(doc.Props.DebugModeActive.IsOn());
    EXPECT_TRUE(doc.Props.BDE.IsOn());  // not on the screen, kept
    QString expected = before;
    expected.replace(QStringLiteral("DebugModeActive=N"), QStringLiteral("DebugModeActive=Y"));
    EXPECT_EQ(File(), expected);
}

// The rows act in order on the same open screen, so each row sees the edits of the rows before it.
// By the last row the port is 80, the host is "h" and the plant is "P". Emptying the PDA code is
// then the only fault, and the hint names it. Port bounds: 1 and 65535 pass; 0, 65536 and empty
// fail with a hint naming 65535.
TEST_F(SettingsScreenTest, EmptyFieldsOrABadPortKeepOkDisabledWithAHint) {
    CSettingView* view = Open();
    ASSERT_NE(view, nullptr);
    const struct {
        int field;
        const char* text;
        bool ok;
        const char* hint;
    } cases[] = {
        {CSettingView::IdPort, "1", true, ""},
        {CSettingView::IdPort, "65535", true, ""},
        {CSettingView::IdPort, "0", false, "65535"},
        {CSettingView::IdPort, "65536", false, "65535"},
        {CSettingView::IdPort, "", false, "65535"},
        {CSettingView::IdPort, "80", true, ""},
        {CSettingView::IdHost, "", false, "host IP"},
        {CSettingView::IdHost, "h", true, ""},
        {CSettingView::IdPlant, "", false, "plant code"},
        {CSettingView::IdPlant, "P", true, ""},
        {CSettingView::IdPda, "", false, "PDA code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        Type(c.field, QString::fromLatin1(c.text));
        EXPECT_EQ(OkEnabled(), c.ok);
        // A row with an empty hint expects no hint at all.
        if (*c.hint)
            EXPECT_TRUE(view->HintText().contains(QString::fromLatin1(c.hint)));
        else
            EXPECT_TRUE(view->HintText().isEmpty());
    }
    // The port field takes digits only; the PDA code is upper case.
    QString letters = QStringLiteral("8a");
    // The caret position is required by validate but not checked.
    int caret = 0;
    EXPECT_EQ(Get<QLineEdit>(CSettingView::IdPort)->validator()->validate(letters, caret),
              QValidator::Invalid);
    Type(CSettingView::IdPda, QStringLiteral("ab7"));
    EXPECT_EQ(Get<QLineEdit>(CSettingView::IdPda)->text(), u"AB7");
}

// Return saves even though Ok is disabled. The empty host is stored empty and its line leaves the
// file. The out-of-range port 99999 is refused with one message, and the ticked checkbox is still
// saved.
TEST_F(SettingsScreenTest, ReturnSavesEvenWithOkDisabled) {
    Open();
    Type(CSettingView::IdHost, QString());
    Type(CSettingView::IdPort, QStringLiteral("99999"));
    Get<QCheckBox>(CSettingView::IdScanCustomer)->click();
    ASSERT_FALSE(OkEnabled());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Get<QCheckBox>(CSettingView::IdScanCustomer), &enter);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_TRUE(doc.Props.ScanCustomerID.IsOn());
    EXPECT_EQ(doc.Props.HostIP, QString());
    EXPECT_FALSE(File().contains(QStringLiteral("HostIP=")));
    // The bad port was refused and said so; the last good one stays.
    EXPECT_EQ(doc.Props.PortNumber, 8080);
    const auto shown = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("not changed")));
}

// Typed key by key, "70000" passes 7, 70, 700 and 7000 on the way; none
// of them is the user's choice.
TEST_F(SettingsScreenTest, PortThatIsNoPortKeepsThePreviousOne) {
    // Each round reopens the screen and clears earlier prompts, so it sees only its own message.
    // Backspace over the selected text empties the field; the empty case types nothing more.
    for (const char* typed : {"", "0", "70000"}) {
        ASSERT_NE(Open(), nullptr);
        device.prompts().clear();
        auto* edit = Get<QLineEdit>(CSettingView::IdPort);
        edit->setFocus();
        edit->selectAll();
        const auto key = [edit](int code, const QString& text) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &release);
        };
        key(Qt::Key_Backspace, QString());
        // Qt's digit key codes are consecutive, so '7' maps to Key_0 plus 7.
        for (const char* c = typed; *c; ++c) key(Qt::Key_0 + (*c - '0'), QString(QLatin1Char(*c)));
        EXPECT_EQ(edit->text(), QString::fromLatin1(typed));
        key(Qt::Key_Return, QString());
        EXPECT_EQ(frame.CurrentScreen(), Screen::Start) << typed;
        EXPECT_EQ(doc.Props.PortNumber, 8080) << typed;
        EXPECT_TRUE(File().contains(QStringLiteral("PortNumber=8080\n"))) << typed;
        // Exactly one message per round, however many intermediate values the typing passed
        // through.
        EXPECT_EQ(device.prompts().texts(),
                  QStringList({QStringLiteral("Port number: a whole number from 1 to 65535.\n"
                                              "The port number was not changed.")}))
            << typed;
    }
}

// A value of 0 for leave means pressing Escape. The other two are frame commands. Each round makes
// the same two edits and must leave the properties and the file untouched.
TEST_F(SettingsScreenTest, CancelBackAndEscapeChangeNothing) {
    const QString before = File();
    for (const std::uint32_t leave : {std::uint32_t(Cmd::Cancel), std::uint32_t(Cmd::Back), 0u}) {
        Open();
        Get<QCheckBox>(CSettingView::IdNormStock)->click();
        Type(CSettingView::IdPlant, QStringLiteral("X"));
        if (leave == 0) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(frame.ActiveView(), &escape);
        } else {
            frame.ExecuteCommand(leave);
        }
        EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
        EXPECT_EQ(doc.Props.PlantCode, u"P1");
        EXPECT_TRUE(doc.Props.ShowNormStockLevel.IsOn());
        EXPECT_EQ(File(), before);
        // Destroys any widgets scheduled with deleteLater during this round before the next Open
        // builds the screen again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Choosing the standard path disables and clears the path field. Going back to custom restores
// "mypath". Typed text loses blanks and a leading slash, so "/my web path" becomes "mywebpath".
// Saving with the standard path stores "webservice2".
TEST_F(SettingsScreenTest, StandardWebPathStoresWebservice2) {
    CSettingView* view = Open();
    ASSERT_NE(view, nullptr);
    view->Tabs()->setCurrentIndex(CSettingView::TabSystem);
    auto* path = Get<QLineEdit>(CSettingView::IdPath);
    Get<QRadioButton>(CSettingView::IdStandardPath)->click();
    EXPECT_FALSE(path->isEnabled());
    EXPECT_TRUE(path->text().isEmpty());

    // Custom again brings back what was typed; blanks and a leading slash go.
    Get<QRadioButton>(CSettingView::IdCustomPath)->click();
    EXPECT_EQ(path->text(), u"mypath");
    Type(CSettingView::IdPath, QStringLiteral("/my web path"));
    EXPECT_EQ(path->text(), u"mywebpath");
    // Tabs shown in between keep the choice.
    view->Tabs()->setCurrentIndex(CSettingView::TabBasic);
    view->Tabs()->setCurrentIndex(CSettingView::TabSystem);
    EXPECT_EQ(path->text(), u"mywebpath");

    Get<QRadioButton>(CSettingView::IdStandardPath)->click();
    frame.ExecuteCommand(Cmd::Ok);
    EXPECT_EQ(doc.Props.WarPath, u"webservice2");
    EXPECT_TRUE(File().contains(QStringLiteral("WarPath=webservice2\n")));
}

// The stored ShowScreenKeyboard is on, so focus-in raises the keyboard and turns off Left/Right
// navigation until focus-out. Unticking the checkbox takes effect at once, before Ok.
TEST_F(SettingsScreenTest, EditFieldsRaiseTheKeyboardOnlyWhenTicked) {
    Open();
    auto* host = Get<QLineEdit>(CSettingView::IdHost);
    Focus(host, QEvent::FocusIn);
    EXPECT_TRUE(device.prompts().keyboardUp);
    EXPECT_FALSE(frame.LeftRightNavigation());  // Left moves the caret, not back
    Focus(host, QEvent::FocusOut);
    EXPECT_FALSE(device.prompts().keyboardUp);
    EXPECT_TRUE(frame.LeftRightNavigation());

    Get<QCheckBox>(CSettingView::IdKeyboard)->click();
    Focus(host, QEvent::FocusIn);
    EXPECT_FALSE(device.prompts().keyboardUp);
    Focus(host, QEvent::FocusOut);

    // On the tabs Left and Right step through them instead of leaving.
    auto* tabs = Get<QTabBar>(CSettingView::IdTabs);
    Focus(tabs, QEvent::FocusIn);
    EXPECT_FALSE(frame.LeftRightNavigation());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(tabs, &left);
    EXPECT_EQ(frame.CurrentScreen(), Screen::Settings);
}

// "SD Card" is a storage card (a link to a folder, as removable media appear).
class SettingsMoveTest : public SettingsScreenTest {
protected:
    // The card directory is linked under the device root as "SD Card". Main memory gets data,
    // including a backup file, and the card gets a stale file, so a move must both copy everything
    // and clear the target first.
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ASSERT_TRUE(QFile::link(card.path(), device.root() + QStringLiteral("/SD Card")));
        WriteData(QStringLiteral("7"), {0});
        device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\Catalog.xml"), "backup");
        device.write(QStringLiteral("SD Card\\Linen_XML\\Stale.xml"), "stale");
    }

    // Returns -1 when the card is not listed; the tests require an index above 0.
    int CardIndex() const {
        return Get<QComboBox>(CSettingView::IdStorage)->findText(QStringLiteral("SD Card"));
    }

    QTemporaryDir card;
};

// After the move, the card holds identical copies including the backup folder. The stale card file
// is gone, main memory's Linen_XML is empty and no message appears. The start screen then finds
// its data on the card.
TEST_F(SettingsMoveTest, MovingToACardTakesEveryFileAndEmptiesItsFoldersFirst) {
    const QByteArray catalog = device.read(QStringLiteral("\\Linen_XML\\Catalog.xml"));
    Open();
    ASSERT_GT(CardIndex(), 0);
    Choose(CSettingView::IdStorage, CardIndex());
    frame.ExecuteCommand(Cmd::Ok);

    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_EQ(doc.Props.Storagelocation, u"SD Card");
    EXPECT_TRUE(File().startsWith(QStringLiteral("Storagelocation=SD Card\n")));
    EXPECT_EQ(device.read(QStringLiteral("SD Card\\Linen_XML\\Catalog.xml")), catalog);
    EXPECT_EQ(device.read(QStringLiteral("SD Card\\Linen_XML\\Backup_XML\\Catalog.xml")), "backup");
    EXPECT_FALSE(device.exists(QStringLiteral("SD Card\\Linen_XML\\Stale.xml")));
    EXPECT_TRUE(device.fs().find(QStringLiteral("\\Linen_XML\\*.*")).isEmpty());
    EXPECT_TRUE(device.prompts().of(QStringLiteral("message")).isEmpty());
    // The start screen reads the plant details from the card now.
    EXPECT_TRUE(qobject_cast<CMervoFormView*>(frame.ActiveView())->CheckData());
}

TEST_F(SettingsMoveTest, AFailedMoveLosesNothingAndSaysWhatWasNotMoved) {
    // The card cannot take Config.xml.
    ASSERT_TRUE(QDir().mkpath(card.path() + QStringLiteral("/Linen_XML/Config.xml")));
    const QByteArray config = device.read(QStringLiteral("\\Linen_XML\\Config.xml"));
    const QStringList files = device.fs().find(QStringLiteral("\\Linen_XML\\*.*"));
    Open();
    Choose(CSettingView::IdStorage, CardIndex());
    Get<QCheckBox>(CSettingView::IdFixed)->click();
    frame.ExecuteCommand(Cmd::Ok);

    EXPECT_EQ(frame.CurrentScreen(), Screen::Start);
    // The failed move keeps main memory. It reads as an empty location in the properties but is
    // written "\\" in the file. The other changed setting, Fixed, is still saved.
    EXPECT_EQ(doc.Props.Storagelocation, QString());
    EXPECT_TRUE(File().startsWith(QStringLiteral("Storagelocation=\\\n")));
    EXPECT_TRUE(doc.Props.Fixed.IsOn());  // the other settings are stored
    // Every file stays in main memory with unchanged contents. One exclamation message says
    // nothing was lost and names the file that was not moved.
    EXPECT_EQ(device.fs().find(QStringLiteral("\\Linen_XML\\*.*")), files);
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\Config.xml")), config);
    EXPECT_EQ(device.read(QStringLiteral("\\Linen_XML\\Backup_XML\\Catalog.xml")), "backup");
    const auto shown = device.prompts().of(QStringLiteral("message"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].icon, Prompts::Icon::Exclamation);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Nothing was lost")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Linen_XML\\Config.xml")));
}

// Switching to German and pressing Ok must show the start screen, soft key and menu commands in
// German at once. Reopening settings shows its own title in German and German still selected.
TEST_F(SettingsScreenTest, ALanguageChangeShowsTheStartScreenAndMenusInIt) {
    ASSERT_TRUE(frame.Start());
    CSettingView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* languages = Get<QComboBox>(CSettingView::IdLanguage);
    const int german = languages->findText(QStringLiteral("German"));
    ASSERT_GT(german, 0);
    EXPECT_GT(languages->findText(QStringLiteral("Dutch")), 0);
    EXPECT_GT(languages->findText(QStringLiteral("French")), 0);
    Choose(CSettingView::IdLanguage, german);
    frame.ExecuteCommand(Cmd::Ok);

    ASSERT_EQ(frame.CurrentScreen(), Screen::Start);
    EXPECT_TRUE(File().contains(QStringLiteral("Language=German\n")));
    EXPECT_EQ(qobject_cast<QLabel*>(frame.ActiveView()->Control(Ctl::Title))->text(),
              u"Startbildschirm");
    EXPECT_EQ(frame.SoftKey(1)->text(), u"Aktionen");
    EXPECT_EQ(frame.CommandAction(Cmd::Back)->text(), u"Zurück");
    EXPECT_EQ(frame.CommandAction(Cmd::Settings)->text(), u"Einstellungen");

    // The settings screen itself now speaks German too.
    view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Get<QLabel>(Ctl::Title)->text(), u"Einstellungen");
    EXPECT_EQ(Get<QComboBox>(CSettingView::IdLanguage)->currentText(), u"German");
}
