#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class CMainFrame;
class CMervoDoc;
class CTicketPrinter;
struct CProperties;

// Device path of the PDF of a ticket: the Tickets folder of the data
// folder, named after customer, route, department, CP and time. Empty when
// the route code cannot be part of a file name.
QString TicketPdfPath(const QString& prefix, double custNr, const QString& routeCode, double deptNr,
                      double cpNr, const QDateTime& at);

// The ticket printer the properties choose. pdfPath is the device path the
// PDF backend writes; *where names the printer or file for messages and the log.
std::unique_ptr<CTicketPrinter> CreateTicketPrinter(const CProperties& props,
                                                    const QString& pdfPath, QString* where);

// Prints the allocation ticket of the document's selected CP (its products
// loaded) on the configured printer. A failure is shown and logged; true
// only when the printer took the ticket.
bool PrintAllocationTicket(CMervoDoc& doc);

// Makes the frame's print operation print the allocation ticket.
void InstallTicketPrinting(CMainFrame& frame);
