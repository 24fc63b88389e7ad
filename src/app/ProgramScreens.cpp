#include "app/ProgramScreens.h"

#include "allocation/AllocationScreens.h"
#include "counting/CountingScreens.h"

void RegisterProgramScreens(CMainFrame& frame) {
    RegisterCountingScreens(frame);
    RegisterAllocationScreens(frame);
}
