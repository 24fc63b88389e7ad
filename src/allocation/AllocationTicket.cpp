/*
 * Gathers and prints the allocation ticket of one consumption point. CollectTicketData fills a
 * TicketData from the customer data, the catalog and the language table. WriteAllocationTicket
 * then draws it in inches from top to bottom, moving a running y and starting a new page once y
 * passes one inch above the page bottom. RunTicketJob encodes the barcode and opens the printer
 * before drawing, and logs and shows any failure. TicketBarcode supplies both the encoded check
 * and the drawn barcode, so the two always carry the same text.
 */
#include "allocation/AllocationTicket.h"

#include "allocation/CTicketPrinter.h"
#include "allocation/Code128.h"
#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "platform/Clock.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

#include <algorithm>

namespace {

// Positions in inches on a 3-inch roll; 1.4 is the middle of the printable width.
constexpr double kCentre = 1.4;
// Product names are cut to this many characters before drawing.
constexpr int kNameLength = 23;
// The width to which the quantity and the STOCK caption are right-padded, so their digits line up
// under one another.
constexpr int kColumnWidth = 10;

// Pads the text equally on both sides to centre it in 30 characters: 17 characters give k = 6, so
// 6 + 17 + 6 = 29. Text of 30 characters or more comes back unchanged.
QString CentredIn30(const QString& text) {
    const int k = std::max<int>(0, (30 - int(text.size())) / 2);
    return QString(k, u' ') + text + QString(k, u' ');
}

// Sets justification and font size on every call, so no setting from an earlier line carries over
// to the next.
void Line(CTicketPrinter& printer, const QString& text, double x, double y, int justify,
          double size) {
    printer.SetJustify(justify);
    printer.SetFontSize(size);
    printer.DrawText(text, x, y);
}

}  // namespace

// The CP number is padded on the left to at least three digits and never cut: department 12 and CP
// 5 give "12005", and CP 1234 stays "1234".
QString TicketBarcode(double deptNr, double cpNr) {
    return FormatNumber(deptNr, 0) + FormatNumber(cpNr, 0).rightJustified(3, u'0');
}

bool CollectTicketData(const CCustomerData& data, const CCatalog& catalog,
                       const CLanguageTable& texts, double custNr, int dayNr, double deptNr,
                       double cpNr, TicketData* out) {
    const CDept* dept = data.FindDeptByNr(deptNr);
    // The CP is looked up only inside a found department; a missing department or CP returns false
    // before anything is written to out.
    const CCP* cp = dept ? dept->FindCPByNr(cpNr) : nullptr;
    if (!cp)
        return false;
    out->DeptNr = dept->DeptNr;
    out->CPNr = cp->CPNr;
    out->DeptName = dept->DeptName;
    out->CPName = cp->CPName;
    // Cleared first, so a reused TicketData does not keep an old day when the customer or day is
    // not in the catalog.
    out->DayDesc.clear();
    if (const CCustomer* customer = catalog.FindCustomerByNr(custNr))
        if (const CDay* day = customer->FindDayByNr(dayNr))
            out->DayDesc = day->DayDesc;
    out->lines.clear();
    // One line per product: its description, or its code when the description is empty, then its
    // size and allocated quantity.
    for (const auto& p : cp->Products())
        out->lines.append({p->d.isEmpty() ? p->c : p->d, p->s, p->aq});
    // Each caption is looked up by key number, with the English text as fallback.
    out->title = texts.GetText(QStringLiteral("ALLOCATION TICKET"), QStringLiteral("155"));
    out->required = texts.GetText(QStringLiteral("REQUIRED"), QStringLiteral("156"));
    out->stock = texts.GetText(QStringLiteral("STOCK"), QStringLiteral("157"));
    out->printedAt = TicketDateTimeText();
    return true;
}

QString TicketDateTimeText() {
    const QDateTime now = Platform::Now().now();
    // The locale's short date, five spaces, then the locale's time.
    return Platform::Locale().shortDate(now.date()) + QString(5, u' ') +
           Platform::Locale().time(now.time());
}

bool WriteAllocationTicket(CTicketPrinter& printer, const TicketData& data, QString* error) {
    using P = CTicketPrinter;
    printer.SetScaleMode(P::ScaleInches);
    // The break is checked only before each product line, so the header always stays on the first
    // page.
    const double breakAt = printer.PageHeight() - 1.0;
    printer.SetFontName(QStringLiteral("Arial"));

    double y = 0;
    Line(printer, CentredIn30(data.title), kCentre, y, P::JustifyCentre, 14);
    y += 0.25;
    Line(printer, FormatNumber(data.DeptNr, 0) + u'-' + FormatNumber(data.CPNr, 0), kCentre, y,
         P::JustifyCentre, 12);
    y += 0.25;
    Line(printer, data.DeptName, 0, y, P::JustifyLeft, 12);
    y += 0.18;
    Line(printer, data.CPName, 0, y, P::JustifyLeft, 12);
    y += 0.2;
    // The day heads its column like the two captions beside it.
    Line(printer, data.DayDesc.toUpper(), 0, y, P::JustifyLeft, 11);
    Line(printer, data.required, 2.02, y, P::JustifyRight, 11);
    // STOCK is padded to the column width and right-justified further right than REQUIRED, so it
    // heads the quantity column.
    Line(printer, data.stock.rightJustified(kColumnWidth, u' '), 2.78, y, P::JustifyRight, 11);
    y += 0.07;
    Line(printer, QString(60, u'_'), 0, y, P::JustifyLeft, 11);
    y += 0.1;

    for (const TicketData::Line& line : data.lines) {
        // A negative aq (not allocated) prints as a blank padded column rather than a number.
        const QString quantity = (line.aq >= 0 ? FormatNumber(line.aq, 0) : QString())
                                     .rightJustified(kColumnWidth, u' ');
        // A page break resets y to 0 before the product's lines are advanced, so a new page starts
        // at the top.
        if (y > breakAt) {
            printer.NewPage();
            y = 0;
        }
        y += 0.18;
        Line(printer, line.name.left(kNameLength), 0, y, P::JustifyLeft, 12);
        y += 0.14;
        Line(printer, line.size, 0, y, P::JustifyLeft, 10);
        // The quantity is raised 0.09 inch to sit beside the product's two lines. Its 14 trailing
        // spaces push the right-justified digits left of the rule drawn next.
        Line(printer, quantity + QString(14, u' '), 2.8, y - 0.09, P::JustifyRight, 15);
        Line(printer, QString(12, u' ') + QStringLiteral("________"), 2.94, y - 0.07,
             P::JustifyRight, 15);
    }

    y += 0.3;
    Line(printer, data.printedAt, kCentre, y, P::JustifyCentre, 10);
    // Centre justification is set here because DrawBarcode is given only the text and position.
    printer.SetJustify(P::JustifyCentre);
    y += 0.37;
    printer.DrawBarcode(TicketBarcode(data.DeptNr, data.CPNr), kCentre, y);
    // The answer and any error text come from EndDoc, once the whole ticket is drawn.
    return printer.EndDoc(error);
}

bool RunTicketJob(CTicketPrinter& printer, const TicketData& data, const CLanguageTable& texts,
                  const QString& logPrefix, const QString& where) {
    const QString ticket =
        QStringLiteral("%1-%2").arg(FormatNumber(data.DeptNr, 0), FormatNumber(data.CPNr, 0));
    // Logs the ticket number and where with the cause, shows the caption and text with the cause
    // on a second line, and answers false.
    const auto refuse = [&](const QString& caption, const QString& text, const QString& cause) {
        WriteLog(
            logPrefix,
            QStringLiteral("Allocation ticket %1 not printed (%2): %3").arg(ticket, where, cause),
            true, 0);
        Platform::Ui().messageBox(caption, text + u'\n' + cause, Prompts::Icon::Error);
        return false;
    };
    QString error;
    Code128Bars bars;
    // Encoding comes first, so a number that cannot be encoded is refused before the printer is
    // opened.
    if (!EncodeCode128(TicketBarcode(data.DeptNr, data.CPNr), &bars, &error))
        return refuse(QStringLiteral("BarcodeCE not found..."),
                      QStringLiteral("Failed to init BarcodeCE"), error);
    if (!printer.Open(&error))
        return refuse(QStringLiteral("Init Failed..."), QStringLiteral("Failed to init PrinterCE"),
                      error);
    // Only this failure uses the language table's texts; the two earlier ones show fixed English
    // captions.
    if (!WriteAllocationTicket(printer, data, &error))
        return refuse(texts.GetText(QStringLiteral("Print"), QStringLiteral("1200")),
                      texts.GetText(QStringLiteral("The allocation ticket was not printed."),
                                    QStringLiteral("1201")),
                      error);
    WriteLog(logPrefix, QStringLiteral("Allocation ticket %1 printed (%2)").arg(ticket, where),
             true, 0);
    return true;
}
