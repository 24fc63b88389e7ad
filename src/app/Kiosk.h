#pragma once

class CMainFrame;

// A dedicated handheld: the frame fills the whole screen without window
// decorations, the handheld's screen in the middle and the rest dark. The
// scale is chosen before the application starts (ApplyDesktopScale with
// fullScreen set); the keys stay those of the frame (F1 and F2 the soft keys).
void ShowKiosk(CMainFrame& frame);
