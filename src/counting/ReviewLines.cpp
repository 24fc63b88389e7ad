/*
 * Turns customer data into review lines by walking departments, then their CPs. Each CP gets a
 * heading and then the lines of its products. The products come from memory, or from a file read
 * into a local CCP when none are loaded. cpLine counts CPs across all departments and is shared by
 * the heading and its product lines.
 */
#include "counting/ReviewLines.h"

#include "counting/NumberEntry.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

namespace {

ReviewLine ProductLine(const CProduct& p, int cpLine) {
    ReviewLine line;
    line.kind = ReviewLine::Product;
    line.cpLine = cpLine;
    // The size follows after a blank only when it is present.
    line.product = p.s.isEmpty() ? p.d : p.d + u' ' + p.s;
    line.code = p.c;
    line.orderItem = p.o == QLatin1String("Y");
    line.norm = FormatNumber(p.n, 0);
    // The integer value of the quantity, as the product screen computes
    // the order quantity it shows.
    const double quantity = EntryIntValue(p.q);
    if (line.orderItem) {
        // An order item without a quantity gets no order text, only the OrderUncounted mark.
        if (p.q.isEmpty()) {
            line.marks |= ReviewLine::OrderUncounted;
        } else {
            line.order = FormatNumber(quantity, 0);
            if (quantity < 0)
                line.marks |= ReviewLine::NegativeOrder;
        }
        return line;
    }
    // Example: norm 10 and count 25 give order "-15" with AboveTwiceNorm (25 > 20) and
    // NegativeOrder, shown as "+-".
    line.count = p.q;
    line.order = FormatNumber(p.n - quantity, 0);
    if (quantity > 2 * p.n)
        line.marks |= ReviewLine::AboveTwiceNorm;
    if (p.n - quantity < 0)
        line.marks |= ReviewLine::NegativeOrder;
    return line;
}

}  // namespace

std::vector<ReviewLine> BuildReviewLines(const CCustomerData& data) {
    std::vector<ReviewLine> lines;
    int cpLine = 0;
    for (const auto& dept : data.Depts()) {
        for (const auto& cp : dept->CPs()) {
            ReviewLine heading;
            heading.kind = ReviewLine::Heading;
            heading.cpLine = cpLine;
            heading.key = FormatNumber(dept->DeptNr, 0) + u'-' + FormatNumber(cp->CPNr, 0);
            heading.name = dept->DeptName + u'-' + cp->CPName;
            heading.status = cp->GetStatusCode();
            lines.push_back(heading);

            // The file is read into a local CCP, so the const customer data is left unchanged.
            CCP read;
            const CCP* products = cp.get();
            if (cp->GetProductCount() == 0) {
                // A nonzero answer means the file failed. cpLine still advances, so later CPs keep
                // their department screen lines.
                if (data.ReadProducts(*dept, *cp, &read) != 0) {
                    ReviewLine unreadable;
                    unreadable.kind = ReviewLine::Unreadable;
                    unreadable.cpLine = cpLine;
                    lines.push_back(unreadable);
                    ++cpLine;
                    continue;
                }
                products = &read;
            }
            for (const auto& p : products->Products()) {
                // Products with no typed quantity are left out unless they are order items.
                if (!p->q.isEmpty() || p->o == QLatin1String("Y"))
                    lines.push_back(ProductLine(*p, cpLine));
            }
            ++cpLine;
        }
    }
    return lines;
}

// The marks are always written in the fixed order "+", "-", "?".
QString MarkText(unsigned marks) {
    QString text;
    if (marks & ReviewLine::AboveTwiceNorm)
        text += u'+';
    if (marks & ReviewLine::NegativeOrder)
        text += u'-';
    if (marks & ReviewLine::OrderUncounted)
        text += u'?';
    return text;
}
