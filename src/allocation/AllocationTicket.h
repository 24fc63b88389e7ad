#pragma once

#include <QList>
#include <QString>

class CCatalog;
class CCustomerData;
class CLanguageTable;
class CTicketPrinter;

// What the allocation ticket of one consumption point shows.
struct TicketData {
    struct Line {
        QString name;  // description, or the code when there is none
        QString size;
        double aq = -1;  // allocated quantity; negative: not allocated
    };
    QString title = QStringLiteral("ALLOCATION TICKET");
    QString required = QStringLiteral("REQUIRED");
    QString stock = QStringLiteral("STOCK");
    double DeptNr = 0;
    double CPNr = 0;
    QString DeptName;
    QString CPName;
    QString DayDesc;
    QList<Line> lines;
    QString printedAt;  // date and time line
};

// The barcode of a department and CP as the department screen's scan field
// reads it: the department number, then the CP number padded to three digits.
QString TicketBarcode(double deptNr, double cpNr);

// The ticket of the CP numbered deptNr/cpNr of the customer data (its
// products as loaded), with the day description of the catalog's customer
// and day, the captions of the language table and the time of now. False
// when the CP is not in the customer data.
bool CollectTicketData(const CCustomerData& data, const CCatalog& catalog,
                       const CLanguageTable& texts, double custNr, int dayNr, double deptNr,
                       double cpNr, TicketData* out);

// "short date     time" of now in the device's locale.
QString TicketDateTimeText();

// Writes the ticket on an opened printer, from the header to the barcode,
// and ends it. The answer is the printer's EndDoc.
bool WriteAllocationTicket(CTicketPrinter& printer, const TicketData& data, QString* error);

// One print job with everything the user must hear: the barcode is encoded
// and the printer opened before anything is drawn; a failure is shown once
// (the language table's texts, with the cause) and logged, and the answer is
// true only when the printer took the ticket. where names the printer or
// file for the log.
bool RunTicketJob(CTicketPrinter& printer, const TicketData& data, const CLanguageTable& texts,
                  const QString& logPrefix, const QString& where);
