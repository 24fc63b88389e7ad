/*
 * Implements the ticket command. It parses a customer, day, route, department and consumption
 * point from the options, loads that route's working files through LoadWorkingRoute, and finds the
 * consumption point in them. The ticket data is then collected from the customer data and the
 * catalog. It is handed to a printer chosen by the options: a PDF written to a host file, an
 * ESC/POS stream to a file or port, or otherwise the printer the properties configure.
 * RunTicketJob does the printing, and the destination is reported on standard output only after it
 * succeeds.
 */
#include "ctl/CtlTicket.h"

#include "allocation/AllocationTicket.h"
#include "allocation/TicketBackends.h"
#include "ctl/MervoCtl.h"
#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"
#include "store/TextUtil.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption kCustomer(u"customer"_s, u"Customer number (CustNr)."_s, u"N"_s);
const QCommandLineOption kDay(u"day"_s, u"Day number (1 Monday .. 7 Sunday)."_s, u"D"_s);
const QCommandLineOption kRoute(u"route"_s, u"Route code."_s, u"CODE"_s);
const QCommandLineOption kDept(u"dept"_s, u"Department number (DeptNr)."_s, u"DEPTNR"_s);
const QCommandLineOption kCp(u"cp"_s, u"Consumption point number (CPNr)."_s, u"CPNR"_s);
const QCommandLineOption kPdf(u"pdf"_s, u"Write the ticket as a PDF file."_s, u"FILE"_s);
const QCommandLineOption kEscPos(u"escpos"_s,
                                 u"Write the ticket's ESC/POS stream to a file or printer port."_s,
                                 u"FILE"_s);

// QSaveFile replaces the target only on commit, so a failed open, a short write or a failed commit
// leaves any existing file as it was. The file's error text goes into *error, which must not be
// null.
bool WriteHostFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

void TicketOptions(QCommandLineParser& parser) {
    parser.addOptions({kCustomer, kDay, kRoute, kDept, kCp, kPdf, kEscPos});
}

int Ticket(CtlSession& session, const QCommandLineParser& parser) {
    QTextStream& err = session.Io().err;
    // Every number arrives as text. An ok flag stays false for a missing or non-numeric option, so
    // an option left out is refused here rather than read as number 0.
    bool custOk = false, dayOk = false, deptOk = false, cpOk = false;
    const double custNr = parser.value(kCustomer).toDouble(&custOk);
    const int dayNr = parser.value(kDay).toInt(&dayOk);
    const double deptNr = parser.value(kDept).toDouble(&deptOk);
    const double cpNr = parser.value(kCp).toDouble(&cpOk);
    const QString routeCode = parser.value(kRoute);
    // --pdf and --escpos exclude each other, so giving both is a usage error, just like any
    // missing number or an empty route code.
    if (!custOk || !dayOk || !deptOk || !cpOk || routeCode.isEmpty() ||
        (parser.isSet(kPdf) && parser.isSet(kEscPos))) {
        err << u"mervoctl ticket: give --customer N --day D --route CODE --dept DEPTNR --cp CPNR "
               u"[--pdf FILE | --escpos FILE]\n"_s;
        return CtlUsage;
    }

    const CProperties& props = session.Props();
    CCatalog catalog;
    CCustomerData data;
    const bool loaded = LoadWorkingRoute(session, custNr, dayNr, routeCode, &catalog, &data);
    // Each lookup runs only when the one before it found something. A missing working file,
    // department or CP therefore all end in the same message naming all five values.
    CDept* dept = loaded ? data.FindDeptByNr(deptNr) : nullptr;
    CCP* cp = dept ? dept->FindCPByNr(cpNr) : nullptr;
    if (!cp) {
        err << u"mervoctl ticket: no consumption point %1-%2 in the working files of customer %3, "
               u"day %4, route %5\n"_s.arg(FormatNumber(deptNr, 0), FormatNumber(cpNr, 0),
                                           FormatNumber(custNr, 0), QString::number(dayNr),
                                           routeCode);
        return CtlFailure;
    }
    // A CP whose products were never saved prints its header and barcode only.
    data.LoadProducts(dept->DeptID, cp->CPID);

    TicketData ticket;
    CollectTicketData(data, catalog, session.Language(), custNr, dayNr, deptNr, cpNr, &ticket);
    std::unique_ptr<CTicketPrinter> printer;
    QString where;
    if (parser.isSet(kPdf)) {
        where = parser.value(kPdf);
        printer =
            std::make_unique<CPdfTicketPrinter>([where](const QByteArray& pdf, QString* error) {
                return WriteHostFile(where, pdf, error);
            });
    } else if (parser.isSet(kEscPos)) {
        where = parser.value(kEscPos);
        printer = std::make_unique<CEscPosTicketPrinter>(where, EscPosDpiOf(props));
    } else {
        // With neither option, the properties choose the printer. CreateTicketPrinter fills where
        // with its destination, and the PDF path offered to it is built from the prefix, customer,
        // route, department, CP and the current time.
        printer = CreateTicketPrinter(
            props,
            TicketPdfPath(session.Prefix(), custNr, routeCode, deptNr, cpNr, Platform::Now().now()),
            &where);
    }
    // A failed job returns CtlFailure without printing anything here.
    if (!RunTicketJob(*printer, ticket, session.Language(), session.Prefix(), where))
        return CtlFailure;
    session.Io().out << u"Allocation ticket %1-%2 printed to %3.\n"_s.arg(
        FormatNumber(deptNr, 0), FormatNumber(cpNr, 0), where);
    return CtlSuccess;
}
