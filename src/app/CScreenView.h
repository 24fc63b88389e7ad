#pragma once

#include <QWidget>

#include <cstdint>

class CColorLabel;
class CMainFrame;
class CMervoDoc;

// Base of every screen the frame shows (one full-screen form view at a time).
//
// Life of a screen, as the frame drives it:
//   1. the frame creates it through the view registry (ViewRegistry.h) inside its
//      screen area, makes it the active view (Frame()->ActiveView()),
//      then calls OnInitialUpdate() once;
//   2. the frame shows it and calls OnActivateView() each time it becomes
//      the active view (the first call is where a screen does its set-up:
//      texts, layout through CMainFrame::LayoutScreenControls, focus);
//   3. commands reach it only through CMainFrame::OnScreenCommand, which
//      calls the hooks below at the documented points;
//   4. the frame deletes it when another screen has replaced it.
//
// A screen declares its Actions menu (ScreenMenu, registered with
// CMainFrame::DeclareMenu when the area registers its screens) and its own
// keys (HandleKey); the frame knows no screen's entries or keys.
//
// Screens send commands to the frame with Frame()->OnScreenCommand(id)
// (their Back/Next buttons send Cmd::Back/Cmd::Advance and so on), and tell
// the frame how keys behave with SetReturnAdvances, SetUpDownNavigation and
// SetLeftRightNavigation. Every hook has a harmless default, so a screen only
// implements what its own workflow needs.
//
// Controls carry the numeric identifiers of the screen's layout
// (SetControlId); CMainFrame::LayoutScreenControls finds them by number.
class CScreenView : public QWidget {
    Q_OBJECT
public:
    CScreenView(CMainFrame* frame, CMervoDoc* doc, int screenNumber);
    ~CScreenView() override;

    CMainFrame* Frame() const { return m_frame; }
    CMervoDoc* GetDocument() const { return m_doc; }
    int ScreenNumber() const { return m_screen; }

    // Gives a child control its identifier; Control() finds it again.
    static void SetControlId(QWidget* control, int id);
    static int ControlId(const QWidget* control);
    // The child control with this identifier, or null.
    QWidget* Control(int id) const;

    // --- Hooks the frame calls ---------------------------------------------

    // Once, right after creation and before the view is shown.
    virtual void OnInitialUpdate() {}
    // Each time the view becomes the active view.
    virtual void OnActivateView() {}

    // Back on the department and product screens, and Export on the
    // department screen (forExport true):
    // true when the screen may be left. A screen whose own Back answers
    // "stay" (true) returns !Back() here.
    virtual bool CanLeave(bool forExport);
    // Advance on the product screens: true when the screen stays (it moved on
    // within itself), false when it is finished and the frame goes back to
    // the department screen.
    virtual bool NextStep();
    // The old screen's last word before the frame switches away for the
    // command (the department screen loads the picked CP's products and asks
    // the occupancy before Products). False keeps this screen.
    virtual bool PrepareSwitch(std::uint32_t command);
    // Department command on the customer/day/route screen: true when the
    // selection is valid.
    virtual bool AcceptSelection();
    // A key the frame's own key handling leaves (Return while it does not
    // advance, F3, ...): the screen's own keys. True when the screen took it.
    virtual bool HandleKey(int key);
    // Up/Down keys while up/down navigation is on: step -1/+1 through the
    // screen's list. tag is the command that routes the step (Cmd::Products).
    virtual void ListStep(int delta, std::uint32_t tag);
    // Commands passed on without a switch: Allocated, Up, Down, All Up,
    // All Down (product screens) and Ok (settings screen: save). True
    // when the screen handled it.
    virtual bool HandleCommand(std::uint32_t command);
    // After returning from a product screen (department screen): reloads, and offers
    // the export when everything is counted. True when it started the export.
    virtual bool AllDoneCheck();
    // Exit with the column-width-changed flag set (department screen): store the
    // column ratio in the document and write the grid layout file.
    virtual void StoreColumnRatio() {}

protected:
    // A new child control of type T carrying the identifier.
    template <class T>
    T* AddControl(int id) {
        auto* control = new T(this);
        SetControlId(control, id);
        return control;
    }
    // The grey title line (control Ctl::Title) every screen has at its top.
    CColorLabel* AddTitleLine();
    // The strip behind the bottom button row (control Ctl::StatusLine) that
    // CMainFrame::LayoutScreenControls places.
    CColorLabel* AddStatusLine();

private:
    CMainFrame* m_frame;
    CMervoDoc* m_doc;
    int m_screen;
};
