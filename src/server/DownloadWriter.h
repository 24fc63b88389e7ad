#pragma once

#include "server/SoapBody.h"

#include <QFile>
#include <QString>

#include <memory>

class CIncomingDataSet;

// Turning a download answer into the device's files: the plant
// configuration, the catalog, and per route its customer data file and one
// CP product file per consumption point, all written into the incoming data
// set. Each writer answers false when the data are broken or a file could
// not be written; the set is then thrown away by the caller.

// Where ExtractProducts stands in the download file: the file opened for
// reading and the text read after the last product range handed out. The
// web service client holds one per exchange.
struct ProductCursor {
    std::unique_ptr<QFile> file;
    QByteArray pending;      // UTF-8, as the download file holds it
    qsizetype consumed = 0;  // pending's bytes already handed out or skipped
    bool exhausted = false;  // the file has been read to its end

    // Closes the file and forgets the pending text.
    void Reset() {
        file.reset();
        pending.clear();
        consumed = 0;
        exhausted = false;
    }
};

bool WriteConfigFromResponse(const CSoapBody& body, CIncomingDataSet& set);
bool WriteCatalogFromResponse(const CSoapBody& body, CIncomingDataSet& set,
                              const QString& storageLocation, ProductCursor& cursor);

// What a route's files take from its day and route.
struct RouteOfDay {
    double dayId = 0.0;
    int dayNr = 0;
    QString dayDesc;
    double routeId = 0.0;
    QString routeCode;
    QString routeDesc;
    int replType = 0;
};
// The customer data file and one CP product file per CP of one route.
// customerPos: the customer's body position; deptsRef: the body position of
// the route's department array.
bool WriteCustomerFilesFromResponse(const CSoapBody& body, int customerPos, int deptsRef,
                                    const RouteOfDay& route, CIncomingDataSet& set,
                                    const QString& storageLocation, ProductCursor& cursor);

// The text of the products with the ids ID<first> .. ID<last>, from the
// first product's start tag through the last one's end tag, read forward
// from the download file (UTF-8) in blocks; cut at tags, so never inside a
// character. False when the file ends (or
// cannot be read) before the range is complete.
bool ExtractProducts(ProductCursor& cursor, const QString& storageLocation, int first, int last,
                     QString* products);
// The same range as the file holds it (UTF-8), without decoding.
bool ExtractProductBytes(ProductCursor& cursor, const QString& storageLocation, int first,
                         int last, QByteArray* products);
