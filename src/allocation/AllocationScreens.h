#pragma once

class CMainFrame;

// Registers the allocation screen (6) with the frame and makes its print
// operation print the allocation ticket.
void RegisterAllocationScreens(CMainFrame& frame);
