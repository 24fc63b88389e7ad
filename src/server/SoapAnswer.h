#pragma once

#include "store/XmlAccess.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Reading the server's answers and turning a download into the device's files.

// Status codes the exchange derives itself, beside the server's.
constexpr int StatusSuccess = 0;
constexpr int StatusDataError = 5;    // "Error data": also an answer we cannot read
constexpr int StatusOrdersExist = 6;  // an upload so answered still counts as done
constexpr int StatusNoCustomers = 7;  // a download without any customer

// Where ExtractProducts stands in the download file: the file opened for
// reading and the text read after the last product range handed out. The
// web service client holds one per exchange.
struct ProductCursor {
    std::unique_ptr<QFile> file;
    QString pending;
    bool exhausted = false;  // the file has been read to its end

    // Closes the file and forgets the pending text.
    void Reset() {
        file.reset();
        pending.clear();
        exhausted = false;
    }
};

// The body of an answer with its element children indexed once, so that a
// reference resolves in constant time (a large laundry's answer has hundreds
// of thousands of body elements). Built on the text of a whole envelope: no
// tree of the whole body is ever built, only the position of each child is
// kept and a child is parsed when it is asked for, so a download's memory
// stays near the size of its text.
class CSoapBody {
public:
    // The body of the envelope in utf8 (the first env:Body child of the root
    // element); nothing when the tags are not properly nested or a body
    // element does not parse. Each element is parsed again, on its own, when
    // it is asked for.
    static std::optional<CSoapBody> FromText(QByteArray utf8);

    int Count() const;
    // The body's element child at position n (from 0); empty when out of range.
    XmlNode At(int n) const;
    // The body's first element child with that tag; empty when there is none.
    XmlNode FirstNamed(const QString& name) const;

    // Where a child's text lies in the envelope's text.
    struct Span {
        qsizetype start = 0;
        qsizetype size = 0;
        qsizetype nameSize = 0;  // the tag name follows the "<" at start
    };

private:
    CSoapBody() = default;

    std::shared_ptr<const QByteArray> m_text;
    std::vector<Span> m_spans;
};

// The attribute's text; empty when the element or the attribute is missing.
QString GetAttribute(const XmlNode& element, const QString& name);
// The body's child at position n (from 0); empty when out of range.
XmlNode GetBodyChild(const CSoapBody& body, int n);
// n of a reference element's href "#ID<n>"; -1 when it has none or another form.
int ReferenceNumber(const XmlNode& reference);

// Reads an answer. marker is the handshake's name ("OrvikServerConnect") or
// the result path of the main request (Download.xml / Upload.xml), which is
// deleted afterwards. trim cuts the XML declaration and anything after the
// envelope. Answers the status code: the handshake's or upload's result
// (upload -4 counts as 0), the download's statusCode (7 when it carries no
// customer). An answer that does not parse, lacks its status element or
// whose download data are broken answers StatusDataError and changes no
// file. A download with status 0 writes the new data set into the backup
// folder (switched over only once every file is written), deletes the
// working files first when deleteExisting, and deletes the download file.
// The answer is taken by value: a caller that hands over the only copy
// (std::move) has its memory released as soon as it has been indexed.
int ParseResponse(QString answer, const QString& marker, const QString& storageLocation,
                  bool isImport, bool deleteExisting, bool trim, ProductCursor& cursor);
// The same for an answer kept as UTF-8, as the head of a streamed download is.
int ParseResponse(QByteArray answer, const QString& marker, const QString& storageLocation,
                  bool isImport, bool deleteExisting, bool trim, ProductCursor& cursor);

// The download's files, written into folder (a device folder ending in "\").
// Each answers false when the data are broken or a file could not be
// written; what they wrote is then to be thrown away by the caller.
bool WriteConfigFromResponse(const CSoapBody& body, const QString& folder);
bool WriteCatalogFromResponse(const CSoapBody& body, const QString& folder,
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
// the route's department array. False when the data are broken or a file
// was not written.
bool WriteCustomerFilesFromResponse(const CSoapBody& body, int customerPos, int deptsRef,
                                    const RouteOfDay& route, const QString& folder,
                                    const QString& storageLocation, ProductCursor& cursor);

// The text of the products with the ids ID<first> .. ID<last>, from the
// first product's start tag through the last one's end tag, read forward
// from the download file in 8192-byte blocks. False when the file ends (or
// cannot be read) before the range is complete.
bool ExtractProducts(ProductCursor& cursor, const QString& storageLocation, int first, int last,
                     QString* products);

// Device path of the download file.
QString DownloadFilePath(const QString& storageLocation);
