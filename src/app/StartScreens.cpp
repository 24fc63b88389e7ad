/*
 * Registers factories that build the start and task selection views for the frame, and declares
 * the start screen's menu, which CMervoFormView supplies.
 */
#include "app/StartScreens.h"

#include "app/CMainFrame.h"
#include "app/CMervoFormView.h"
#include "app/TaskSelectionView.h"

void RegisterStartScreens(CMainFrame& frame) {
    frame.Views().Register(Screen::Start,
                           [](CMainFrame* f, CMervoDoc* d) { return new CMervoFormView(f, d); });
    frame.Views().Register(Screen::TaskSelection,
                           [](CMainFrame* f, CMervoDoc* d) { return new TaskSelectionView(f, d); });
    frame.DeclareMenu(Screen::Start, CMervoFormView::Menu());
}
