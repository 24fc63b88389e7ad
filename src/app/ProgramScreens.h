#pragma once

class CMainFrame;

// Registers the screens of every area with the frame; a screen not
// registered here cannot be opened (the frame then stays on the current
// screen, and without a start screen it does not start).
void RegisterProgramScreens(CMainFrame& frame);
