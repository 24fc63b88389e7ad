#include "allocation/TicketPrinting.h"

#include "allocation/AllocationTicket.h"
#include "allocation/TicketBackends.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"

namespace {

constexpr int kDefaultDpi = 203;

QString DeviceFolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'\\'));
}

}  // namespace

QString TicketPdfPath(const QString& prefix, double custNr, const QString& routeCode, double deptNr,
                      double cpNr, const QDateTime& at) {
    if (!IsSafeNamePart(routeCode))
        return QString();
    return WorkingFolder(prefix) + QStringLiteral("Tickets\\Ticket_%1_%2_%3_%4_%5.pdf")
                                       .arg(FormatNumber(custNr, 0), routeCode,
                                            FormatNumber(deptNr, 0), FormatNumber(cpNr, 0),
                                            at.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

std::unique_ptr<CTicketPrinter> CreateTicketPrinter(const CProperties& props,
                                                    const QString& pdfPath, QString* where) {
    const QString kind = props.TicketPrinter.trimmed();
    if (kind.compare(QStringLiteral("Printer"), Qt::CaseInsensitive) == 0) {
        *where =
            props.PrinterName.isEmpty() ? QStringLiteral("default printer") : props.PrinterName;
        return std::make_unique<CSystemTicketPrinter>(props.PrinterName);
    }
    if (kind.compare(QStringLiteral("EscPos"), Qt::CaseInsensitive) == 0) {
        const QString port =
            props.EscPosPort.isEmpty() ? QStringLiteral("127.0.0.1:9100") : props.EscPosPort;
        const int dpi = props.EscPosDpi.isEmpty() ? kDefaultDpi : ParseInt(props.EscPosDpi);
        *where = port;
        return std::make_unique<CEscPosTicketPrinter>(port, dpi);
    }
    *where = pdfPath;
    return std::make_unique<CPdfTicketPrinter>([pdfPath](const QByteArray& pdf, QString* error) {
        DeviceFs& fs = Platform::Fs();
        if (pdfPath.isEmpty()) {
            *error = QStringLiteral("The route code cannot name a ticket file.");
            return false;
        }
        fs.makeDir(DeviceFolderOf(pdfPath));
        if (!fs.writeAtomically(pdfPath, pdf)) {
            *error = QStringLiteral("%1 could not be written.").arg(pdfPath);
            return false;
        }
        return true;
    });
}

bool PrintAllocationTicket(CMervoDoc& doc) {
    const CLanguageTable& texts = doc.LangTable;
    TicketData data;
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
    frame.SetPrintHandler([doc] { PrintAllocationTicket(*doc); });
}
