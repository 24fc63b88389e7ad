#pragma once

class CMainFrame;

// The frame's import and export on the server exchange, with the document's
// working state.

// Imports (automatic: right after an export); a successful import reloads
// the plant details on the start screen and forces the data check.
void RunImport(CMainFrame& frame, bool automatic);
// Exports the selected route's counts; true when the server took them.
bool RunExport(CMainFrame& frame);
