#pragma once

class CMainFrame;
class CMervoDoc;
class GuiPrompts;

// Registers the customer/day/route, department and product screens with the
// frame and, when the real dialogs are in use, the occupancy dialog.
void RegisterCountingScreens(CMainFrame& frame);

// Makes the GUI's occupancy prompt open the occupancy dialog, with the
// document's texts and keyboard setting at the time of each call.
void InstallOccupancyDialog(GuiPrompts& prompts, CMervoDoc* doc);
