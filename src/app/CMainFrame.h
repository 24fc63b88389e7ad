#pragma once

#include "app/AppIds.h"
#include "app/CScreenView.h"
#include "app/ViewRegistry.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class CMervoDoc;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

// The one frame window: a 240 x 320 handheld screen showing exactly one
// screen view, with the menu bar (App, Actions, Help) as soft keys along the
// bottom. Screens change only in OnScreenCommand.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kScreenWidth = 240;
    static constexpr int kScreenHeight = 320;

    explicit CMainFrame(CMervoDoc* doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CMervoDoc* GetDocument() const { return m_doc; }
    ViewRegistry& Views() { return m_views; }
    // The area above the menu bar that holds the screen views.
    QWidget* ScreenArea() const { return m_screenArea; }

    // Creates the first screen (the start screen) and its menu. False when it could
    // not be created.
    bool Start();

    int CurrentScreen() const { return m_screen; }
    CScreenView* ActiveView() const { return m_view; }

    // The dispatcher of every screen command (Back, Advance, Start, ...):
    // asks the screens their checks, saves, switches views, rebuilds the menu.
    void OnScreenCommand(std::uint32_t command);

    // A screen's Actions menu as the screen declares it; the document keeps
    // the entries' enabled flags.
    void DeclareMenu(int screen, ScreenMenu menu);
    // Rebuilds the Actions popup for the screen and makes it the current one.
    void BuildScreenMenu(int screen);
    // Hides the Actions soft key (hide true) or shows and enables it.
    void ShowActionsButton(bool hide);
    // Retitles the soft keys and the App and Help popups from the language table.
    void ApplyMenuBarTexts();
    // Text lookup for dialogs that are not views.
    QString Text(const QString& key, const QString& defaultText) const;

    // Lays out the active view: the buttons (identifiers; 0 or negative are
    // skipped) in one row along the bottom, the status line (1056) behind
    // them, the title (1007) across the top. background is the status-line
    // label that gets the button-face colour (may be null).
    void LayoutScreenControls(int b1, int b2, int b3, int b4, int b5, int b6, QWidget* background,
                              bool narrow = false, int titleHeight = 0, int gap = 2);

    // For screens that follow the soft keyboard: resizes window to the
    // visible desktop while the keyboard is up, full screen otherwise.
    void OnSoftKeyboardChanged(QWidget* window);

    // Key behaviour; screens change these while an edit field has the focus.
    // A switch to the start, settings, customer/day/route or task selection
    // screen resets them to the start values (left/right on, up/down off,
    // Return advances); the department and product screens set theirs in
    // their set-up.
    void SetLeftRightNavigation(bool on) { m_leftRightNav = on; }
    void SetUpDownNavigation(bool on) { m_upDownNav = on; }
    void SetReturnAdvances(bool on) { m_returnAdvances = on; }
    bool LeftRightNavigation() const { return m_leftRightNav; }
    bool UpDownNavigation() const { return m_upDownNav; }
    bool ReturnAdvances() const { return m_returnAdvances; }

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }

    // Operations of other areas. Import and export are the server exchange
    // unless replaced (tests); printing is installed by the program at
    // start-up and, unset, tells the user that it is not available.
    // Export of the selected route's counts: true when the server took them.
    void SetExportHandler(std::function<bool()> handler) { m_export = std::move(handler); }
    // Import from the server (automatic: right after an export).
    void SetImportHandler(std::function<void(bool automatic)> handler) {
        m_import = std::move(handler);
    }
    // Prints the allocation ticket of the picked consumption point.
    void SetPrintHandler(std::function<void()> handler) { m_print = std::move(handler); }

    // Prints the allocation ticket of the picked consumption point, whose
    // products are loaded (or tells the user printing is not available).
    void PrintAllocationTicket();
    // Runs the import.
    void ImportFromServer(bool automatic);

    // The menu's actions, for tests and the screens' command states.
    QMenu* AppMenu() const { return m_appMenu; }
    QMenu* ActionsMenu() const { return m_actionsMenu; }
    QMenu* HelpMenu() const { return m_helpMenu; }
    QToolButton* SoftKey(int index) const;  // 0 App, 1 Actions, 2 Help
    // The action of a command in the menus, or null.
    QAction* CommandAction(std::uint32_t command) const;
    // Runs a menu command as a tap on its menu item would (only when enabled).
    void ExecuteCommand(std::uint32_t command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenuBar();
    void UpdateCommandStates();
    void RouteCommand(std::uint32_t command);
    QAction* AddCommand(QMenu* menu, std::uint32_t command, const QString& text);
    bool SwitchTo(int screen, std::uint32_t command, bool refreshDepts, bool importAfter);
    bool LoadPickedProducts();
    bool StartRoute(int* target);
    void OnExit();
    void OnAbout();
    bool OwnsKeyTarget(QObject* watched) const;
    void PlaceMenuAboveKey(QMenu* menu) const;

    CMervoDoc* m_doc;
    ViewRegistry m_views;
    QPointer<CScreenView> m_view;
    int m_screen = -1;
    std::uint32_t m_viewCommand = 0;
    bool m_leftRightNav = true;
    bool m_upDownNav = false;
    bool m_returnAdvances = true;
    int m_screenWidth = kScreenWidth;
    int m_screenHeight = kScreenHeight;

    QWidget* m_screenArea = nullptr;
    QWidget* m_menuBar = nullptr;
    QToolButton* m_softKeys[3] = {};
    QMenu* m_appMenu = nullptr;
    QMenu* m_actionsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_backAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_aboutAction = nullptr;

    std::function<bool()> m_export;
    std::function<void(bool)> m_import;
    std::function<void()> m_print;
};
