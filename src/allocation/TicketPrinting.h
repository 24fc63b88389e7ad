#pragma once

class CMainFrame;
class CMervoDoc;

// Prints the allocation ticket of the document's selected CP (its products
// loaded) on the configured printer. A failure is shown and logged; true
// only when the printer took the ticket.
bool PrintAllocationTicket(CMervoDoc& doc);

// Makes the frame's print operation print the allocation ticket.
void InstallTicketPrinting(CMainFrame& frame);
