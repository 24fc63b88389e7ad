#pragma once

#include <QString>

#include <vector>

class CCustomerData;

// What the review of a route shows, without any widget: per consumption
// point a heading with its status, then its counted products and its order
// items still without a quantity, each with the marks of what needs a
// second look before the export.
struct ReviewLine {
    enum Kind {
        Heading,     // a consumption point
        Product,     // a counted product, or an order item without a quantity
        Unreadable,  // the consumption point's products could not be read
    };
    // Why a product line wants a second look (bits of marks).
    enum Mark : unsigned {
        AboveTwiceNorm = 1,  // a count above twice the norm level
        NegativeOrder = 2,   // the order quantity is below 0
        OrderUncounted = 4,  // an order item without a quantity
    };

    Kind kind = Heading;
    int cpLine = 0;  // line of the consumption point on the department screen

    // Heading
    QString key;     // "DeptNr-CPNr"
    QString name;    // "DeptName-CPName"
    int status = 0;  // CP status code, as the department screen shows it

    // Product
    QString product;  // description, and the size when there is one
    QString code;
    bool orderItem = false;
    QString count;  // the counted stock; empty for an order item
    QString norm;
    QString order;  // norm - count, or what an order item orders; empty while uncounted
    unsigned marks = 0;
};

// The lines of the customer data. Products in memory are taken as they are;
// the others are read from their files without writing anything (a CP whose
// file cannot be read gets an Unreadable line).
std::vector<ReviewLine> BuildReviewLines(const CCustomerData& data);

// The mark characters of a line: "+" above twice the norm, "-" negative
// order, "?" order item without a quantity.
QString MarkText(unsigned marks);
