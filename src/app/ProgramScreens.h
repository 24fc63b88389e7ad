#pragma once

class CMainFrame;

// Registers the screens of every area with the frame. The frame brings the
// start and task selection screens itself; a screen not registered here
// cannot be opened (the frame then stays on the current screen).
void RegisterProgramScreens(CMainFrame& frame);
