/*
 * Checks the allocation ticket that WriteAllocationTicket lays out on a CTicketRecorder, which
 * keeps each page as a list of positioned text and barcode items. Ticket data comes either from
 * SmallTicket or from CollectTicketData reading a customer store. Each test opens the recorder,
 * writes the ticket, then compares items by text, inch position, justification and point size.
 * Other tests cover page breaks on long tickets, a consumption point with no products, the barcode
 * string built from the department and CP numbers, and the Code128 module layout of that barcode.
 */
#include "allocation/AllocationTicket.h"
#include "allocation/Code128.h"
#include "allocation/TicketRecorder.h"
#include "config/CLanguageTable.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

namespace {

// The three quantities cover each way a count prints: 15 prints as the number, 0 prints as "0",
// and -1 prints as blank padding of the same width (see the quantity items in the first test).
TicketData SmallTicket() {
    TicketData data;
    data.DeptNr = 12;
    data.CPNr = 5;
    data.DeptName = QStringLiteral("Surgery");
    data.CPName = QStringLiteral("Cupboard");
    data.DayDesc = QStringLiteral("Wednesday");
    data.printedAt = QStringLiteral("3/4/26     10:30 AM");
    data.lines = {{QStringLiteral("Bed sheet"), QStringLiteral("160x260"), 15},
                  {QStringLiteral("Pillow case"), QStringLiteral("60x80"), 0},
                  {QStringLiteral("Towel"), QStringLiteral("50x100"), -1}};
    return data;
}

// One expected text item: justify holds a CTicketPrinter justify constant and size is the font
// point size.
struct Expected {
    const char* text;
    double x;
    double y;
    int justify;
    double size;
};

// Positions are sums of doubles, so they are compared within 1e-9 inch. The item text goes into
// every failure message so a mismatch inside the loop names its line.
void ExpectItem(const TicketItem& item, const Expected& e) {
    EXPECT_EQ(item.text, QString::fromLatin1(e.text));
    EXPECT_NEAR(item.x, e.x, 1e-9) << e.text;
    EXPECT_NEAR(item.y, e.y, 1e-9) << e.text;
    EXPECT_EQ(item.justify, e.justify) << e.text;
    EXPECT_EQ(item.size, e.size) << e.text;
}

TEST(TicketLayout, HeaderEntriesAndFooterSitWhereTheTicketPutsThem) {
    // The recorder is given a page height of 11.0. The whole ticket ends at 2.68 inch, so it must
    // fit on one page.
    CTicketRecorder printer(11.0);
    QString error;
    ASSERT_TRUE(printer.Open(&error));
    ASSERT_TRUE(WriteAllocationTicket(printer, SmallTicket(), &error));
    EXPECT_TRUE(printer.Ended());
    EXPECT_EQ(printer.ScaleMode(), CTicketPrinter::ScaleInches);
    ASSERT_EQ(printer.Pages().size(), 1);
    const TicketPage& page = printer.Pages()[0];
    const int L = CTicketPrinter::JustifyLeft, R = CTicketPrinter::JustifyRight,
              C = CTicketPrinter::JustifyCentre;
    const Expected expected[] = {
        {"      ALLOCATION TICKET      ", 1.4, 0, C, 14},
        {"12-5", 1.4, 0.25, C, 12},
        {"Surgery", 0, 0.5, L, 12},
        {"Cupboard", 0, 0.68, L, 12},
        {"WEDNESDAY", 0, 0.88, L, 11},
        {"REQUIRED", 2.02, 0.88, R, 11},
        {"     STOCK", 2.78, 0.88, R, 11},
        {"____________________________________________________________", 0, 0.95, L, 11},
        {"Bed sheet", 0, 1.23, L, 12},
        {"160x260", 0, 1.37, L, 10},
        {"        15              ", 2.8, 1.28, R, 15},
        {"            ________", 2.94, 1.30, R, 15},
        {"Pillow case", 0, 1.55, L, 12},
        {"60x80", 0, 1.69, L, 10},
        {"         0              ", 2.8, 1.60, R, 15},
        {"            ________", 2.94, 1.62, R, 15},
        {"Towel", 0, 1.87, L, 12},
        {"50x100", 0, 2.01, L, 10},
        {"                        ", 2.8, 1.92, R, 15},
        {"            ________", 2.94, 1.94, R, 15},
        {"3/4/26     10:30 AM", 1.4, 2.31, C, 10},
    };
    // The barcode comes after every text item, so a page holds exactly one item more than this
    // table.
    ASSERT_EQ(size_t(page.size()), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page[int(i)].kind, TicketItem::Text);
        EXPECT_EQ(page[int(i)].font, QStringLiteral("Arial"));
        ExpectItem(page[int(i)], expected[i]);
    }
    const TicketItem& barcode = page.last();
    EXPECT_EQ(barcode.kind, TicketItem::Barcode);
    EXPECT_EQ(barcode.text, QStringLiteral("12005"));
    EXPECT_NEAR(barcode.x, 1.4, 1e-9);
    EXPECT_NEAR(barcode.y, 2.68, 1e-9);
    EXPECT_EQ(barcode.justify, C);
}

// A product with no description prints its code instead, and a long description is cut short.
TEST(TicketLayout, NamesAreCutAndProductsWithoutDescriptionShowTheirCode) {
    TestDevice device;
    CCustomerData data;
    CCatalog catalog;
    auto dept = std::make_unique<CDept>();
    dept->DeptNr = 3;
    dept->DeptName = QStringLiteral("Maternity");
    CCP* cp = dept->AddCP(std::make_unique<CCP>());
    cp->CPNr = 1;
    cp->CPName = QStringLiteral("Store");
    cp->AddProduct(1, QStringLiteral("GW"), QString(), QStringLiteral("L"), QString(),
                   QStringLiteral("N"), 0, QString(), QString(), 4, 4);
    cp->AddProduct(2, QStringLiteral("XX"), QStringLiteral("Theatre gown extra long sleeves"),
                   QString(), QString(), QStringLiteral("N"), 0, QString(), QString(), 4, 2);
    data.AddDept(std::move(dept));
    CLanguageTable texts;
    TicketData ticket;
    // Department 3 has only CP number 1, so the same request for CP 2 fails.
    ASSERT_TRUE(CollectTicketData(data, catalog, texts, 1045, 3, 3, 1, &ticket));
    ASSERT_FALSE(CollectTicketData(data, catalog, texts, 1045, 3, 3, 2, &ticket));

    CTicketRecorder printer;
    QString error;
    printer.Open(&error);
    WriteAllocationTicket(printer, ticket, &error);
    QStringList names;
    // Font size 12 at x 0 picks out the department name, the CP name and each entry name, as the
    // first test's table shows.
    for (const TicketItem& item : printer.Pages()[0])
        if (item.size == 12 && item.x == 0)
            names << item.text;
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Maternity"), QStringLiteral("Store"),
                           QStringLiteral("GW"), QStringLiteral("Theatre gown extra long")}));
    // Department 3 with CP 1 padded to three digits gives "3001".
    EXPECT_EQ(printer.Pages()[0].last().text, QStringLiteral("3001"));
}

TEST(TicketLayout, LongTicketsBreakPastThePageHeightLessOneInch) {
    TicketData data = SmallTicket();
    data.lines.clear();
    for (int k = 0; k < 500; ++k)
        data.lines.append({QStringLiteral("Product %1").arg(k), QStringLiteral("M"), double(k)});
    // Page height 4.0 puts the break limit at 3.0.
    CTicketRecorder printer(4.0);  // breaks once y passes 3.0
    QString error;
    printer.Open(&error);
    ASSERT_TRUE(WriteAllocationTicket(printer, data, &error));

    int names = 0;
    for (int p = 0; p < printer.Pages().size(); ++p) {
        const TicketPage& page = printer.Pages()[p];
        ASSERT_FALSE(page.isEmpty());
        if (p > 0) {
            // A new page starts with the next product's name at y 0 + 0.18.
            EXPECT_TRUE(page[0].text.startsWith(QStringLiteral("Product "))) << p;
            EXPECT_NEAR(page[0].y, 0.18, 1e-9) << p;
        }
        for (const TicketItem& item : page) {
            if (item.text.startsWith(QStringLiteral("Product ")))
                ++names;
            // Nothing of an entry goes further than one entry below the limit.
            if (item.kind == TicketItem::Text && item.size != 10) {
                EXPECT_LE(item.y, 3.0 + 0.32 + 1e-9) << p << ' ' << item.text.toStdString();
            }
        }
    }
    EXPECT_EQ(names, 500);
    // Header 1.05 inch, then 0.32 per entry: 7 entries on the first page, 10 on the others.
    EXPECT_EQ(printer.Pages().size(), 1 + (500 - 7 + 9) / 10);
    // The barcode closes the last page only.
    EXPECT_EQ(printer.Pages().last().last().kind, TicketItem::Barcode);
}

TEST(TicketLayout, CPWithoutProductsPrintsHeaderAndBarcode) {
    TicketData data = SmallTicket();
    data.lines.clear();
    CTicketRecorder printer;
    QString error;
    printer.Open(&error);
    ASSERT_TRUE(WriteAllocationTicket(printer, data, &error));
    const TicketPage& page = printer.Pages()[0];
    // Eight header items, the date and the barcode make ten. The date is 0.3 below where the
    // header ends at 1.05.
    ASSERT_EQ(page.size(), 10);
    EXPECT_NEAR(page[8].y, 1.05 + 0.3, 1e-9);
    EXPECT_EQ(page[9].text, QStringLiteral("12005"));
}

TEST(TicketBarcode, DepartmentThenCPPaddedToThreeDigits) {
    // The CP number is zero-padded to three digits after the department number: (12, 5) gives "12"
    // + "005". A CP over three digits keeps all of them, so (7, 1234) gives "71234".
    EXPECT_EQ(TicketBarcode(12, 5), QStringLiteral("12005"));
    EXPECT_EQ(TicketBarcode(1, 0), QStringLiteral("1000"));
    EXPECT_EQ(TicketBarcode(7, 1234), QStringLiteral("71234"));
}

TEST(TicketBarcode, Code128SymbolEndsWithTheStopPattern) {
    // Only the dark bars are stored, each with a start and a width in modules; spaces are the gaps
    // between them.
    Code128Bars bars;
    QString error;
    ASSERT_TRUE(EncodeCode128(QStringLiteral("12005"), &bars, &error)) << error.toStdString();
    // Symbol characters of 11 modules each, plus the 13-module stop.
    EXPECT_EQ((bars.modules - 13) % 11, 0);
    ASSERT_GE(bars.bars.size(), 4);
    // The symbol starts with a bar at module 0, with no leading space counted in the modules.
    EXPECT_EQ(bars.bars.first().start, 0);
    // Stop: bar 2, space 3, bar 3, space 1, bar 1, space 1, bar 2.
    const auto& b = bars.bars;
    const qsizetype n = b.size();
    EXPECT_EQ(b[n - 1].width, 2);
    // The last stop bar ends exactly at the symbol's total module count.
    EXPECT_EQ(b[n - 1].start + 2, bars.modules);
    EXPECT_EQ(b[n - 2].width, 1);
    EXPECT_EQ(b[n - 3].width, 3);
    // b[n-4] is the stop's first bar. The gap of 3 between it and b[n-3] is the stop's wide space.
    EXPECT_EQ(b[n - 3].start, b[n - 4].start + b[n - 4].width + 3);
}

}  // namespace
