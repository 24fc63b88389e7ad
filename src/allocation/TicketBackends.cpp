/*
 * Implements the three ticket backends on top of CTicketRecorder, which keeps the pages while the
 * ticket is drawn. Each EndDoc first lets the recorder finish, then renders Pages() and delivers
 * the result in one step. The PDF backend lays pages out as roll pages and hands the bytes to a
 * sink. The system backend checks the CUPS queue again, submits a PDF laid out on the queue's
 * medium and checks the job's state right after submission. The ESC/POS backend rasterises pages
 * at the thermal width and sends them to a port. CreateTicketPrinter picks the backend from the
 * properties, and TicketPdfPath names the file the PDF backend writes.
 */
#include "allocation/TicketBackends.h"

#include "allocation/EscPos.h"
#include "allocation/PrintSystem.h"
#include "allocation/TicketRenderer.h"
#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// The same value is set on the writer and passed to TicketRenderer::Paint, so painter units match
// the PDF's.
constexpr int kPdfResolution = 1200;
// Paper left below the content of a roll page, in inches.
constexpr double kRollTail = 0.2;
// A sheet keeps this much below the page-break limit free for the barcode
// under the last entry.
constexpr double kSheetFooterReserve = 0.5;
// What a thermal printer of the handheld's kind resolves.
constexpr int kDefaultDpi = 203;

// Device paths use backslashes, and the folder is everything before the last one. With no
// backslash, lastIndexOf gives -1, and left(-1) returns the whole string.
QString DeviceFolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'\\'));
}

QPageSize RollPage(const TicketPage& page) {
    // At least one inch long. Example: content ending at 2.3 inches gives 2.5; content ending at
    // 0.5 gives 1.0.
    const double length = std::max(1.0, TicketRenderer::ContentBottom(page) + kRollTail);
    return QPageSize(QSizeF(TicketRenderer::kRollWidth, length), QPageSize::Inch,
                     QStringLiteral("Ticket roll"), QPageSize::ExactMatch);
}

}  // namespace

// --- PDF ------------------------------------------------------------------------

CPdfTicketPrinter::CPdfTicketPrinter(Sink sink) : m_sink(std::move(sink)) {}

// The writer and painter live in an inner scope, so the PDF is finished into bytes before they are
// returned. With no sheet, each page gets its own roll size, set before newPage so the new page
// takes it. An empty list sizes the page from a default-constructed TicketPage.
QByteArray CPdfTicketPrinter::Render(const QList<TicketPage>& pages, const QPageLayout* sheet) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Mervo"));
        writer.setTitle(QStringLiteral("Allocation ticket"));
        if (sheet) {
            writer.setPageLayout(*sheet);
        } else {
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setPageSize(RollPage(pages.value(0)));
        }
        QPainter painter(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                if (!sheet)
                    writer.setPageSize(RollPage(pages[i]));
                writer.newPage();
            }
            TicketRenderer::Paint(painter, pages[i], kPdfResolution, false);
        }
    }
    return bytes;
}

// The recorder finishes first so Pages() is complete; the result returned is the sink's.
bool CPdfTicketPrinter::EndDoc(QString* error) {
    CTicketRecorder::EndDoc(error);
    return m_sink(Render(Pages()), error);
}

// --- System printer -------------------------------------------------------------

CSystemTicketPrinter::CSystemTicketPrinter(QString printerName) : m_name(std::move(printerName)) {}

namespace {

// Page size from the queue's medium, with the queue's margins bounding the printable area, all in
// inches.
QPageLayout SheetOf(const CPrintSystem::Queue& queue) {
    return QPageLayout(QPageSize(QSizeF(queue.width, queue.length), QPageSize::Inch,
                                 QStringLiteral("Sheet"), QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF(queue.left, queue.top, queue.right, queue.bottom),
                       QPageLayout::Inch);
}

// "none" is what printer-state-reasons holds when nothing is wrong, so only other values are
// appended.
QString WithReasons(const QString& text, const CPrintSystem::Queue& queue) {
    if (queue.reasons.isEmpty() || queue.reasons == QLatin1String("none"))
        return text;
    return text + QStringLiteral(" (%1)").arg(queue.reasons);
}

}  // namespace

// The page height is the medium length less the top and bottom margins and kSheetFooterReserve.
// With the Queue defaults that is 11 − 0.25 − 0.25 − 0.5 = 10 inches. m_queue keeps the resolved
// name, so EndDoc uses the same queue even when m_name is empty.
bool CSystemTicketPrinter::Open(QString* error) {
    CPrintSystem::Queue queue;
    if (!PrintSystem().FindQueue(m_name, &queue, error))
        return false;
    m_queue = queue.name;
    SetPageHeight(queue.length - queue.top - queue.bottom - kSheetFooterReserve);
    return CTicketRecorder::Open(error);
}

bool CSystemTicketPrinter::EndDoc(QString* error) {
    CTicketRecorder::EndDoc(error);
    CPrintSystem& system = PrintSystem();
    // The queue as it is now: it may have been stopped since the ticket began.
    CPrintSystem::Queue queue;
    // An empty m_queue means Open never found a queue, so nothing is submitted.
    if (m_queue.isEmpty() || !system.FindQueue(m_queue, &queue, error))
        return false;
    if (!queue.accepting) {
        *error = WithReasons(QStringLiteral("Printer \"%1\" is not accepting jobs.").arg(m_queue),
                             queue);
        return false;
    }
    if (queue.stopped) {
        *error = WithReasons(QStringLiteral("Printer \"%1\" is stopped.").arg(m_queue), queue);
        return false;
    }
    const QPageLayout sheet = SheetOf(queue);
    // The print system's answer is collected separately so the message can name the queue.
    QString refusal;
    const int job = system.Submit(m_queue, QStringLiteral("Allocation ticket"),
                                  CPdfTicketPrinter::Render(Pages(), &sheet), &refusal);
    if (job == 0) {
        *error = QStringLiteral("Printer \"%1\" refused the job: %2").arg(m_queue, refusal);
        return false;
    }
    // Only the state right after submission is checked, so a job that is still pending or
    // processing counts as printed.
    const CPrintSystem::JobState state = system.StateOf(m_queue, job);
    if (JobFailed(state)) {
        *error = QStringLiteral("Printer \"%1\" did not print job %2: the job is %3.")
                     .arg(m_queue, QString::number(job), JobStateName(state));
        return false;
    }
    return true;
}

// --- ESC/POS --------------------------------------------------------------------

CEscPosTicketPrinter::CEscPosTicketPrinter(QString target, int dotsPerInch, int timeoutMs)
    : m_target(std::move(target)), m_dpi(dotsPerInch), m_timeoutMs(timeoutMs) {}

// Checks, before anything is recorded: that a target is set, that the resolution is 100 to 600
// dpi, and that a /dev/ port exists. A TCP target is first contacted in EndDoc.
bool CEscPosTicketPrinter::Open(QString* error) {
    if (m_target.isEmpty()) {
        *error = QStringLiteral("No printer port is set.");
        return false;
    }
    if (m_dpi < 100 || m_dpi > 600) {
        *error = QStringLiteral("%1 dots per inch is not a printer's resolution.").arg(m_dpi);
        return false;
    }
    // A port that is a device file must be there (a paired Bluetooth or a
    // plugged serial printer); a network printer answers when the ticket goes out.
    if (m_target.startsWith(QStringLiteral("/dev/")) && !QFileInfo::exists(m_target)) {
        *error = QStringLiteral("Printer port %1 is not there.").arg(m_target);
        return false;
    }
    return CTicketRecorder::Open(error);
}

QByteArray CEscPosTicketPrinter::Render(const QList<TicketPage>& pages, int dotsPerInch) {
    const int width = int(TicketRenderer::kThermalWidth * dotsPerInch);
    QList<MonoBitmap> images;
    // Every page gets the same width, which DecodeEscPosRaster requires of a stream's bands.
    for (const TicketPage& page : pages)
        images.append(TicketRenderer::RenderMono(page, dotsPerInch, width));
    return EncodeEscPosRaster(images);
}

// The recorder finishes first; the result is whether every byte reached the port.
bool CEscPosTicketPrinter::EndDoc(QString* error) {
    CTicketRecorder::EndDoc(error);
    return SendToPrinterPort(m_target, Render(Pages(), m_dpi), m_timeoutMs, error);
}

// --- Choosing the printer -------------------------------------------------------

QString TicketPdfPath(const QString& prefix, double custNr, const QString& routeCode, double deptNr,
                      double cpNr, const QDateTime& at) {
    // Returns empty when the route code is not a safe name part, and the PDF sink turns an empty
    // path into an error. Numbers are formatted with no decimals, and the time as yyyyMMdd_HHmmss.
    if (!IsSafeNamePart(routeCode))
        return QString();
    return WorkingFolder(prefix) + QStringLiteral("Tickets\\Ticket_%1_%2_%3_%4_%5.pdf")
                                       .arg(FormatNumber(custNr, 0), routeCode,
                                            FormatNumber(deptNr, 0), FormatNumber(cpNr, 0),
                                            at.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

int EscPosDpiOf(const CProperties& props) {
    // A zero or negative setting selects kDefaultDpi.
    return props.EscPosDpi > 0 ? props.EscPosDpi : kDefaultDpi;
}

std::unique_ptr<CTicketPrinter> CreateTicketPrinter(const CProperties& props,
                                                    const QString& pdfPath, QString* where) {
    // Any kind other than Printer and EscPos falls through to the PDF backend.
    if (props.TicketPrinter == TicketPrinterKind::Printer) {
        *where =
            props.PrinterName.isEmpty() ? QStringLiteral("default printer") : props.PrinterName;
        return std::make_unique<CSystemTicketPrinter>(props.PrinterName);
    }
    if (props.TicketPrinter == TicketPrinterKind::EscPos) {
        // An empty port selects TCP port 9100 on the local host; the ESC/POS backend then uses its
        // default 10-second time-out.
        const QString port =
            props.EscPosPort.isEmpty() ? QStringLiteral("127.0.0.1:9100") : props.EscPosPort;
        *where = port;
        return std::make_unique<CEscPosTicketPrinter>(port, EscPosDpiOf(props));
    }
    *where = pdfPath;
    // The sink captures pdfPath by value and creates the ticket folder before writing the file
    // through writeAtomically.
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
