/*
 * Loads, holds, searches and writes a catalog of customers, each owning its days and each day its
 * routes, all kept in file order. LoadCatalog picks the working or backup Catalog.xml under the
 * storage prefix and hands it to LoadFile. LoadFile empties the catalog, parses the XML and
 * rebuilds customers, folding each route's replenishment type into a per-customer type and a
 * whole-file result. A file that fails to parse is remembered in m_damagedFile so that SaveCatalog
 * refuses to write over it. BuildCatalogText produces the text SaveCatalog writes, and the Find
 * methods scan linearly and answer the first match.
 */
#include "store/CCatalog.h"

#include "config/Log.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"
#include "store/XmlAccess.h"

#include <cmath>
#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every text field read from the file goes through NormaliseText here, so the loaded strings are
// all normalised the same way.
QString Text(const XmlNode& node, const QString& name) {
    return NormaliseText(ChildText(node, name));
}

}  // namespace

CCustomer* CCatalog::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    // The range check above runs first, so the cast to size_t never sees a negative index.
    return m_customers[static_cast<size_t>(index)].get();
}

CCustomer* CCatalog::AddCustomer(std::unique_ptr<CCustomer> customer) {
    m_customers.push_back(std::move(customer));
    return m_customers.back().get();
}

void CCatalog::SetStoragePrefix(const QString& location) {
    // For example, "SD" gives "\SD", while an empty location leaves the prefix empty rather than a
    // lone backslash.
    m_storagePrefix = location.isEmpty() ? QString() : QLatin1Char('\\') + location;
}

QString CCatalog::WorkingPath() const {
    return WorkingFolder(m_storagePrefix) + QStringLiteral("Catalog.xml");
}

QString CCatalog::BackupPath() const {
    return BackupFolder(m_storagePrefix) + QStringLiteral("Catalog.xml");
}

int CCatalog::LoadCatalog() {
    WaitCursor wait(Platform::Ui());
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingPath();
    // When only the backup exists, it is copied into the working folder first so that later loads
    // and saves use the working copy. When neither exists the answer is -1, and the customers stay
    // as they were because RemoveAll only runs inside LoadFile.
    if (!fs.exists(working)) {
        if (!fs.exists(BackupPath()))
            return -1;
        // Where the working folder refuses the copy, the backup copy is read itself.
        if (!fs.copy(BackupPath(), working))
            return LoadFile(BackupPath());
    }
    return LoadFile(working);
}

int CCatalog::LoadBackupCatalog() {
    // The catalog is cleared before the checks, so the 0 answer also leaves it empty. The backup
    // is read only when the working copy exists as well.
    RemoveAll();
    DeviceFs& fs = Platform::Fs();
    if (!fs.exists(WorkingPath()) || !fs.exists(BackupPath()))
        return 0;
    return LoadFile(BackupPath());
}

int CCatalog::LoadFile(const QString& path) {
    QByteArray bytes;
    const bool opened = Platform::Fs().readAll(path, &bytes);
    // The catalog is emptied and the damage mark cleared whatever the read gave, so a failed read
    // (-1) also leaves no customers.
    RemoveAll();
    m_damagedFile.clear();
    if (!opened)
        return -1;
    const XmlNode root = ParseDeviceXml(bytes);
    // The raw bytes are released once the tree is built, so both are not held while customers are
    // created.
    bytes.clear();
    // An empty root means the parse failed. The path is kept so SaveCatalog never overwrites this
    // file, and the catalog stays empty with -2 as the answer.
    if (root.IsEmpty()) {
        m_damagedFile = path;
        WriteFailureLog(m_storagePrefix, u"Damaged catalog file left as it is: "_s + path);
        return -2;
    }

    // The value stays -2 only when no route is met anywhere in the file.
    int fileType = -2;
    // The catalog was just emptied, so the IDs seen in this file are all
    // there is to check; a set keeps a large catalog linear.
    std::unordered_set<double> seenIds;
    for (const XmlNode custNode : Children(Child(root, u"Custs"_s))) {
        const double custId = ChildNumber(custNode, u"CustID"_s);
        // A repeated CustID drops the later customer with all its days and routes, so the first
        // one in file order wins.
        if (seenIds.count(custId))
            continue;
        if (!std::isnan(custId))  // NaN equals nothing, so it is never a duplicate
            seenIds.insert(custId);
        auto cust = std::make_unique<CCustomer>();
        cust->CustNr = ChildNumber(custNode, u"CustNr"_s);
        cust->CustName = Text(custNode, u"CustName"_s);
        cust->CustID = custId;
        // -1 means no route seen yet for this customer; the first route replaces it with its
        // compared type.
        cust->ReplType = -1;
        for (const XmlNode dayNode : Children(Child(custNode, u"Days"_s))) {
            auto day = std::make_unique<CDay>();
            day->DayNr = ChildInt(dayNode, u"DayNr"_s);
            day->DayDesc = Text(dayNode, u"DayDesc"_s);
            day->DayID = ChildNumber(dayNode, u"DayID"_s);
            for (const XmlNode routeNode : Children(Child(dayNode, u"Routes"_s))) {
                const int replType = TruncateToInt(ParseNumber(Text(routeNode, u"ReplType"_s)));
                day->AddRoute(Text(routeNode, u"RouteCode"_s), Text(routeNode, u"RouteDesc"_s),
                              ChildNumber(routeNode, u"RouteID"_s), Text(routeNode, u"ExpDate"_s),
                              Text(routeNode, u"DelFlag"_s), replType);
                // Type 2 works as type 1 wherever types are compared.
                const int compared = replType == 2 ? 1 : replType;
                // Example for one customer with route types 1, 2, 0: the first sets 1, the second
                // counts as 1 and matches, and the third (0) differs, so the customer and the file
                // both become 3.
                if (cust->ReplType == -1) {
                    cust->ReplType = compared;
                } else if (cust->ReplType != compared) {
                    cust->ReplType = 3;
                    fileType = 3;
                }
                // The file type is checked against the customer's running type, not the route's.
                // For example, customer A whose routes are all type 1 sets it to 1; customer B
                // whose first route is type 0 gets type 0, which differs, so the file becomes 3.
                // Once 3, it never changes again.
                if (fileType == -2)
                    fileType = compared;
                else if (fileType != 3 && fileType != cust->ReplType)
                    fileType = 3;
            }
            cust->AddDay(std::move(day));
        }
        AddCustomer(std::move(cust));
    }
    return fileType;
}

bool CCatalog::SaveCatalog(const QString& path) const {
    // Only the exact damaged path is refused; any other path, such as the backup, can still be
    // written.
    if (!m_damagedFile.isEmpty() && path == m_damagedFile)
        return false;
    return WriteTextFileIfChanged(path, BuildCatalogText(*this));
}

void CCatalog::CopyFrom(const CCatalog& other) {
    // Without this check, RemoveAll would destroy the source's customers before the loop could
    // read them.
    if (&other == this)
        return;
    RemoveAll();
    // Each field is copied into new objects, so the two catalogs share no customer, day or route,
    // and candidate dates are left behind.
    for (const auto& src : other.m_customers) {
        auto cust = std::make_unique<CCustomer>();
        cust->CustID = src->CustID;
        cust->CustName = src->CustName;
        cust->CustNr = src->CustNr;
        cust->ReplType = src->ReplType;
        for (const auto& srcDay : src->Days()) {
            auto day = std::make_unique<CDay>();
            day->DayDesc = srcDay->DayDesc;
            day->DayID = srcDay->DayID;
            day->DayNr = srcDay->DayNr;
            for (const auto& r : srcDay->Routes())
                day->AddRoute(r->RouteCode, r->RouteDesc, r->RouteID, r->ExpDate, r->DelFlag,
                              r->ReplType);
            cust->AddDay(std::move(day));
        }
        AddCustomer(std::move(cust));
    }
}

// The comparison is exact and case-sensitive, and the first match in file order is answered.
CCustomer* CCatalog::FindCustomerByName(const QString& name) const {
    for (const auto& c : m_customers) {
        if (c->CustName == name)
            return c.get();
    }
    return nullptr;
}

double CCatalog::FindCustomerNrByName(const QString& name) const {
    const CCustomer* c = FindCustomerByName(name);
    return c ? c->CustNr : -1.0;
}

// CustIDs are compared as doubles with ==, so a NaN CustID never matches.
CCustomer* CCatalog::FindCustomer(double custId) const {
    for (const auto& c : m_customers) {
        if (c->CustID == custId)
            return c.get();
    }
    return nullptr;
}

CCustomer* CCatalog::FindCustomerByNr(double custNr) const {
    for (const auto& c : m_customers) {
        if (c->CustNr == custNr)
            return c.get();
    }
    return nullptr;
}

bool CCatalog::CustomerExists(double custId) const {
    return FindCustomer(custId) != nullptr;
}

// Only the first match is removed, and erase destroys that customer, so pointers to it from the
// Find methods are left dangling.
void CCatalog::RemoveCustomer(double custNr) {
    for (auto it = m_customers.begin(); it != m_customers.end(); ++it) {
        if ((*it)->CustNr == custNr) {
            m_customers.erase(it);
            return;
        }
    }
}

// A missing customer or day gives null, which passes straight through to the caller.
CDay* CCatalog::FindDay(double custId, double dayId) const {
    const CCustomer* c = FindCustomer(custId);
    return c ? c->FindDayByID(dayId) : nullptr;
}

CRoute* CCatalog::FindRoute(double routeId, double custId, double dayId) const {
    const CDay* day = FindDay(custId, dayId);
    return day ? day->FindRouteByID(routeId) : nullptr;
}

// Text fields are escaped; IDs and numbers go through FormatNumber with 0 decimals, and DayNr and
// route ReplType are written as integers. The customer-level ReplType is not written, because
// LoadFile rebuilds it from the routes.
QString BuildCatalogText(const CCatalog& catalog) {
    QString t;
    t += u"<Catalog>\r\n\t<Custs>"_s;
    for (const auto& c : catalog.Customers()) {
        t += u"\r\n\t\t<Cust>\r\n\t\t\t<CustNr>"_s + FormatNumber(c->CustNr, 0) +
             u"</CustNr>\r\n\t\t\t<CustName>"_s + EscapeXml(c->CustName) +
             u"</CustName>\r\n\t\t\t<CustID>"_s + FormatNumber(c->CustID, 0) +
             u"</CustID>\r\n\t\t\t<Days>"_s;
        for (const auto& d : c->Days()) {
            t += u"\r\n\t\t\t\t<Day>\r\n\t\t\t\t\t<DayNr>"_s + QString::number(d->DayNr) +
                 u"</DayNr>\r\n\t\t\t\t\t<DayDesc>"_s + EscapeXml(d->DayDesc) +
                 u"</DayDesc>\r\n\t\t\t\t\t<DayID>"_s + FormatNumber(d->DayID, 0) +
                 u"</DayID>\r\n\t\t\t\t\t<Routes>"_s;
            for (const auto& r : d->Routes()) {
                // ExpDate and DelFlag are escaped too: they hold digits and
                // "Y"/"N" as written, but one "&" or "<" read from a damaged
                // file would otherwise make the next load lose the whole catalog.
                t += u"\r\n\t\t\t\t\t\t<Route>\r\n\t\t\t\t\t\t\t<RouteCode>"_s +
                     EscapeXml(r->RouteCode) + u"</RouteCode>\r\n\t\t\t\t\t\t\t<RouteDesc>"_s +
                     EscapeXml(r->RouteDesc) + u"</RouteDesc>\r\n\t\t\t\t\t\t\t<RouteID>"_s +
                     FormatNumber(r->RouteID, 0) + u"</RouteID>\r\n\t\t\t\t\t\t\t<ExpDate>"_s +
                     EscapeXml(r->ExpDate) + u"</ExpDate>\r\n\t\t\t\t\t\t\t<DelFlag>"_s +
                     EscapeXml(r->DelFlag) + u"</DelFlag>\r\n\t\t\t\t\t\t\t<ReplType>"_s +
                     QString::number(r->ReplType) + u"</ReplType>\r\n\t\t\t\t\t\t</Route>"_s;
            }
            t += u"\r\n\t\t\t\t\t</Routes>\r\n\t\t\t\t</Day>"_s;
        }
        t += u"\r\n\t\t\t</Days>\r\n\t\t</Cust>"_s;
    }
    t += u"\r\n\t</Custs>\r\n</Catalog>"_s;
    return t;
}
