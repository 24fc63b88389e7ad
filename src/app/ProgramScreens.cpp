/*
 * Calls each area's registration in turn, so the frame knows the start, settings, counting and
 * allocation screens.
 */
#include "app/ProgramScreens.h"

#include "allocation/AllocationScreens.h"
#include "app/StartScreens.h"
#include "config/SettingsScreen.h"
#include "counting/CountingScreens.h"

void RegisterProgramScreens(CMainFrame& frame) {
    RegisterStartScreens(frame);
    RegisterSettingsScreen(frame);
    RegisterCountingScreens(frame);
    RegisterAllocationScreens(frame);
}
