#include "server/SoapAnswer.h"

#include "config/Log.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "server/CSoapRequest.h"
#include "server/DownloadStream.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"

#include <QDir>
#include <QSet>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// Blocks of the download file are read at most this large (4096 UTF-16 units).
constexpr qint64 kReadBlock = 8192;

// The folder the new backup data set is written into before it replaces the old one.
QString IncomingFolder(const QString& storageLocation) {
    return BackupFolder(storageLocation) + u"Incoming\\"_s;
}

QString Text(const XmlNode& node, const QString& name) {
    return NormaliseText(ChildText(node, name));
}

// A file of the incoming data set, one byte per character. Written in place:
// the set is thrown away whole when any file fails, and made durable in one
// sync before any file of it goes live.
bool WriteStaged(const QString& path, const QString& text) {
    return Platform::Fs().writeStaged(path, ToDeviceBytes(text));
}

void Log(const QString& storageLocation, const QString& text) {
    WriteLog(storageLocation, text, true, 0);
}

// Removes a device folder with everything in it; true when it is gone.
bool RemoveFolder(const QString& folder) {
    const QString host = Platform::Fs().hostPath(folder);
    if (host.isEmpty())
        return false;
    QDir dir(host);
    return !dir.exists() || dir.removeRecursively();
}

// The body element at position n; empty when there is none or it carries
// the id of another position (the server lays the body out so that they agree).
XmlNode ElementAt(const CSoapBody& body, int n) {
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
    const int start = ReferenceNumber(XmlNode(array.Document(), first));
    if (start < 0)
        return false;
    for (int k = 0; k < count; ++k) {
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
    return !broken && VisitArray(body, array, visit);
}

QString ProductFileText(double deptId, double cpId, const QString& products) {
    return u"<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\""_s
           u" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""_s
           u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""_s
           u" xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:Orvik\""_s
           u" env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"_s
           u"<DeptID>"_s +
           FormatNumber(deptId, 0) + u"</DeptID>\r\n<CPID>"_s + FormatNumber(cpId, 0) +
           u"</CPID>\r\n\t<Prds>"_s + products + u"\r\n\t</Prds>\r\n</env:Envelope>"_s;
}

// The integer result of a handshake or upload answer; nothing when absent.
std::optional<int> ResultOf(const CSoapBody& body, const QString& response) {
    const XmlNode result = Child(body.FirstNamed(response), u"result"_s);
    if (result.IsEmpty())
        return std::nullopt;
    return ParseInt(result.Text());
}

// Replaces the old backup data set by the one written into the incoming
// folder. Each file is moved over its old copy (a rename), so every file is
// whole at any moment.
bool SwitchToIncoming(const QString& storageLocation) {
    DeviceFs& fs = Platform::Fs();
    const QString backup = BackupFolder(storageLocation);
    const QString incoming = IncomingFolder(storageLocation);
    const QStringList fresh = fs.find(incoming + u"*.*"_s);
    QSet<QString> freshNames;
    freshNames.reserve(fresh.size());
    for (const QString& name : fresh) freshNames.insert(name.toCaseFolded());
    // Old files the new set does not replace (routes the server dropped).
    for (const QString& name : fs.find(backup + u"*.*"_s)) {
        const bool kept = name.contains(u"Download.xml"_s) && !name.contains(u"Old"_s);
        if (!kept && !freshNames.contains(name.toCaseFolded()))
            fs.remove(backup + name);
    }
    const QStringList failed = fs.moveFiles(incoming, backup, fresh);
    for (const QString& name : failed)
        Log(storageLocation, u"Download: could not move into the backup folder: "_s + name);
    const bool ok = failed.isEmpty();
    RemoveFolder(incoming);
    fs.syncFolder(backup);
    return ok;
}

}  // namespace

QString DownloadFilePath(const QString& storageLocation) {
    return BackupFolder(storageLocation) + u"soapDownload.xml"_s;
}

namespace {

bool IsNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the tags of a whole document: every element must be closed by its
// own end tag, and there is one root element. Notes where each child of the
// root's first env:Body element lies. False when the walk fails or there is
// no such body.
bool IndexBodyChildren(const QByteArray& text, std::vector<CSoapBody::Span>* spans) {
    const char* p = text.constData();
    const qsizetype n = text.size();
    // Just past the first terminator at or after from; past the end when none.
    auto skipPast = [&](qsizetype from, QByteArrayView terminator) {
        const qsizetype at = text.indexOf(terminator, from);
        return at < 0 ? n + 1 : at + terminator.size();
    };
    std::vector<std::pair<qsizetype, qsizetype>> open;  // name start and size
    bool rootSeen = false;
    bool bodyOpen = false;
    bool bodyFound = false;
    CSoapBody::Span child;
    child.start = -1;
    constexpr QByteArrayView kBody("env:Body");
    qsizetype k = 0;
    for (;;) {
        const void* lt = k < n ? std::memchr(p + k, '<', static_cast<size_t>(n - k)) : nullptr;
        if (!lt)
            break;
        k = static_cast<const char*>(lt) - p;
        const QByteArrayView rest(p + k, n - k);
        if (rest.startsWith("<?") || rest.startsWith("<!")) {
            if (rest.startsWith("<!--")) {
                k = skipPast(k + 4, "-->");
            } else if (rest.startsWith("<![CDATA[")) {
                if (open.empty())
                    return false;
                k = skipPast(k + 9, "]]>");
            } else if (rest.startsWith("<?")) {
                k = skipPast(k + 2, "?>");
            } else {
                // A document type declaration before the root; nothing else is expected.
                if (rootSeen)
                    return false;
                k = skipPast(k + 2, ">");
            }
            if (k > n)
                return false;
            continue;
        }
        const bool endTag = rest.startsWith("</");
        const qsizetype nameStart = k + (endTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && !IsNameEnd(p[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart || nameEnd >= n)
            return false;
        const QByteArrayView name(p + nameStart, nameEnd - nameStart);
        if (endTag) {
            qsizetype gt = nameEnd;
            while (gt < n && IsBlank(p[gt])) ++gt;
            if (gt >= n || p[gt] != '>' || open.empty())
                return false;
            if (QByteArrayView(p + open.back().first, open.back().second) != name)
                return false;
            open.pop_back();
            if (bodyOpen && open.size() == 2 && child.start >= 0) {
                child.size = gt + 1 - child.start;
                spans->push_back(child);
                child.start = -1;
            } else if (bodyOpen && open.size() == 1) {
                bodyOpen = false;
            }
            k = gt + 1;
            continue;
        }
        // A start tag ends at the first ">" outside a quoted attribute value.
        qsizetype gt = nameEnd;
        char quote = 0;
        for (; gt < n; ++gt) {
            const char c = p[gt];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (gt >= n || (open.empty() && rootSeen))
            return false;
        const bool empty = p[gt - 1] == '/';
        const size_t depth = open.size();
        rootSeen = true;
        if (bodyOpen && depth == 2) {
            child.start = k;
            child.nameSize = nameEnd - nameStart;
            if (empty) {
                child.size = gt + 1 - k;
                spans->push_back(child);
                child.start = -1;
            }
        }
        const bool isBody = depth == 1 && !bodyFound && name == kBody;
        if (isBody)
            bodyFound = true;
        if (!empty) {
            open.emplace_back(nameStart, nameEnd - nameStart);
            if (isBody)
                bodyOpen = true;
        }
        k = gt + 1;
    }
    return rootSeen && open.empty() && bodyFound;
}

}  // namespace

std::optional<CSoapBody> CSoapBody::FromText(QByteArray utf8) {
    CSoapBody body;
    if (!IndexBodyChildren(utf8, &body.m_spans))
        return std::nullopt;
    // Every element must parse, as the whole text had to: a broken element
    // that nothing refers to still makes the answer a broken one. One
    // document is reused, so only one element's tree exists at a time.
    pugi::xml_document check;
    for (const Span& span : body.m_spans) {
        if (!check.load_buffer(utf8.constData() + span.start, static_cast<size_t>(span.size),
                               pugi::parse_default, pugi::encoding_utf8))
            return std::nullopt;
    }
    body.m_text = std::make_shared<const QByteArray>(std::move(utf8));
    return body;
}

int CSoapBody::Count() const {
    return static_cast<int>(m_spans.size());
}

XmlNode CSoapBody::At(int n) const {
    if (n < 0 || n >= Count())
        return {};
    // Parsed on its own: the element's tree lives as long as the node handed out.
    const Span& span = m_spans[static_cast<size_t>(n)];
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_buffer(m_text->constData() + span.start, static_cast<size_t>(span.size),
                          pugi::parse_default, pugi::encoding_utf8))
        return {};
    const pugi::xml_node element = doc->document_element();
    return element ? XmlNode(std::move(doc), element) : XmlNode();
}

XmlNode CSoapBody::FirstNamed(const QString& name) const {
    const QByteArray wanted = name.toUtf8();
    for (size_t k = 0; k < m_spans.size(); ++k) {
        const Span& span = m_spans[k];
        if (QByteArrayView(m_text->constData() + span.start + 1, span.nameSize) == wanted)
            return At(static_cast<int>(k));
    }
    return {};
}

QString GetAttribute(const XmlNode& element, const QString& name) {
    if (element.IsEmpty())
        return {};
    const pugi::xml_attribute a = element.Raw().attribute(name.toUtf8().constData());
    return a ? QString::fromUtf8(a.value()) : QString();
}

XmlNode GetBodyChild(const CSoapBody& body, int n) {
    return body.At(n);
}

int ReferenceNumber(const XmlNode& reference) {
    const QString href = GetAttribute(reference, u"href"_s);
    if (!href.startsWith(u"#ID"_s) || href.size() == 3 || href.size() > 12)
        return -1;
    bool ok = false;
    const int n = QStringView(href).sliced(3).toInt(&ok);
    if (!ok || n < 0 || !href.at(3).isDigit())
        return -1;
    return n;
}

bool ExtractProducts(ProductCursor& cursor, const QString& storageLocation, int first, int last,
                     QString* products) {
    products->clear();
    if (!cursor.file) {
        cursor.file =
            std::make_unique<QFile>(Platform::Fs().hostPath(DownloadFilePath(storageLocation)));
        if (!cursor.file->open(QIODevice::ReadOnly)) {
            cursor.file.reset();
            return false;
        }
        cursor.exhausted = false;
    }
    const QString start = u"<ns0:Prd id=\"ID%1\""_s.arg(first);
    const QString end = u"<ns0:Prd id=\"ID%1\""_s.arg(last);
    const QString close = u"</ns0:Prd>"_s;
    QString& pending = cursor.pending;
    qsizetype startAt = -1;
    qsizetype endAt = -1;
    qsizetype searchFrom = 0;
    for (;;) {
        if (startAt < 0) {
            startAt = pending.indexOf(start, searchFrom);
            if (startAt < 0) {
                // Products before the range belong to nobody we visit: only a
                // tail that may be the start of the marker is kept.
                pending.remove(0, std::max<qsizetype>(0, pending.size() - start.size() + 1));
                searchFrom = 0;
            } else {
                searchFrom = startAt;
            }
        }
        if (startAt >= 0 && endAt < 0) {
            endAt = pending.indexOf(end, searchFrom);
            searchFrom = endAt >= 0 ? endAt : std::max(startAt, pending.size() - end.size() + 1);
        }
        if (endAt >= 0) {
            const qsizetype closeAt = pending.indexOf(close, searchFrom);
            if (closeAt >= 0) {
                const qsizetype stop = closeAt + close.size();
                *products = pending.sliced(startAt, stop - startAt);
                pending.remove(0, stop);
                return true;
            }
            searchFrom = std::max(endAt, pending.size() - close.size() + 1);
        }
        if (cursor.exhausted)
            return false;
        const QByteArray block = cursor.file->read(kReadBlock);
        if (block.size() < 2) {
            cursor.exhausted = true;
            return false;
        }
        // Each UTF-16LE unit as the device stores text: its low byte.
        const qsizetype units = block.size() / 2;
        const qsizetype at = pending.size();
        pending.resize(at + units);
        QChar* out = pending.data() + at;
        for (qsizetype k = 0; k < units; ++k)
            out[k] = QChar(static_cast<char16_t>(static_cast<uchar>(block[2 * k])));
    }
}

bool WriteConfigFromResponse(const CSoapBody& body, const QString& folder) {
    const XmlNode download = body.FirstNamed(u"ns0:Download"_s);
    if (download.IsEmpty())
        return false;
    const int fileVersion = TruncateToInt(ParseNumber(ChildText(download, u"fileVersion"_s)));
    return WriteStaged(
        folder + u"Config.xml"_s,
        BuildConfigText(fileVersion, Text(download, u"plantNumber"_s),
                        Text(download, u"plantName"_s), Text(download, u"plantAddress"_s),
                        Text(download, u"plantCity"_s), Text(download, u"plantState"_s),
                        Text(download, u"plantZip"_s)));
}

bool WriteCustomerFilesFromResponse(const CSoapBody& body, int customerPos, int deptsRef,
                                    const RouteOfDay& route, const QString& folder,
                                    const QString& storageLocation, ProductCursor& cursor) {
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
    if (name.isEmpty())
        return false;

    const XmlNode depts = ElementAt(body, deptsRef);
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
            QString products;
            int count = 0;
            pugi::xml_node first;
            for (pugi::xml_node c = prds.Raw().first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                if (!first)
                    first = c;
                ++count;
            }
            if (count > 0) {
                const int firstId = ReferenceNumber(XmlNode(prds.Document(), first));
                if (firstId < 0 || !ExtractProducts(cursor, storageLocation, firstId,
                                                    firstId + count - 1, &products)) {
                    Log(storageLocation,
                        u"Download: products of CP %1 not found in the download file"_s.arg(
                            FormatNumber(added.CPID, 0)));
                    return false;
                }
            }
            if (!WriteStaged(folder + productsName,
                             ProductFileText(dept->DeptID, added.CPID, products))) {
                Log(storageLocation, u"Download: could not write "_s + productsName);
                return false;
            }
            return true;
        });
    });
    if (!ok)
        return false;
    // The import's copy ends with a tab before the closing tag; readers take both.
    QString text = BuildCustomerDataText(data);
    if (text.endsWith(u"\r\n</Cust>"_s))
        text.insert(text.size() - 7, u'\t');
    if (!WriteStaged(folder + name, text)) {
        Log(storageLocation, u"Download: could not write "_s + name);
        return false;
    }
    return true;
}

bool WriteCatalogFromResponse(const CSoapBody& body, const QString& folder,
                              const QString& storageLocation, ProductCursor& cursor) {
    CCatalog catalog;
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
                    Resolve(body, deptsRef, &broken);
                    if (broken)
                        return false;
                    const int depts =
                        deptsRef.Raw().attribute("href") ? ReferenceNumber(deptsRef) : -1;
                    if (!WriteCustomerFilesFromResponse(body, custPos, depts, route, folder,
                                                        storageLocation, cursor))
                        return false;
                    day->AddRoute(route.routeCode, route.routeDesc, route.routeId, QString(),
                                  u"N"_s, route.replType);
                    return true;
                });
        });
    });
    if (!ok)
        return false;
    if (!WriteStaged(folder + u"Catalog.xml"_s, BuildCatalogText(catalog))) {
        Log(storageLocation, u"Download: could not write Catalog.xml"_s);
        return false;
    }
    return true;
}

int ParseResponse(QString answer, const QString& marker, const QString& storageLocation,
                  bool isImport, bool deleteExisting, bool trim, ProductCursor& cursor) {
    QByteArray utf8 = answer.toUtf8();
    answer.clear();
    return ParseResponse(std::move(utf8), marker, storageLocation, isImport, deleteExisting, trim,
                         cursor);
}

int ParseResponse(QByteArray answer, const QString& marker, const QString& storageLocation,
                  bool isImport, bool deleteExisting, bool trim, ProductCursor& cursor) {
    if (trim) {
        const qsizetype decl = answer.indexOf("?>");
        if (decl > 0)
            answer.remove(0, decl + 2);
        constexpr QByteArrayView envelopeEnd("</env:Envelope>");
        const qsizetype end = answer.indexOf(envelopeEnd);
        if (end >= 0)
            answer.truncate(end + envelopeEnd.size());
    }
    // Indexed over its text, not parsed into one tree: the head of a large
    // download would take several times its size as a tree.
    std::optional<CSoapBody> body = CSoapBody::FromText(std::move(answer));
    if (!body) {
        Log(storageLocation, u"The server's answer is not a SOAP envelope we can read"_s);
        return StatusDataError;
    }

    if (marker == HandshakeAction()) {
        const std::optional<int> result = ResultOf(*body, u"ns0:OrvikServerConnectResponse"_s);
        if (!result)
            Log(storageLocation, u"The handshake answer holds no result"_s);
        return result.value_or(StatusDataError);
    }

    int code = StatusSuccess;
    if (!isImport) {
        const std::optional<int> result = ResultOf(*body, u"ns0:mervoTransferCounts5Response"_s);
        if (!result) {
            // Without a result nobody knows the counts arrived: they stay.
            Log(storageLocation, u"The upload answer holds no result"_s);
            return StatusDataError;
        }
        code = *result == -4 ? StatusSuccess : *result;
    } else {
        const XmlNode status = Child(body->FirstNamed(u"ns0:MervoDownload"_s), u"statusCode"_s);
        if (status.IsEmpty()) {
            Log(storageLocation, u"The download answer holds no status code"_s);
            return StatusDataError;
        }
        code = ParseInt(status.Text());
        const XmlNode customers = body->FirstNamed(u"ns0:ArrayOfCust"_s);
        const XmlNode firstCustomer =
            XmlNode(customers.Document(), customers.Raw().find_child([](pugi::xml_node n) {
                return n.type() == pugi::node_element;
            }));
        if (GetAttribute(firstCustomer, u"href"_s).isEmpty() && code == StatusSuccess)
            code = StatusNoCustomers;
    }
    if (code != StatusSuccess)
        return code;

    DeviceFs& fs = Platform::Fs();
    if (isImport) {
        const CSoapBody& indexed = *body;
        const QString incoming = IncomingFolder(storageLocation);
        RemoveFolder(incoming);
        fs.makeDir(incoming);
        // The plant details are written when no Config.xml is left once the
        // old backup set and (with deleteExisting) the working files are gone.
        const bool writeConfig =
            deleteExisting || !fs.exists(WorkingFolder(storageLocation) + u"Config.xml"_s);
        cursor.Reset();
        bool ok = !writeConfig || WriteConfigFromResponse(indexed, incoming);
        ok = ok && WriteCatalogFromResponse(indexed, incoming, storageLocation, cursor);
        cursor.Reset();
        // Everything is written: the answer's text goes before the folders
        // of a large laundry are listed and switched over.
        body.reset();
        if (ok) {
            // The answer's file is spent: gone before the sync, which then
            // has only the new data set to carry to the medium.
            fs.remove(DownloadFilePath(storageLocation));
            ok = fs.syncFiles(incoming);
        }
        if (!ok) {
            // The previous data set stays as it was.
            Log(storageLocation,
                u"Download not imported: its data are incomplete or could "_s
                u"not be written"_s);
            RemoveFolder(incoming);
            return StatusDataError;
        }
        if (!SwitchToIncoming(storageLocation))
            return StatusDataError;
        if (deleteExisting)
            DeleteFileSet(WorkingFolder(storageLocation), true);
        if (writeConfig)
            fs.copy(BackupFolder(storageLocation) + u"Config.xml"_s,
                    WorkingFolder(storageLocation) + u"Config.xml"_s);
    }
    if (fs.exists(marker))
        fs.remove(marker);
    return StatusSuccess;
}
