/*
 * Wires the three counting screens into the main frame. Each screen gets a factory that builds its
 * view over the frame and document, and each gets its menu. When the platform UI is a GuiPrompts,
 * the occupancy prompt is routed to COccupancyDlg.
 */
#include "counting/CountingScreens.h"

#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/GuiPrompts.h"
#include "counting/CCustDayView.h"
#include "counting/CDeptCPView.h"
#include "counting/COccupancyDlg.h"
#include "counting/CProdView.h"
#include "platform/Platform.h"

#include <QApplication>

void RegisterCountingScreens(CMainFrame& frame) {
    frame.Views().Register(Screen::CustDay,
                           [](CMainFrame* f, CMervoDoc* d) { return new CCustDayView(f, d); });
    frame.Views().Register(Screen::DeptCP,
                           [](CMainFrame* f, CMervoDoc* d) { return new CDeptCPView(f, d); });
    frame.Views().Register(Screen::Prod,
                           [](CMainFrame* f, CMervoDoc* d) { return new CProdView(f, d); });
    frame.DeclareMenu(Screen::CustDay, CCustDayView::Menu());
    frame.DeclareMenu(Screen::DeptCP, CDeptCPView::Menu());
    frame.DeclareMenu(Screen::Prod, CProdView::Menu());
    // The cast yields null for any other Prompts implementation, and then no occupancy dialog is
    // installed.
    if (auto* gui = dynamic_cast<GuiPrompts*>(&Platform::Ui()))
        InstallOccupancyDialog(*gui, frame.GetDocument());
}

void InstallOccupancyDialog(GuiPrompts& prompts, CMervoDoc* doc) {
    // The document is captured as a pointer and used on every prompt, so it must outlive the
    // prompts object.
    prompts.SetOccupancyDialog([doc](const QString& deptName, const QString& current) {
        // The dialog's parent is whatever window is active when the prompt runs; Qt answers null
        // when none is.
        return COccupancyDlg::Ask(
            deptName, current,
            [doc](int key, const QString& defaultText) { return doc->Text(key, defaultText); },
            doc->Props.ShowScreenKeyboard.IsOn(), QApplication::activeWindow());
    });
}
