/*
 * Builds a SOAP-encoded download answer for tests from an Answer tree of customers, days, routes,
 * departments, CPs and products. Each element carries an id "ID<n>", and a parent points to its
 * child array, and an array to its items, through href references. Write hands out the numbers
 * with Layout, collects the pieces with their numbers, sorts them, and writes the envelope, status
 * (ID0), plant data (ID1), customer array (ID2), the sorted pieces and finally all products. Build
 * keeps the output in memory, and Synthetic fills an Answer of the requested sizes with texts that
 * need escaping or hold non-ASCII characters.
 */
#include "support/DownloadAnswer.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace DownloadAnswer {

namespace {

// '&' is replaced first so that the ampersands of the later entities are not escaped again. Quotes
// are left alone; every escaped value here lands in element text. The result is UTF-8, as the
// envelope header declares.
QByteArray Esc(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t.toUtf8();
}

// Fixed notation with no decimals, so ids held as double print as whole numbers (1001 rather than
// an exponent form), and any fraction is rounded away.
QByteArray Num(double v) {
    return QByteArray::number(v, 'f', 0);
}

QByteArray El(const char* name, const char* type, const QByteArray& value) {
    return QByteArray("<") + name + " xsi:type=\"" + type + "\">" + value + "</" + name + ">";
}

// An empty element whose href "#ID<pos>" points at the element carrying Id(pos).
QByteArray Ref(const char* name, int pos) {
    return QByteArray("<") + name + " href=\"#ID" + QByteArray::number(pos) + "\"/>";
}

QByteArray Id(int pos) {
    return "id=\"ID" + QByteArray::number(pos) + "\"";
}

// The array at pos lists count item references to the consecutive positions first, first+1, and so
// on; enc:arrayType gives the item type and count, such as "ns0:DayW[2]".
QByteArray ArrayOf(int pos, const char* itemType, int first, int count) {
    QByteArray t = "<enc:Array " + Id(pos) + " xsi:type=\"enc:Array\" enc:arrayType=\"" + itemType +
                   "[" + QByteArray::number(count) + "]\">";
    for (int k = 0; k < count; ++k) t += Ref("item", first + k);
    return t + "</enc:Array>";
}

// Positions of the body elements, given out in the order the reader visits them.
struct Layout {
    int next = 3;  // 0 status, 1 plant data, 2 customer array
    // Reserves count consecutive positions and returns the first; Take(0) returns next without
    // moving, so an empty list gets a start that no item uses.
    int Take(int count) {
        const int at = next;
        next += count;
        return at;
    }
};

}  // namespace

// out must already be open for writing; nothing in a is changed.
void Write(const Answer& a, QIODevice* out) {
    Layout layout;
    // Positions of every element but the products, in visiting order.
    const int custFirst = layout.Take(static_cast<int>(a.customers.size()));
    // Elements as (position, text) pieces; products are written afterwards.
    std::vector<std::pair<int, QByteArray>> elements;
    // cpsInOrder and prdsArrays run in parallel: entry k holds a CP and the position of its
    // product array. The pointers point into a, which stays unchanged while Write runs.
    std::vector<const CP*> cpsInOrder;
    std::vector<int> prdsArrays;
    // Positions are reserved depth first: a parent reserves its child array and the items of that
    // array before the loop goes down into them. For one customer, day, route, department and CP
    // with two products: customer 3, days array 4, day 5, routes array 6, route 7, departments
    // array 8, department 9, CPs array 10, CP 11, products array 12, products 13 and 14.
    for (size_t ci = 0; ci < a.customers.size(); ++ci) {
        const Customer& c = a.customers[ci];
        const int daysArray = layout.Take(1);
        const int dayFirst = layout.Take(static_cast<int>(c.days.size()));
        // Pieces are pushed in a different order from their positions (a customer before its day
        // array, but that array before the customer's later siblings), so they are sorted before
        // writing.
        elements.push_back(
            {custFirst + static_cast<int>(ci),
             "<ns0:Cust " + Id(custFirst + static_cast<int>(ci)) + " xsi:type=\"ns0:Cust\">" +
                 El("custID", "xsd:long", Num(c.custID)) +
                 El("custName", "xsd:string", Esc(c.custName)) +
                 El("custNr", "xsd:long", Num(c.custNr)) +
                 El("negStck", "xsd:string", Esc(c.negStck)) + El("occ", "xsd:string", Esc(c.occ)) +
                 Ref("days", daysArray) + "</ns0:Cust>"});
        elements.push_back(
            {daysArray, ArrayOf(daysArray, "ns0:DayW", dayFirst, static_cast<int>(c.days.size()))});
        for (size_t di = 0; di < c.days.size(); ++di) {
            const Day& d = c.days[di];
            const int routesArray = layout.Take(1);
            const int routeFirst = layout.Take(static_cast<int>(d.routes.size()));
            const int dayPos = dayFirst + static_cast<int>(di);
            elements.push_back({dayPos, "<ns0:DayW " + Id(dayPos) + " xsi:type=\"ns0:DayW\">" +
                                            El("dayDesc", "xsd:string", Esc(d.dayDesc)) +
                                            El("dayID", "xsd:long", Num(d.dayID)) +
                                            El("dayNr", "xsd:int", QByteArray::number(d.dayNr)) +
                                            Ref("routes", routesArray) + "</ns0:DayW>"});
            elements.push_back({routesArray, ArrayOf(routesArray, "ns0:RouteW", routeFirst,
                                                     static_cast<int>(d.routes.size()))});
            for (size_t ri = 0; ri < d.routes.size(); ++ri) {
                const Route& r = d.routes[ri];
                const int deptsArray = layout.Take(1);
                const int deptFirst = layout.Take(static_cast<int>(r.depts.size()));
                const int routePos = routeFirst + static_cast<int>(ri);
                elements.push_back(
                    {routePos, "<ns0:RouteW " + Id(routePos) + " xsi:type=\"ns0:RouteW\">" +
                                   Ref("depts", deptsArray) +
                                   El("replenishmentType", "xsd:int",
                                      QByteArray::number(r.replenishmentType)) +
                                   El("routeC", "xsd:string", Esc(r.routeC)) +
                                   El("routeD", "xsd:string", Esc(r.routeD)) +
                                   El("routeID", "xsd:long", Num(r.routeID)) + "</ns0:RouteW>"});
                elements.push_back({deptsArray, ArrayOf(deptsArray, "ns0:Dept", deptFirst,
                                                        static_cast<int>(r.depts.size()))});
                for (size_t ei = 0; ei < r.depts.size(); ++ei) {
                    const Dept& e = r.depts[ei];
                    const int cpsArray = layout.Take(1);
                    const int cpFirst = layout.Take(static_cast<int>(e.cps.size()));
                    const int deptPos = deptFirst + static_cast<int>(ei);
                    elements.push_back(
                        {deptPos,
                         "<ns0:Dept " + Id(deptPos) + " xsi:type=\"ns0:Dept\">" +
                             Ref("cps", cpsArray) + El("deptID", "xsd:long", Num(e.deptID)) +
                             El("deptName", "xsd:string", Esc(e.deptName)) +
                             El("deptNr", "xsd:long", Num(e.deptNr)) +
                             El("occ", "xsd:int", QByteArray::number(e.occ)) + "</ns0:Dept>"});
                    elements.push_back({cpsArray, ArrayOf(cpsArray, "ns0:CP", cpFirst,
                                                          static_cast<int>(e.cps.size()))});
                    for (size_t pi = 0; pi < e.cps.size(); ++pi) {
                        const CP& cp = e.cps[pi];
                        // The product array's position is reserved here, but its item references
                        // are built after all loops, once the product positions are known.
                        const int prdsArray = layout.Take(1);
                        const int cpPos = cpFirst + static_cast<int>(pi);
                        cpsInOrder.push_back(&cp);
                        prdsArrays.push_back(prdsArray);
                        elements.push_back({cpPos, "<ns0:CP " + Id(cpPos) +
                                                       " xsi:type=\"ns0:CP\">" +
                                                       El("cpID", "xsd:long", Num(cp.cpID)) +
                                                       El("cpName", "xsd:string", Esc(cp.cpName)) +
                                                       El("cpNr", "xsd:long", Num(cp.cpNr)) +
                                                       Ref("prds", prdsArray) + "</ns0:CP>"});
                    }
                }
            }
        }
    }
    // The product arrays point into the product part, which comes last.
    int productPos = layout.next;
    // Each CP's products take one consecutive run after the last non-product position; in the
    // example the run is 13 and 14, and a second CP would start at 15.
    for (size_t k = 0; k < cpsInOrder.size(); ++k) {
        const int count = static_cast<int>(cpsInOrder[k]->products.size());
        elements.push_back({prdsArrays[k], ArrayOf(prdsArrays[k], "ns0:Prd", productPos, count)});
        productPos += count;
    }
    // Each position is handed out only once, by Layout or from custFirst, so the sort leaves no
    // ties and gives a strict id order.
    std::sort(elements.begin(), elements.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });

    out->write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:Orvik\" "
        "env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><env:Body>");
    // Positions 0 to 2 are fixed here, which is why Layout starts at 3.
    out->write("<ns0:MervoDownload " + Id(0) + "><statusCode xsi:type=\"xsd:int\">" +
               QByteArray::number(a.statusCode) + "</statusCode></ns0:MervoDownload>");
    out->write("<ns0:Download " + Id(1) + ">" +
               El("fileVersion", "xsd:string", Esc(a.fileVersion)) +
               El("plantAddress", "xsd:string", Esc(a.plantAddress)) +
               El("plantCity", "xsd:string", Esc(a.plantCity)) +
               El("plantName", "xsd:string", Esc(a.plantName)) +
               El("plantNumber", "xsd:string", Esc(a.plantNumber)) +
               El("plantState", "xsd:string", Esc(a.plantState)) +
               El("plantZip", "xsd:string", Esc(a.plantZip)) + "</ns0:Download>");
    // Unlike ArrayOf, the customer array carries no enc:arrayType count.
    QByteArray custs = "<ns0:ArrayOfCust " + Id(2) + " xsi:type=\"enc:Array\">";
    for (size_t k = 0; k < a.customers.size(); ++k)
        custs += Ref("item", custFirst + static_cast<int>(k));
    out->write(custs + "</ns0:ArrayOfCust>");
    for (const auto& [pos, text] : elements) out->write(text);
    // Restarting at layout.next and walking the CPs in the same order as the product arrays gives
    // each Prd the id its array refers to.
    productPos = layout.next;
    for (const CP* cp : cpsInOrder) {
        for (const Product& p : cp->products) {
            // The doubles n and q pass through Num, so any fraction is rounded; s is typed short
            // but written as escaped text.
            out->write("<ns0:Prd " + Id(productPos++) + " xsi:type=\"ns0:Prd\">" +
                       El("c", "xsd:string", Esc(p.c)) + El("d", "xsd:string", Esc(p.d)) +
                       El("f", "xsd:string", Esc(p.f)) + El("i", "xsd:long", Num(p.i)) +
                       El("n", "xsd:double", Num(p.n)) + El("o", "xsd:string", Esc(p.o)) +
                       El("q", "xsd:double", Num(p.q)) + El("s", "xsd:short", Esc(p.s)) +
                       "</ns0:Prd>");
        }
    }
    out->write("</env:Body></env:Envelope>");
}

QByteArray Build(const Answer& answer) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Write(answer, &buffer);
    return buffer.data();
}

// The result has customers*days*routes*depts*cps CPs, each holding products products. Customer,
// day, route, department and CP ids come from one counter starting at 1001, so no two are equal.
// Product numbers restart at 5000 in every CP.
Answer Synthetic(int customers, int days, int routes, int depts, int cps, int products) {
    Answer a;
    a.plantName = QStringLiteral("Orvik & S\u00f8n Laundry");
    double id = 1000;
    for (int c = 0; c < customers; ++c) {
        Customer cu;
        cu.custID = ++id;
        cu.custNr = 100 + c;
        cu.custName = QStringLiteral("Care Home %1 & Annexe").arg(c);
        // Odd customers get "Y", even ones "N".
        cu.occ = c % 2 ? QStringLiteral("Y") : QStringLiteral("N");
        for (int d = 0; d < days; ++d) {
            Day dy;
            dy.dayID = ++id;
            // Day numbers cycle through 1 to 7, so more than seven days repeat numbers.
            dy.dayNr = 1 + d % 7;
            dy.dayDesc = QStringLiteral("Day %1").arg(dy.dayNr);
            for (int r = 0; r < routes; ++r) {
                Route ro;
                ro.routeID = ++id;
                ro.routeC = QStringLiteral("R%1").arg(r);
                ro.routeD = QStringLiteral("Route %1 <north>").arg(r);
                ro.replenishmentType = r % 2;
                for (int e = 0; e < depts; ++e) {
                    Dept de;
                    de.deptID = ++id;
                    de.deptNr = e + 1;
                    de.deptName = QStringLiteral("Ward %1").arg(e + 1);
                    de.occ = 80;
                    for (int p = 0; p < cps; ++p) {
                        CP cp;
                        cp.cpID = ++id;
                        cp.cpNr = p + 1;
                        cp.cpName = QStringLiteral("Cupboard %1").arg(p + 1);
                        for (int k = 0; k < products; ++k) {
                            Product pr;
                            pr.i = 5000 + k;
                            pr.c = QStringLiteral("P%1").arg(5000 + k);
                            pr.d = QStringLiteral("Sheet w\u00e9ave %1").arg(k);
                            pr.s = QStringLiteral("L");
                            pr.f = QStringLiteral("Fold");
                            // "Y" for every third product, starting with the first (k = 0, 3, 6,
                            // ...).
                            pr.o = k % 3 ? QStringLiteral("N") : QStringLiteral("Y");
                            pr.n = 10 + k;
                            pr.q = k;
                            cp.products.push_back(pr);
                        }
                        de.cps.push_back(cp);
                    }
                    ro.depts.push_back(de);
                }
                dy.routes.push_back(ro);
            }
            cu.days.push_back(dy);
        }
        a.customers.push_back(cu);
    }
    return a;
}

}  // namespace DownloadAnswer
