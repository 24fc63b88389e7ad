/*
 * Prints a document's allocation ticket. It gathers the ticket data from the document's customer
 * data and catalog, and picks a printer backend from the document's properties together with a PDF
 * path that carries the current time. It then runs the job under a wait cursor.
 * InstallTicketPrinting sends the frame's print command here.
 */
#include "allocation/TicketPrinting.h"

#include "allocation/AllocationTicket.h"
#include "allocation/TicketBackends.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "config/Log.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCustomerData.h"

bool PrintAllocationTicket(CMervoDoc& doc) {
    const CLanguageTable& texts = doc.LangTable;
    TicketData data;
    // A false return means no ticket data came together for the selected department and CP, so the
    // failure is logged and shown and nothing is printed.
    if (!CollectTicketData(doc.CustData(), doc.Catalog(), texts, doc.CustNr, doc.DayNr,
                           doc.SelDeptNr, doc.SelCPNr, &data)) {
        WriteLog(doc.Prefix(), QStringLiteral("Allocation ticket: no consumption point picked"),
                 true, 0);
        Platform::Ui().messageBox(
            texts.GetText(QStringLiteral("Print"), QStringLiteral("1200")),
            texts.GetText(QStringLiteral("The allocation ticket was not printed."),
                          QStringLiteral("1201")),
            Prompts::Icon::Error);
        return false;
    }
    const QString pdfPath = TicketPdfPath(doc.Prefix(), doc.CustNr, doc.RouteCode, doc.SelDeptNr,
                                          doc.SelCPNr, Platform::Now().now());
    QString where;
    const std::unique_ptr<CTicketPrinter> printer = CreateTicketPrinter(doc.Props, pdfPath, &where);
    WaitCursor wait(Platform::Ui());
    return RunTicketJob(*printer, data, texts, doc.Prefix(), where);
}

void InstallTicketPrinting(CMainFrame& frame) {
    CMervoDoc* doc = frame.GetDocument();
    // The handler holds the document pointer taken now, so every later print uses this same
    // document.
    frame.SetPrintHandler([doc] { PrintAllocationTicket(*doc); });
}
