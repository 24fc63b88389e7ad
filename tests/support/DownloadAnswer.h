#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

// Download answers in the laundry server's multi-reference layout, for tests
// and the download benchmark: the status, the plant data and the customer
// array first, then every customer, day, route, department and CP element
// (each array's items side by side, each element's id its body position),
// and all products last, in the order the reader visits the CPs.
namespace DownloadAnswer {

struct Product {
    double i = 0;
    QString c, d, s, f, o = QStringLiteral("N");
    double n = 0;
    double q = 0;
};
struct CP {
    double cpID = 0, cpNr = 0;
    QString cpName;
    std::vector<Product> products;
};
struct Dept {
    double deptID = 0, deptNr = 0;
    QString deptName;
    int occ = 0;
    std::vector<CP> cps;
};
struct Route {
    double routeID = 0;
    QString routeC, routeD;
    int replenishmentType = 0;
    std::vector<Dept> depts;
};
struct Day {
    double dayID = 0;
    int dayNr = 0;
    QString dayDesc;
    std::vector<Route> routes;
};
struct Customer {
    double custID = 0, custNr = 0;
    QString custName, negStck = QStringLiteral("N"), occ = QStringLiteral("N");
    std::vector<Day> days;
};
struct Answer {
    int statusCode = 0;
    QString fileVersion = QStringLiteral("7.03");
    QString plantNumber = QStringLiteral("12"), plantName = QStringLiteral("Orvik Laundry"),
            plantAddress = QStringLiteral("Mill Lane 4"), plantCity = QStringLiteral("Hull"),
            plantState = QStringLiteral("Yorkshire"), plantZip = QStringLiteral("HU1 2AB");
    std::vector<Customer> customers;
};

// Writes the answer (UTF-8, with the XML declaration and the server's type attributes).
void Write(const Answer& answer, QIODevice* out);
QByteArray Build(const Answer& answer);

// A synthetic laundry: customers x days x routes x depts x cps x products,
// with varied texts (some with "&" and non-ASCII letters).
Answer Synthetic(int customers, int days, int routes, int depts, int cps, int products);

}  // namespace DownloadAnswer
