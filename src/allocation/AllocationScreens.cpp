/*
 * Registers the allocation screen with the frame: a factory that builds a CProdAllocateView for a
 * frame and document, its menu, and ticket printing.
 */
#include "allocation/AllocationScreens.h"

#include "allocation/CProdAllocateView.h"
#include "allocation/TicketPrinting.h"
#include "app/CMainFrame.h"

void RegisterAllocationScreens(CMainFrame& frame) {
    frame.Views().Register(Screen::Allocate,
                           [](CMainFrame* f, CMervoDoc* d) { return new CProdAllocateView(f, d); });
    frame.DeclareMenu(Screen::Allocate, CProdAllocateView::Menu());
    InstallTicketPrinting(frame);
}
