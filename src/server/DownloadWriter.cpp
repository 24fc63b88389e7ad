/*
 * Turns a parsed download answer into the device's files in the incoming data set.
 * WriteCatalogFromResponse walks customers, days and routes by following the body's href
 * references, and for each route calls WriteCustomerFilesFromResponse, which walks departments and
 * CPs and writes one product file per CP. The products themselves are not read from the body. They
 * are cut out of the download file through a ProductCursor that every call shares and that only
 * moves forward, so a product range lying before the cursor's position is no longer found.
 * WriteConfigFromResponse stands apart and writes only Config.xml.
 */
#include "server/DownloadWriter.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/DataFiles.h"
#include "store/IncomingDataSet.h"
#include "store/TextUtil.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Blocks of the download file are read at most this large.
constexpr qint64 kReadBlock = 65536;

QString Text(const XmlNode& node, const QString& name) {
    return NormaliseText(ChildText(node, name));
}

void Log(const QString& storageLocation, const QString& text) {
    WriteLog(storageLocation, text, true, 0);
}

// The body element at position n; empty when there is none or it carries
// the id of another position (the server lays the body out so that they agree).
XmlNode ElementAt(const CSoapBody& body, int n) {
    // Position 12 must carry id="ID12" or no id at all. An element without an id attribute is
    // accepted as it is.
    const XmlNode target = GetBodyChild(body, n);
    const pugi::xml_attribute id = target.Raw().attribute("id");
    if (id && QString::fromUtf8(id.value()) != u"ID"_s + QString::number(n))
        return {};
    return target;
}

// The element a reference points to; empty when the reference has no href
// (an absent array). *broken is set when it has one that resolves to
// nothing: an href of another form, past the end of the body, or to an
// element carrying another id.
XmlNode Resolve(const CSoapBody& body, const XmlNode& reference, bool* broken) {
    // A reference without href yields an empty node and leaves *broken untouched, so a nil array
    // counts as absent rather than as broken.
    if (reference.IsEmpty() || !reference.Raw().attribute("href"))
        return {};
    const XmlNode target = ElementAt(body, ReferenceNumber(reference));
    if (target.IsEmpty())
        *broken = true;
    return target;
}

// Calls visit(element, position) for the body elements an array refers to:
// from the number of its first item's href on, as many as it has items.
// False when the array is broken or visit answers false.
template <typename Visit>
bool VisitArray(const CSoapBody& body, const XmlNode& array, Visit visit) {
    if (array.IsEmpty())
        return true;
    // Only element children count, so whitespace text between items adds nothing to count.
    int count = 0;
    pugi::xml_node first;
    for (pugi::xml_node c = array.Raw().first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (!first)
            first = c;
        ++count;
    }
    if (count == 0)
        return true;
    // The items are taken to lie at consecutive body positions from the first one's href. The
    // other items' hrefs are never read.
    const int start = ReferenceNumber(XmlNode(array.Document(), first));
    // A negative number means the first href could not be read as a position.
    if (start < 0)
        return false;
    for (int k = 0; k < count; ++k) {
        // Written this way so that start + k cannot overflow. With Count 10, start 8 and 3 items,
        // k = 2 gives 8 > 7, which fails.
        if (start > body.Count() - 1 - k)
            return false;
        const XmlNode element = ElementAt(body, start + k);
        if (element.IsEmpty() || !visit(element, start + k))
            return false;
    }
    return true;
}

// An array given by a reference child of element.
template <typename Visit>
bool VisitReferencedArray(const CSoapBody& body, const XmlNode& element, const QString& name,
                          Visit visit) {
    bool broken = false;
    const XmlNode array = Resolve(body, Child(element, name), &broken);
    // A broken reference fails. An absent array visits nothing and succeeds.
    return !broken && VisitArray(body, array, visit);
}

// A CP product file of the backup set, in the device's code page; nothing
// when the products hold a character no data file can hold.
std::optional<QByteArray> ProductFileBytes(double deptId, double cpId, const QByteArray& products) {
    // Utf8ToDeviceXml yields nothing when a character has no form in the device's code page, and
    // the CP is then refused.
    const std::optional<QByteArray> body = Utf8ToDeviceXml(products);
    if (!body)
        return std::nullopt;
    // The ids are doubles and are formatted with 0 decimals, so the result is plain digits and
    // toLatin1 loses nothing.
    return "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:Orvik\""
           " env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<DeptID>" +
           FormatNumber(deptId, 0).toLatin1() + "</DeptID>\r\n<CPID>" +
           FormatNumber(cpId, 0).toLatin1() + "</CPID>\r\n\t<Prds>" + *body +
           "\r\n\t</Prds>\r\n</env:Envelope>";
}

}  // namespace


bool ExtractProducts(ProductCursor& cursor, const QString& storageLocation, int first, int last,
                     QString* products) {
    QByteArray bytes;
    // On failure bytes is left empty, so *products is empty as well.
    const bool found = ExtractProductBytes(cursor, storageLocation, first, last, &bytes);
    *products = QString::fromUtf8(bytes);
    return found;
}

bool ExtractProductBytes(ProductCursor& cursor, const QString& storageLocation, int first,
                         int last, QByteArray* products) {
    products->clear();
    // The file is opened on the first call only. A failed open drops it, so a later call tries
    // again.
    if (!cursor.file) {
        cursor.file = std::make_unique<QFile>(
            Platform::Fs().hostPath(DownloadFilePath(StoragePrefix(storageLocation))));
        if (!cursor.file->open(QIODevice::ReadOnly)) {
            cursor.file.reset();
            return false;
        }
        cursor.exhausted = false;
    }
    // The closing quote is part of the marker, so ID1 does not match ID12. When first equals last,
    // both markers are the same and endAt lands on startAt.
    const QByteArray start = "<ns0:Prd id=\"ID" + QByteArray::number(first) + '"';
    const QByteArray end = "<ns0:Prd id=\"ID" + QByteArray::number(last) + '"';
    constexpr QByteArrayView close("</ns0:Prd>");
    QByteArray& pending = cursor.pending;
    qsizetype& consumed = cursor.consumed;
    qsizetype startAt = -1;
    qsizetype endAt = -1;
    qsizetype searchFrom = consumed;
    for (;;) {
        if (startAt < 0) {
            startAt = pending.indexOf(start, searchFrom);
            if (startAt < 0) {
                // Products before the range belong to nobody we visit: only a
                // tail that may be the start of the marker is kept.
                consumed = std::max(consumed, pending.size() - start.size() + 1);
                searchFrom = consumed;
            } else {
                searchFrom = startAt;
            }
        }
        if (startAt >= 0 && endAt < 0) {
            endAt = pending.indexOf(end, searchFrom);
            // If the end marker is not found, the next search covers only the tail that could hold
            // its start, and never goes before startAt.
            searchFrom = endAt >= 0 ? endAt : std::max(startAt, pending.size() - end.size() + 1);
        }
        if (endAt >= 0) {
            // The first close tag after the last product's start tag ends the range. This relies
            // on products never nesting.
            const qsizetype closeAt = pending.indexOf(close, searchFrom);
            if (closeAt >= 0) {
                const qsizetype stop = closeAt + close.size();
                *products = pending.sliced(startAt, stop - startAt);
                consumed = stop;
                return true;
            }
            searchFrom = std::max(endAt, pending.size() - close.size() + 1);
        }
        // Once the file has hit its end, no more reads are tried, and the range is reported
        // missing.
        if (cursor.exhausted)
            return false;
        const QByteArray block = cursor.file->read(kReadBlock);
        if (block.isEmpty()) {
            cursor.exhausted = true;
            return false;
        }
        // What was handed out goes once it is most of the buffer: one move
        // per block, not one per consumption point.
        if (consumed > pending.size() / 2) {
            // All three offsets are at or past consumed, so they stay valid after the shift. With
            // 100000 bytes pending and 60000 consumed, 40000 remain before the next block of 65536
            // is appended.
            pending.remove(0, consumed);
            startAt = startAt < 0 ? -1 : startAt - consumed;
            endAt = endAt < 0 ? -1 : endAt - consumed;
            searchFrom -= consumed;
            consumed = 0;
        }
        pending.append(block);
    }
}

bool WriteConfigFromResponse(const CSoapBody& body, CIncomingDataSet& set) {
    const XmlNode download = body.FirstNamed(u"ns0:Download"_s);
    if (download.IsEmpty())
        return false;
    // A fractional fileVersion is truncated toward zero by TruncateToInt.
    const int fileVersion = TruncateToInt(ParseNumber(ChildText(download, u"fileVersion"_s)));
    return set.Write(
        u"Config.xml"_s,
        BuildConfigText(fileVersion, Text(download, u"plantNumber"_s),
                        Text(download, u"plantName"_s), Text(download, u"plantAddress"_s),
                        Text(download, u"plantCity"_s), Text(download, u"plantState"_s),
                        Text(download, u"plantZip"_s)));
}

bool WriteCustomerFilesFromResponse(const CSoapBody& body, int customerPos, int deptsRef,
                                    const RouteOfDay& route, CIncomingDataSet& set,
                                    const QString& storageLocation, ProductCursor& cursor) {
    // The customer is read anew for every route that calls this, so each route's file carries its
    // own copy of the customer fields.
    const XmlNode customer = body.At(customerPos);
    if (customer.IsEmpty())
        return false;
    CCustomerData data;
    data.CustNr = ChildNumber(customer, u"custNr"_s);
    data.CustName = Text(customer, u"custName"_s);
    data.CustID = ChildNumber(customer, u"custID"_s);
    data.OccYN = Text(customer, u"occ"_s);
    data.NegStockYN = Text(customer, u"negStck"_s);
    data.DayID = route.dayId;
    data.DayNr = route.dayNr;
    data.DayDesc = route.dayDesc;
    data.RouteID = route.routeId;
    data.RouteCode = route.routeCode;
    data.RouteDesc = route.routeDesc;
    data.ReplType = route.replType;
    const QString name = CustomerDataFileName(route.dayNr, data.CustNr, route.routeCode);
    // An empty name means the file cannot be named, and the route's files are refused.
    if (name.isEmpty())
        return false;

    const XmlNode depts = ElementAt(body, deptsRef);
    // A deptsRef of -1 stands for a route without a department array. A position that holds no
    // matching element counts as broken.
    if (deptsRef >= 0 && depts.IsEmpty())
        return false;
    const bool ok = VisitArray(body, depts, [&](const XmlNode& deptNode, int) {
        CDept* dept = data.AddDept(std::make_unique<CDept>());
        dept->DeptID = ChildNumber(deptNode, u"deptID"_s);
        dept->DeptNr = ChildNumber(deptNode, u"deptNr"_s);
        dept->DeptName = Text(deptNode, u"deptName"_s);
        dept->Occ = ChildInt(deptNode, u"occ"_s);
        return VisitReferencedArray(body, deptNode, u"cps"_s, [&](const XmlNode& cpNode, int) {
            auto cp = std::make_unique<CCP>();
            cp->CPID = ChildNumber(cpNode, u"cpID"_s);
            cp->CPNr = ChildNumber(cpNode, u"cpNr"_s);
            cp->CPName = Text(cpNode, u"cpName"_s);
            // Every CP written from a download starts with status "0".
            cp->Status = u"0"_s;
            const CCP& added = *dept->AddCP(std::move(cp));
            const QString productsName = ProductsFileName(route.dayNr, data.CustNr, route.routeCode,
                                                          dept->DeptID, added.CPID);
            if (productsName.isEmpty())
                return false;
            // The products are cut out of the download file by their ids;
            // a CP without any gets an empty list and leaves the file alone.
            bool broken = false;
            const XmlNode prds = Resolve(body, Child(cpNode, u"prds"_s), &broken);
            if (broken)
                return false;
            QByteArray products;
            int count = 0;
            pugi::xml_node first;
            // The product items are counted exactly as in VisitArray, but only to form an id
            // range. With a first href of ID40 and 3 items, the range is ID40 to ID42, which is
            // looked up in the download file.
            for (pugi::xml_node c = prds.Raw().first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                if (!first)
                    first = c;
                ++count;
            }
            // A CP without products still gets a file, with an empty Prds element.
            if (count > 0) {
                const int firstId = ReferenceNumber(XmlNode(prds.Document(), first));
                if (firstId < 0 || !ExtractProductBytes(cursor, storageLocation, firstId,
                                                        firstId + count - 1, &products)) {
                    Log(storageLocation,
                        u"Download: products of CP %1 not found in the download file"_s.arg(
                            FormatNumber(added.CPID, 0)));
                    return false;
                }
            }
            const std::optional<QByteArray> file =
                ProductFileBytes(dept->DeptID, added.CPID, products);
            if (!file) {
                Log(storageLocation, productsName + u": a character no data file can hold"_s);
                return false;
            }
            return set.WriteBytes(productsName, *file);
        });
    });
    if (!ok)
        return false;
    // The import's copy ends with a tab before the closing tag; readers take both.
    QString text = BuildCustomerDataText(data);
    // "</Cust>" is 7 characters long, so the tab goes just before it: "\r\n</Cust>" becomes
    // "\r\n\t</Cust>".
    if (text.endsWith(u"\r\n</Cust>"_s))
        text.insert(text.size() - 7, u'\t');
    return set.Write(name, text);
}

bool WriteCatalogFromResponse(const CSoapBody& body, CIncomingDataSet& set,
                              const QString& storageLocation, ProductCursor& cursor) {
    CCatalog catalog;
    // Without a customer array nothing is visited, and an empty catalog is still written.
    const XmlNode customers = body.FirstNamed(u"ns0:ArrayOfCust"_s);
    const bool ok = VisitArray(body, customers, [&](const XmlNode& custNode, int custPos) {
        CCustomer* customer = catalog.AddCustomer(std::make_unique<CCustomer>());
        customer->CustNr = ChildNumber(custNode, u"custNr"_s);
        customer->CustName = Text(custNode, u"custName"_s);
        customer->CustID = ChildNumber(custNode, u"custID"_s);
        return VisitReferencedArray(body, custNode, u"days"_s, [&](const XmlNode& dayNode, int) {
            CDay* day = customer->AddDay(std::make_unique<CDay>());
            day->DayNr = ChildInt(dayNode, u"dayNr"_s);
            day->DayDesc = Text(dayNode, u"dayDesc"_s);
            day->DayID = ChildNumber(dayNode, u"dayID"_s);
            return VisitReferencedArray(
                body, dayNode, u"routes"_s, [&](const XmlNode& routeNode, int) {
                    RouteOfDay route;
                    route.dayId = day->DayID;
                    route.dayNr = day->DayNr;
                    route.dayDesc = day->DayDesc;
                    route.routeId = ChildNumber(routeNode, u"routeID"_s);
                    route.routeCode = Text(routeNode, u"routeC"_s);
                    route.routeDesc = Text(routeNode, u"routeD"_s);
                    route.replType = ChildInt(routeNode, u"replenishmentType"_s);
                    // A route whose files cannot be named is logged and skipped. Returning true
                    // keeps the walk going, and the route is not added to its day.
                    if (CustomerDataFileName(route.dayNr, customer->CustNr, route.routeCode)
                            .isEmpty()) {
                        // Its files could not be named inside the data folder.
                        Log(storageLocation,
                            u"Download: route left out, its code or customer "_s
                            u"number cannot name a file: "_s +
                                route.routeCode);
                        return true;
                    }
                    bool broken = false;
                    const XmlNode deptsRef = Child(routeNode, u"depts"_s);
                    // Resolve is called here only to detect a broken href. The position itself is
                    // taken below.
                    Resolve(body, deptsRef, &broken);
                    if (broken)
                        return false;
                    // -1 is passed when the route has no department array at all.
                    const int depts =
                        deptsRef.Raw().attribute("href") ? ReferenceNumber(deptsRef) : -1;
                    if (!WriteCustomerFilesFromResponse(body, custPos, depts, route, set,
                                                        storageLocation, cursor))
                        return false;
                    // The route joins the day's catalog entry only after its files were written.
                    day->AddRoute(route.routeCode, route.routeDesc, route.routeId, QString(),
                                  u"N"_s, route.replType);
                    return true;
                });
        });
    });
    if (!ok)
        return false;
    // The catalog is written last, and only when every visited route's files were written.
    return set.Write(u"Catalog.xml"_s, BuildCatalogText(catalog));
}
