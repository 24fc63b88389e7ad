#pragma once

class CMainFrame;
class GuiPrompts;
class CMervoDoc;

// Registers the settings screen with the frame and, when the program runs
// with the real dialogs, the password dialog that guards it.
void RegisterSettingsScreen(CMainFrame& frame);

// Lets the prompts ask for the settings password with CDlgPassword.
void InstallPasswordDialog(GuiPrompts& prompts, CMervoDoc* doc);

// The check before the settings screen is entered: the password asked
// through the prompts; true when it was given.
bool AskSettingsPassword();
