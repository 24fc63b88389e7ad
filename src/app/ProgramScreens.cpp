#include "app/ProgramScreens.h"

#include "counting/CountingScreens.h"

void RegisterProgramScreens(CMainFrame& frame) {
    RegisterCountingScreens(frame);
}
