/*
 * Runs the handheld's one main window: a screen area showing one view at a time above a bar of
 * three soft keys whose popup menus hold the commands. Menu actions go through RouteCommand and
 * keys straight to OnScreenCommand, which resolves Back and Advance through the route tables, lets
 * the current view agree and picks a target screen for SwitchTo. SwitchTo replaces the view, then
 * BuildScreenMenu refills the Actions popup from the document's command table and sets m_screen,
 * against which enabled states and the document's change signal are matched. An application-wide
 * event filter also places the popups and restores focus after dialogs.
 */
#include "app/CMainFrame.h"

#include "app/CAboutDlg.h"
#include "app/CColorControl.h"
#include "app/CMervoDoc.h"
#include "config/Log.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "server/ServerCommands.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The soft-key bar's height; the screen area gets the rest of the fixed window height.
constexpr int kMenuBarHeight = 26;
// Height of the handheld's soft-input panel; the visible desktop is what
// stays above it while it is up.
constexpr int kSoftKeyboardHeight = 80;
// Each menu action carries its command id under this property; CommandAction and
// UpdateCommandStates find and judge actions only by it.
const char kCommandProperty[] = "mervoCommand";

// Where Back goes from each screen, and what the screen that is left must
// agree to first.
enum class Leaving {
    Free,            // nothing to ask
    AskThenSave,     // the screen agrees and the counts are on file (else it stays)
    AskSaveRefresh,  // a product screen: agrees, the counts are saved, the list refreshed
};
// One Back step: the screen it leaves, the screen it goes to, and what the leaving screen must
// agree to first.
struct BackRoute {
    int from;
    int to;
    Leaving leaving;
};
// A screen without a row, such as Start, has no Back: the command is consumed and nothing changes.
// The CustDay row's target is replaced by TaskSelection when ReplType is 3.
constexpr BackRoute kBackRoutes[] = {
    {Screen::Settings, Screen::Start, Leaving::Free},
    {Screen::TaskSelection, Screen::Start, Leaving::Free},
    {Screen::CustDay, Screen::Start, Leaving::Free},  // task selection with both tasks
    {Screen::DeptCP, Screen::CustDay, Leaving::AskThenSave},
    {Screen::Prod, Screen::DeptCP, Leaving::AskSaveRefresh},
    {Screen::Allocate, Screen::DeptCP, Leaving::AskSaveRefresh},
};

// Linear search; the first row for the screen wins, nullptr when there is none.
const BackRoute* BackRouteFrom(int screen) {
    for (const BackRoute& route : kBackRoutes)
        if (route.from == screen)
            return &route;
    return nullptr;
}

// Advance (Return, Right, the Next buttons) is the screen's forward command;
// on a product screen that is its Next.
struct AdvanceRoute {
    int screen;
    std::uint32_t command;
};
// TaskSelection has no row, so Advance there is consumed without effect; on Prod, Advance becomes
// NextProduct.
constexpr AdvanceRoute kAdvanceRoutes[] = {
    {Screen::Start, Cmd::Start},
    {Screen::Settings, Cmd::Ok},
    {Screen::CustDay, Cmd::Department},
    {Screen::DeptCP, Cmd::Products},
    {Screen::Prod, Cmd::NextProduct},
    {Screen::Allocate, Cmd::NextAllocate},
};

// Returns a pointer into the table, or nullptr when the screen has no forward command.
const std::uint32_t* AdvanceAs(int screen) {
    for (const AdvanceRoute& route : kAdvanceRoutes)
        if (route.screen == screen)
            return &route.command;
    return nullptr;
}

}  // namespace

// The window is fixed to the screen size: the screen area on top and the soft-key bar under it,
// with no margins or spacing.
CMainFrame::CMainFrame(CMervoDoc* doc, QWidget* parent) : QMainWindow(parent), m_doc(doc) {
    setWindowTitle(QStringLiteral("Mervo"));
    setFixedSize(kScreenWidth, kScreenHeight);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_screenArea = new QWidget(central);
    m_screenArea->setObjectName(QStringLiteral("screenArea"));
    m_screenArea->setFixedSize(kScreenWidth, kScreenHeight - kMenuBarHeight);
    column->addWidget(m_screenArea);
    setCentralWidget(central);
    // CreateMenuBar creates m_menuBar, so it runs before the bar is added to the column.
    CreateMenuBar();
    column->addWidget(m_menuBar);

    // The server exchange; tests install their own.
    m_export = [this] { return RunExport(*this); };
    // The export answers whether it succeeded, which decides whether Export switches screens; the
    // import is told whether it runs automatically after an export or was asked for on the Start
    // screen.
    m_import = [this](bool automatic) { RunImport(*this, automatic); };

    // Changes for other screens are dropped here; they take effect when that screen's menu is
    // built and UpdateCommandStates asks the document again.
    connect(m_doc, &CMervoDoc::CommandEnabledChanged, this,
            [this](int screen, std::uint32_t id, bool enabled) {
                if (screen != m_screen)
                    return;
                if (QAction* action = CommandAction(id))
                    action->setEnabled(enabled);
            });
    // Installed on the application, so key presses, menu shows and dialog hides from every window
    // pass through eventFilter before their target sees them; the destructor removes it.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The screens go first, while the frame they call from their focus
    // handlers is still whole (closing the window moves the focus).
    qDeleteAll(m_screenArea->findChildren<CScreenView*>(Qt::FindDirectChildrenOnly));
}

// The action is owned by the menu and sends its command through RouteCommand when triggered.
QAction* CMainFrame::AddCommand(QMenu* menu, std::uint32_t command, const QString& text) {
    auto* action = new QAction(text, menu);
    action->setProperty(kCommandProperty, static_cast<uint>(command));
    connect(action, &QAction::triggered, this, [this, command] { RouteCommand(command); });
    menu->addAction(action);
    return action;
}

void CMainFrame::CreateMenuBar() {
    m_menuBar = new QWidget(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setFixedSize(kScreenWidth, kMenuBarHeight);
    m_menuBar->setAutoFillBackground(true);
    m_menuBar->setStyleSheet(
        QStringLiteral("QWidget#menuBar { background: #203a6b; }"
                       "QToolButton { color: white; background: transparent; border: none;"
                       " font-weight: bold; padding: 0 4px; }"
                       "QToolButton:pressed, QToolButton:open { background: #3b5b99; }"
                       "QToolButton:disabled { color: #8090b0; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* row = new QHBoxLayout(m_menuBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_appMenu = new QMenu(this);
    m_backAction = AddCommand(m_appMenu, Cmd::Back, QStringLiteral("Back"));
    m_appMenu->addSeparator();
    m_exitAction = AddCommand(m_appMenu, Cmd::Exit, QStringLiteral("Exit"));
    m_actionsMenu = new QMenu(this);
    // The Actions popup holds this entry only until the first BuildScreenMenu clears it.
    AddCommand(m_actionsMenu, Cmd::Placeholder, QStringLiteral("To be deleted"));
    m_helpMenu = new QMenu(this);
    m_aboutAction = AddCommand(m_helpMenu, Cmd::About, QStringLiteral("About Mervo..."));

    QMenu* menus[3] = {m_appMenu, m_actionsMenu, m_helpMenu};
    const QString captions[3] = {QStringLiteral("App"), QStringLiteral("Action"),
                                 QStringLiteral("Help")};
    // Key 0 opens App, 1 Actions and 2 Help; ShowActionsButton and the F1/F2 handling rely on
    // these indices.
    for (int i = 0; i < 3; ++i) {
        auto* key = new QToolButton(m_menuBar);
        key->setText(captions[i]);
        key->setMenu(menus[i]);
        key->setPopupMode(QToolButton::InstantPopup);
        key->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setRetainSizeWhenHidden(true);  // the other keys keep their places
        key->setSizePolicy(policy);
        // NoFocus, so tapping a soft key does not take the focus from the screen's controls.
        key->setFocusPolicy(Qt::NoFocus);
        row->addWidget(key);
        m_softKeys[i] = key;
        // Each popup refreshes the enabled states just before it opens.
        connect(menus[i], &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

QToolButton* CMainFrame::SoftKey(int index) const {
    return index >= 0 && index < 3 ? m_softKeys[index] : nullptr;
}

// Searches App, then Actions, then Help, and returns the first action with that id, or nullptr;
// separators are skipped.
QAction* CMainFrame::CommandAction(std::uint32_t command) const {
    for (QMenu* menu : {m_appMenu, m_actionsMenu, m_helpMenu}) {
        const auto actions = menu->actions();
        for (QAction* action : actions) {
            if (!action->isSeparator() && action->property(kCommandProperty).toUInt() == command)
                return action;
        }
    }
    return nullptr;
}

// States are refreshed first, so a command runs only if a menu holds it and it is enabled for the
// current screen at this moment; otherwise nothing happens.
void CMainFrame::ExecuteCommand(std::uint32_t command) {
    UpdateCommandStates();
    QAction* action = CommandAction(command);
    if (action && action->isEnabled())
        action->trigger();
}

QString CMainFrame::Text(const QString& key, const QString& defaultText) const {
    return m_doc->Text(key, defaultText);
}

// Sets up the first screen without the PrepareSwitch and route checks of SwitchTo; returns false
// when the registry gives no Start view.
bool CMainFrame::Start() {
    CScreenView* view = m_views.Create(Screen::Start, this, m_doc);
    if (!view)
        return false;
    view->setGeometry(0, 0, m_screenWidth, m_screenHeight);
    // m_view is set before OnInitialUpdate, as in SwitchTo, so LayoutScreenControls called from
    // the view's set-up works on this view.
    m_view = view;
    view->OnInitialUpdate();
    view->show();
    m_viewCommand = Cmd::Start;
    BuildScreenMenu(Screen::Start);
    view->OnActivateView();
    return true;
}

// --- Menu ----------------------------------------------------------------------

void CMainFrame::ShowActionsButton(bool hide) {
    // The parameter is inverted: true hides the Actions key. Its size is retained, so App and Help
    // keep their places, and F2 skips a hidden key.
    QToolButton* key = m_softKeys[1];
    key->setVisible(!hide);
    if (!hide)
        key->setEnabled(true);
}

void CMainFrame::DeclareMenu(int screen, ScreenMenu menu) {
    // The document gets the command entries and the view registry keeps the whole menu with its
    // offers filter; BuildScreenMenu reads both.
    m_doc->SetCommandTable(screen, menu.entries);
    m_views.SetMenu(screen, std::move(menu));
}

void CMainFrame::BuildScreenMenu(int screen) {
    // Screen numbers outside 0..Count-1 leave the menu and m_screen unchanged.
    if (screen < 0 || screen >= Screen::Count)
        return;
    // The popup only ever holds the placeholder or the current screen's entries.
    const auto old = m_actionsMenu->actions();
    for (QAction* action : old) {
        m_actionsMenu->removeAction(action);
        // deleteLater, not delete: the triggered action may be among these when a menu command
        // switches screens and rebuilds this menu.
        action->deleteLater();
    }
    ShowActionsButton(false);

    // The entries the screen offers now; a screen without any has no
    // Actions soft key.
    const ScreenMenu* menu = m_views.Menu(screen);
    const QList<CCommandEntry>& table = m_doc->CommandTable(screen);
    QList<int> shown;
    for (int i = 0; i < table.size(); ++i) {
        // Without a menu or an offers filter every entry is shown; otherwise the filter decides
        // per command id.
        if (!menu || !menu->offers || menu->offers(*m_doc, table[i].id))
            shown.append(i);
    }
    // With nothing to offer, the Actions key is hidden, but m_screen and the App entries are still
    // brought up to date.
    if (shown.isEmpty()) {
        ShowActionsButton(true);
        m_screen = screen;
        UpdateCommandStates();
        return;
    }
    for (int i : shown) {
        const CCommandEntry& entry = table[i];
        // The text key is textKey when non-zero, else the command id, as a decimal string; an
        // entry with id 32800 and textKey 0 looks up "32800".
        const QString key =
            QString::number(entry.textKey ? std::uint32_t(entry.textKey) : entry.id);
        QString text = m_doc->Text(key, entry.defaultText);
        // A tab before the shortcut makes QMenu show it in its own column.
        if (!entry.key.isEmpty())
            text += u'\t' + entry.key;
        auto* action = new QAction(text, m_actionsMenu);
        action->setProperty(kCommandProperty, static_cast<uint>(entry.id));
        const std::uint32_t id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        // The entry's own flag is only the first value; UpdateCommandStates below replaces it with
        // the document's state.
        action->setEnabled(entry.enabled);
        m_actionsMenu->addAction(action);
    }
    // m_screen changes only here, after the new entries exist.
    m_screen = screen;
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    // Only App and Actions entries; the Help entry keeps its state.
    const auto actions = m_appMenu->actions() + m_actionsMenu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const std::uint32_t id = action->property(kCommandProperty).toUInt();
        // Ids outside First..Last keep their current state, except Review, which is judged like a
        // screen command.
        if ((id < Cmd::First || id > Cmd::Last) && id != Cmd::Review)
            continue;
        bool enabled = false;
        // Back is on for every screen but Start; other commands take what IsCommandListed writes
        // into enabled, starting from false.
        if (id == Cmd::Back)
            enabled = m_screen != Screen::Start;
        else
            m_doc->IsCommandListed(m_screen, id, &enabled);
        action->setEnabled(enabled);
    }
}

void CMainFrame::ApplyMenuBarTexts() {
    // The keys "21" to "27" look up the loaded language's texts, with the English words as
    // defaults.
    m_softKeys[0]->setText(Text(QStringLiteral("21"), QStringLiteral("App")));
    m_softKeys[1]->setText(Text(QStringLiteral("23"), QStringLiteral("Actions")));
    m_softKeys[2]->setText(Text(QStringLiteral("27"), QStringLiteral("Help")));
    m_backAction->setText(Text(QStringLiteral("26"), QStringLiteral("Back")));
    m_exitAction->setText(Text(QStringLiteral("22"), QStringLiteral("Exit")));
    m_aboutAction->setText(Text(QStringLiteral("25"), QStringLiteral("About Mervo...")));
    // The Actions entries were titled before the language file was loaded.
    if (m_screen >= 0)
        BuildScreenMenu(m_screen);
}

// About, Exit and Review are handled before the range check, which drops every other id outside
// First..Last.
void CMainFrame::RouteCommand(std::uint32_t command) {
    if (command == Cmd::About) {
        OnAbout();
        return;
    }
    if (command == Cmd::Exit) {
        OnExit();
        return;
    }
    // The screen shows the review over itself; no screen changes.
    if (command == Cmd::Review) {
        if (m_view)
            m_view->HandleCommand(command);
        return;
    }
    if (command < Cmd::First || command > Cmd::Last)
        return;
    // The product and allocation screens take their Next command themselves.
    if ((command == Cmd::NextProduct || command == Cmd::NextAllocate) && m_view &&
        m_view->HandleCommand(command))
        return;
    // Next commands the view declined, and every other command in range, go on to OnScreenCommand,
    // where a declined Next moves the product screen on or goes back to DeptCP.
    OnScreenCommand(command);
}

// --- Switching -----------------------------------------------------------------

bool CMainFrame::StartRoute(int* target) {
    // ReplType above 999 refuses Start; exactly 999 needs the Start view's PrepareSwitch(Start) to
    // agree; otherwise 3 leads to TaskSelection and any other value, e.g. 1, to CustDay. On false
    // the target stays -1, so no switch happens.
    if (m_doc->ReplType > 999)
        return false;
    // The start screen runs the data check before the first Start.
    if (m_doc->ReplType == 999 && !(m_view && m_view->PrepareSwitch(Cmd::Start)))
        return false;
    *target = m_doc->ReplType == 3 ? Screen::TaskSelection : Screen::CustDay;
    return true;
}

// Back and Advance are resolved against the current screen first; the switch then sets target, or
// leaves it at -1 to stay. SwitchTo still asks the old view through PrepareSwitch, so a chosen
// target can be refused there.
void CMainFrame::OnScreenCommand(std::uint32_t command) {
    const int s = m_screen;
    CScreenView* view = m_view.data();
    int target = -1;
    bool refreshDepts = false;
    bool importAfter = false;
    bool consumed = false;
    // Advance is replaced by the screen's forward command, so SwitchTo and m_viewCommand see,
    // e.g., Department rather than Advance.
    std::uint32_t effective = command;

    if (command == Cmd::Back) {
        // Back never reaches the switch below, even when no route exists.
        consumed = true;
        if (const BackRoute* route = BackRouteFrom(s)) {
            int to = route->to;
            // Matches StartRoute, which sends ReplType 3 through TaskSelection.
            if (s == Screen::CustDay && m_doc->ReplType == 3)
                to = Screen::TaskSelection;  // both tasks: back to the choice
            switch (route->leaving) {
                case Leaving::Free:
                    target = to;
                    break;
                case Leaving::AskThenSave:
                    // Leaving the selection while its counts are only in memory
                    // would lose them: the screen stays until they are on file.
                    if (view && view->CanLeave(false) &&
                        m_doc->SaveCurrentData(false, CMervoDoc::SaveNotice::Always))
                        target = to;
                    break;
                case Leaving::AskSaveRefresh:
                    if (view && view->CanLeave(false)) {
                        // refreshDepts makes SwitchTo run AllDoneCheck on the DeptCP view once it
                        // is active.
                        refreshDepts = true;
                        m_doc->SaveCurrentData(false);
                        target = to;
                    }
                    break;
            }
        }
    } else if (command == Cmd::Advance) {
        if (const std::uint32_t* as = AdvanceAs(s))
            effective = *as;
        else
            consumed = true;
    }

    if (!consumed) {
        switch (effective) {
            case Cmd::Start:
                // Only the Start screen's Start goes through StartRoute; from any other screen
                // Start leads straight to CustDay.
                if (s == Screen::Start)
                    StartRoute(&target);
                else
                    target = Screen::CustDay;
                break;
            case Cmd::Settings:
                if (s != Screen::Start)
                    break;
                // A Settings screen with no registered view gets a message instead of a switch;
                // MayEnter can still refuse one that exists.
                if (!m_views.Has(Screen::Settings)) {
                    Platform::Ui().messageBox(
                        Text(QStringLiteral("32802"), QStringLiteral("Settings")),
                        QStringLiteral("Settings are not available."), Prompts::Icon::Exclamation);
                    break;
                }
                if (m_views.MayEnter(Screen::Settings))
                    target = Screen::Settings;
                break;
            case Cmd::Ok:
                if (s == Screen::Settings) {
                    // The Settings view handles Ok before the switch back; Cancel below returns
                    // without it.
                    if (view)
                        view->HandleCommand(Cmd::Ok);
                    target = Screen::Start;
                }
                break;
            case Cmd::Cancel:
                if (s == Screen::Settings)
                    target = Screen::Start;
                break;
            case Cmd::Export:
                if (s != Screen::DeptCP)
                    break;
                // Every Export path returns here, so the final SwitchTo is not reached; a failed
                // save or export leaves DeptCP in place.
                if (view && view->CanLeave(true)) {
                    // The export reads the files: it must not send older counts.
                    if (!m_doc->SaveCurrentData(true, CMervoDoc::SaveNotice::Always))
                        return;
                    if (m_export && m_export()) {
                        WaitCursor wait(Platform::Ui());
                        // With automatic export on, the switch goes to Start and SwitchTo then
                        // runs the import with automatic set; otherwise it goes to CustDay. The
                        // wait cursor covers the switch and that import.
                        importAfter = m_doc->Props.AutomaticExport.IsOn();
                        SwitchTo(importAfter ? Screen::Start : Screen::CustDay, effective, false,
                                 importAfter);
                    }
                }
                return;
            case Cmd::Department:
                if (s != Screen::CustDay)
                    break;
                Platform::Ui().softKeyboard(false);
                if (view && view->AcceptSelection())
                    target = Screen::DeptCP;
                break;
            case Cmd::Products:
                // Task 0 counts on Prod; any other task goes to Allocate.
                if (s == Screen::DeptCP)
                    target = m_doc->Task == 0 ? Screen::Prod : Screen::Allocate;
                break;
            case Cmd::Import:
                // Only a manual import, from the Start screen; the automatic one follows an
                // export.
                if (s == Screen::Start)
                    ImportFromServer(false);
                break;
            case Cmd::NextProduct:
            case Cmd::NextAllocate:
                // The product screens move on within themselves until the CP is done.
                if ((s == Screen::Prod || s == Screen::Allocate) && view && !view->NextStep()) {
                    // NextStep false means the last step was done: the counts are saved and DeptCP
                    // comes back with its list refreshed.
                    refreshDepts = true;
                    m_doc->SaveCurrentData(false);
                    target = Screen::DeptCP;
                }
                break;
            case Cmd::Allocated:
            case Cmd::Up:
            case Cmd::Down:
            case Cmd::AllUp:
            case Cmd::AllDown:
                // These list commands go to whatever view is current, on any screen, without a
                // switch.
                if (view)
                    view->HandleCommand(effective);
                break;
            case Cmd::Print:
                if (s != Screen::DeptCP)
                    break;
                // The picked products are loaded before printing, so the ticket reflects them.
                m_doc->LoadPickedProducts();
                PrintAllocationTicket();
                break;
            default:
                break;
        }
    }

    // Nothing happens when no case chose a target.
    if (target >= 0)
        SwitchTo(target, effective, refreshDepts, importAfter);
}

// Order matters: the old view must agree, the new one is created and made current before its
// set-up, the old one is hidden and deleted later, then the menu, key flags, activation,
// department refresh and import follow. Returns false when the old view refuses or no new view is
// created.
bool CMainFrame::SwitchTo(int screen, std::uint32_t command, bool refreshDepts, bool importAfter) {
    CScreenView* old = m_view.data();

    if (old && !old->PrepareSwitch(command))
        return false;

    CScreenView* view = m_views.Create(screen, this, m_doc);
    if (!view) {
        // If the old view is hidden at this point, it is shown and activated again so the screen
        // area is not left empty.
        if (old && old->isHidden()) {
            old->show();
            old->OnActivateView();
        }
        return false;
    }
    // A view created under another parent is moved into the screen area, above the soft-key bar.
    if (view->parentWidget() != m_screenArea)
        view->setParent(m_screenArea);
    view->setGeometry(0, 0, m_screenWidth, m_screenHeight);
    // Active from here on, so that its set-up lays out this view.
    m_view = view;
    view->OnInitialUpdate();
    view->show();
    view->raise();
    m_viewCommand = command;
    if (old) {
        old->hide();
        // Deleted later: the old view may be the caller further up the stack
        // (a screen sending a command from its own handler).
        old->deleteLater();
    }
    // m_screen still holds the old screen until here, so enabled changes signalled during the new
    // view's set-up are dropped by the constructor's lambda; BuildScreenMenu then reads every
    // state afresh.
    BuildScreenMenu(screen);
    // Screens outside the counting workflow use the keys as a fresh start
    // does; the workflow screens set their own key behaviour in their set-up.
    if (screen == Screen::Start || screen == Screen::Settings || screen == Screen::CustDay ||
        screen == Screen::TaskSelection) {
        // Left and Right act as Back and Advance, Up and Down pass through to the focused widget,
        // and Return advances.
        m_leftRightNav = true;
        m_upDownNav = false;
        m_returnAdvances = true;
    }
    view->OnActivateView();
    // AllDoneCheck runs on the view that is current after activation, and only if there still is
    // one.
    if (refreshDepts && m_view)
        m_view->AllDoneCheck();
    if (importAfter)
        ImportFromServer(true);
    return true;
}

void CMainFrame::PrintAllocationTicket() {
    // Without an installed print function the user gets a message instead.
    if (!m_print) {
        Platform::Ui().messageBox(QStringLiteral("Print"),
                                  QStringLiteral("Printing is not available."),
                                  Prompts::Icon::Exclamation);
        return;
    }
    m_print();
}

void CMainFrame::ImportFromServer(bool automatic) {
    // Without an installed import function nothing happens.
    if (m_import)
        m_import(automatic);
}

// --- Exit, About -----------------------------------------------------------------

void CMainFrame::OnExit() {
    close();
}

// Exit and closing the window from the desktop end the same way.
void CMainFrame::closeEvent(QCloseEvent* event) {
    // The last chance for counts that are only in memory: the user decides
    // whether to free space and try again, or to go without them.
    if (!m_doc->SaveCurrentData(false, CMervoDoc::SaveNotice::CallerTells)) {
        // The question joins the document's not-saved text and text 1054 on two lines; any answer
        // but Yes ignores the close and keeps the window.
        const QString question =
            m_doc->CountsNotSavedText() + QLatin1Char('\n') +
            m_doc->Text(1054,
                        QStringLiteral("If you exit now, these counts are lost. Exit anyway?"));
        if (Platform::Ui().messageBox(m_doc->CountsNotSavedCaption(), question,
                                      Prompts::Icon::Exclamation,
                                      Prompts::Buttons::YesNo) != Prompts::AnswerYes) {
            event->ignore();
            return;
        }
        // Leaving without the counts is recorded in the failure log under the document's prefix.
        WriteFailureLog(m_doc->Prefix(), QStringLiteral("Exit without the counts not saved"));
    }
    // The column ratio is stored only when a column width changed and a view exists.
    if (m_doc->ColumnWidthChanged && m_view)
        m_view->StoreColumnRatio();
    QMainWindow::closeEvent(event);
}

void CMainFrame::OnAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

// --- Layout ------------------------------------------------------------------------

void CMainFrame::LayoutScreenControls(int b1, int b2, int b3, int b4, int b5, int b6,
                                      QWidget* background, bool narrow, int titleHeight, int gap) {
    // Lays out the bottom row: slot k of six sits at x = 1 + k × (width + gap), 96 pixels above
    // the screen bottom; with narrow 38-wide buttons and gap 1, slot 3 sits at x 118. An id of 0
    // or less leaves its slot empty without moving the others.
    CScreenView* view = m_view.data();
    if (!view)
        return;
    // A CColorControl takes the button-face colour directly; any other background widget gets its
    // palette's button colour as window colour and fills itself.
    if (auto* colored = dynamic_cast<CColorControl*>(background)) {
        colored->SetBkColor(SysColor(SysBtnFace));
    } else if (background) {
        QPalette pal = background->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Button));
        background->setPalette(pal);
        background->setAutoFillBackground(true);
    }
    view->setGeometry(0, 0, m_screenWidth, m_screenHeight);
    const int width = narrow ? 38 : 42;
    const int height = 42;
    const int top = m_screenHeight - 96;
    if (QWidget* status = view->Control(Ctl::StatusLine)) {
        // The status line starts 3 pixels above the buttons, overhangs the left and right edges
        // and is lowered so the buttons draw over it.
        status->setGeometry(-1, top - 3, m_screenWidth + 3, m_screenHeight);
        status->lower();
    }
    const int ids[6] = {b1, b2, b3, b4, b5, b6};
    for (int k = 0; k < 6; ++k) {
        if (ids[k] <= 0)
            continue;
        if (QWidget* button = view->Control(ids[k])) {
            button->setGeometry(1 + k * (width + gap), top, width, height);
            button->raise();
        }
    }
    // The title takes the full width and titleHeight, or 20 when titleHeight is 0 or less.
    if (QWidget* title = view->Control(Ctl::Title))
        title->setGeometry(0, 0, m_screenWidth, titleHeight > 0 ? titleHeight : 20);
}

void CMainFrame::OnSoftKeyboardChanged(QWidget* window) {
    if (!window)
        return;
    // With the soft keyboard up the window keeps its origin and loses the keyboard's 80 pixels of
    // height; with it down it is placed at (-1, -1), 2 wider, so its 1-pixel border lies off
    // screen.
    if (Platform::Ui().softKeyboardUp()) {
        window->resize(m_screenWidth + 2, m_screenHeight - kSoftKeyboardHeight + 2);
    } else {
        window->setGeometry(-1, -1, m_screenWidth + 2, m_screenHeight);
    }
}

// --- Keys --------------------------------------------------------------------------

bool CMainFrame::OwnsKeyTarget(QObject* watched) const {
    // Keys belong to this window only when their target is one of its widgets and no modal dialog
    // or popup menu is active, so typing in a dialog or an open menu is not intercepted.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

// The soft keys sit along the bottom edge of the handheld's screen: their
// popups open upwards over the screen, never past its edges.
void CMainFrame::PlaceMenuAboveKey(QMenu* menu) const {
    // The popup's left edge is clamped between the frame's edges: with the frame at x 0 and 240
    // wide, a 100-wide menu from a key at x 160 goes to x 140. Its bottom meets the key's top.
    for (QToolButton* key : m_softKeys) {
        if (!key || key->menu() != menu)
            continue;
        const QPoint keyTop = key->mapToGlobal(QPoint(0, 0));
        const int left = mapToGlobal(QPoint(0, 0)).x();
        const int right = left + width() - menu->width();
        menu->move(std::max(left, std::min(keyTop.x(), right)), keyTop.y() - menu->height());
        return;
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every menu shown in the application is checked; one that belongs to no soft key is left
    // where it is. The Show event is not consumed.
    if (event->type() == QEvent::Show) {
        if (auto* menu = qobject_cast<QMenu*>(watched))
            PlaceMenuAboveKey(menu);
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched) &&
        static_cast<QWidget*>(watched)->isWindow()) {
        // Without a window manager (a kiosk handheld) nobody gives the focus
        // back when a dialog closes, and the keypad would type into nothing.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so this runs once the hide is done; it does nothing while another window
                // or a modal dialog is active.
                if (isVisible() && !QApplication::activeWindow() &&
                    !QApplication::activeModalWidget())
                    activateWindow();
            },
            Qt::QueuedConnection);
        return QMainWindow::eventFilter(watched, event);
    }
    // Only key presses for this window's widgets go on; everything else goes to the base filter.
    if (event->type() != QEvent::KeyPress || !OwnsKeyTarget(watched))
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Returning false passes the key on to the focused widget.
            if (!m_upDownNav)
                return false;
            if (m_view)
                m_view->ListStep(key->key() == Qt::Key_Up ? -1 : 1, Cmd::Products);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With m_returnAdvances, Return acts like Right; otherwise the view decides, and a
            // Return it leaves goes on to the focused widget.
            if (m_returnAdvances) {
                OnScreenCommand(Cmd::Advance);
                return true;
            }
            return m_view && m_view->HandleKey(key->key());
        // Escape is Back whatever the navigation flags say.
        case Qt::Key_Escape:
            OnScreenCommand(Cmd::Back);
            return true;
        case Qt::Key_Left:
            if (!m_leftRightNav)
                return false;
            OnScreenCommand(Cmd::Back);
            return true;
        case Qt::Key_Right:
            if (!m_leftRightNav)
                return false;
            OnScreenCommand(Cmd::Advance);
            return true;
        case Qt::Key_F1:
        case Qt::Key_F2: {
            // The handheld's two hardware soft keys: App and Actions. The menu
            // opens after this key event is done, not inside the filter.
            QToolButton* soft = m_softKeys[key->key() == Qt::Key_F1 ? 0 : 1];
            // F1 opens App and F2 Actions; Help has no hardware key. A hidden or disabled key lets
            // the key event through.
            if (!soft || soft->isHidden() || !soft->isEnabled())
                return false;
            QMetaObject::invokeMethod(soft, &QToolButton::showMenu, Qt::QueuedConnection);
            return true;
        }
        // A key the view does not handle goes on to the focused widget.
        default:
            // The screen's own keys.
            return m_view && m_view->HandleKey(key->key());
    }
}
