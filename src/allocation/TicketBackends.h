#pragma once

#include "allocation/TicketRecorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QPageLayout;
struct CProperties;

// The ticket printers of the program. Each records the ticket as it is
// drawn and renders it when the ticket ends, so that a failing printer
// leaves nothing half printed behind.

// A PDF of 3-inch roll pages, each as long as what is printed on it; the
// finished file goes to the sink.
class CPdfTicketPrinter : public CTicketRecorder {
public:
    using Sink = std::function<bool(const QByteArray& pdf, QString* error)>;
    explicit CPdfTicketPrinter(Sink sink);
    bool EndDoc(QString* error) override;

    // The PDF of recorded pages: roll pages as long as their content, or
    // every page on the given sheet.
    static QByteArray Render(const QList<TicketPage>& pages, const QPageLayout* sheet = nullptr);

private:
    Sink m_sink;
};

// A print queue of the system (CUPS) by its name; empty: the default queue.
// The ticket goes to the queue as a PDF on the queue's default medium; it
// is printed only when the print system says so: a queue that does not
// accept jobs or is stopped, a refused job and a job the queue stops,
// cancels or aborts are failures with the print system's answer.
class CSystemTicketPrinter : public CTicketRecorder {
public:
    explicit CSystemTicketPrinter(QString printerName);
    bool Open(QString* error) override;
    bool EndDoc(QString* error) override;

private:
    QString m_name;
    QString m_queue;  // the queue found by Open
};

// A portable thermal printer speaking ESC/POS on a device file or a TCP
// port ("host:port"): pages go out as raster images at the printer's dots
// per inch.
class CEscPosTicketPrinter : public CTicketRecorder {
public:
    CEscPosTicketPrinter(QString target, int dotsPerInch, int timeoutMs = 10000);
    bool Open(QString* error) override;
    bool EndDoc(QString* error) override;

    // The ESC/POS stream of recorded pages.
    static QByteArray Render(const QList<TicketPage>& pages, int dotsPerInch);

private:
    QString m_target;
    int m_dpi;
    int m_timeoutMs;
};

// Device path of the PDF of a ticket: the Tickets folder of the data
// folder, named after customer, route, department, CP and time. Empty when
// the route code cannot be part of a file name.
QString TicketPdfPath(const QString& prefix, double custNr, const QString& routeCode, double deptNr,
                      double cpNr, const QDateTime& at);

// The thermal printer's dots per inch the properties give, or its default.
int EscPosDpiOf(const CProperties& props);

// The ticket printer the properties choose. pdfPath is the device path the
// PDF backend writes; *where names the printer or file for messages and the log.
std::unique_ptr<CTicketPrinter> CreateTicketPrinter(const CProperties& props,
                                                    const QString& pdfPath, QString* where);
