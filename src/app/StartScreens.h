#pragma once

class CMainFrame;

// Registers the start screen and the task selection with the frame, as
// every area registers its screens.
void RegisterStartScreens(CMainFrame& frame);
