#include "store/CCustomerData.h"

#include "config/Log.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"
#include "store/XmlAccess.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString Text(const XmlNode& node, const QString& name) {
    return NormaliseText(ChildText(node, name));
}

// Fills an empty CP from a parsed product file. The server's copy is known
// by its shape (a Prds element under the root), not only by its folder:
// restoring the data folder from the backup folder puts server copies into
// the working folder, and reading those as counted products would give one
// empty product per element. Answers whether it was the server's copy.
bool FillProducts(const XmlNode& root, bool fromBackup, CCP& cp) {
    const XmlNode serverPrds = Child(root, u"Prds"_s);
    const bool serverCopy = fromBackup || !serverPrds.IsEmpty();
    if (!serverCopy) {
        for (const XmlNode p : Children(root)) {
            cp.AddProduct(ChildNumber(p, u"i"_s), Text(p, u"c"_s), Text(p, u"d"_s), Text(p, u"s"_s),
                          Text(p, u"f"_s), Text(p, u"o"_s), ChildNumber(p, u"n"_s), Text(p, u"q"_s),
                          Text(p, u"x"_s), ChildNumber(p, u"dq"_s), ChildNumber(p, u"aq"_s));
        }
    } else {
        // The server's copy: its q is the quantity it supplies, nothing is counted yet.
        for (const XmlNode p : Children(serverPrds)) {
            cp.AddProduct(ChildNumber(p, u"i"_s), Text(p, u"c"_s), Text(p, u"d"_s), Text(p, u"s"_s),
                          Text(p, u"f"_s), Text(p, u"o"_s), ChildNumber(p, u"n"_s), QString(),
                          u"N"_s, ChildNumber(p, u"q"_s), -1.0);
        }
    }
    return serverCopy;
}

// A file name and, past a few, how many more: enough for a log line.
QString NameList(const QStringList& names) {
    const int shown = 5;
    QString list = names.mid(0, shown).join(u", "_s);
    if (names.size() > shown)
        list += u" and "_s + QString::number(names.size() - shown) + u" more"_s;
    return list;
}

}  // namespace

CCustomerData::~CCustomerData() {
    SaveCustomerData();
}

CDept* CCustomerData::GetDept(int index) const {
    if (index < 0 || index >= GetDeptCount())
        return nullptr;
    return m_depts[static_cast<size_t>(index)].get();
}

CDept* CCustomerData::AddDept(std::unique_ptr<CDept> dept) {
    m_depts.push_back(std::move(dept));
    return m_depts.back().get();
}

void CCustomerData::SetStoragePrefix(const QString& location) {
    m_storagePrefix = location.isEmpty() ? QString() : QLatin1Char('\\') + location;
}

bool CCustomerData::Select(const QString& routeCode, double custNr, int dayNr, double dayId,
                           const QString& dayDesc, const QString& routeDesc, double routeId,
                           const QString& custName, double custId, bool* reloadRequested) {
    const bool reload = reloadRequested && *reloadRequested;
    const bool sameKeys = routeCode == RouteCode && custNr == CustNr && dayNr == DayNr;
    if (sameKeys && !reload)
        return true;
    // Pending counts belong to the files of the current selection; while
    // they cannot be written they are the only copy, so the selection stays.
    if (!sameKeys && !reload && !SaveCustomerData())
        return false;
    if (reloadRequested)
        *reloadRequested = false;
    if (!sameKeys)
        m_known.Clear();
    RouteCode = routeCode;
    CustNr = custNr;
    DayNr = dayNr;
    DayID = dayId;
    DayDesc = dayDesc;
    RouteDesc = routeDesc;
    RouteID = routeId;
    CustName = custName;
    CustID = custId;
    if (LoadCustomerData() == 0)
        return true;
    // What is in memory belongs to another selection: it must never be
    // written under this selection's file names.
    RemoveAllDepts();
    m_modified = false;
    return false;
}

bool CCustomerData::KeysSet() const {
    return !RouteCode.isEmpty() && CustNr > 0 && DayNr != 0;
}

QString CCustomerData::CustomerDataFileName() const {
    if (!KeysSet())
        return {};
    return ::CustomerDataFileName(DayNr, CustNr, RouteCode);
}

QString CCustomerData::ProductsFileName(double deptId, double cpId) const {
    if (!KeysSet())
        return {};
    return ::ProductsFileName(DayNr, CustNr, RouteCode, deptId, cpId);
}

void CCustomerData::Notify(const Notice& notice) const {
    if (m_notifier)
        m_notifier(notice);
}

QString CCustomerData::SetAside(const QString& folder, const QString& name) {
    DeviceFs& fs = Platform::Fs();
    QString aside = name + u".damaged"_s;
    for (int n = 2; fs.exists(folder + aside) && n < 1000; ++n)
        aside = name + u".damaged"_s + QString::number(n);
    if (fs.exists(folder + aside) || !fs.move(folder + name, folder + aside))
        return {};
    fs.syncFolder(folder);
    return aside;
}

int CCustomerData::LoadCustomerData() {
    if (!KeysSet())
        return -1;
    const QString name = CustomerDataFileName();
    if (name.isEmpty()) {
        WriteLog(m_storagePrefix, u"Route code refused as part of a file name: "_s + RouteCode,
                 true, 0);
        return -1;
    }
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingFolder(m_storagePrefix) + name;
    const QString backup = BackupFolder(m_storagePrefix) + name;
    const bool inWorking = fs.exists(working);
    WriteLog(m_storagePrefix,
             u"Load data for customer  =  "_s + FormatNumber(CustNr, 0) + u"  day =  "_s +
                 QString::number(DayNr) + u"  route =  "_s + RouteCode,
             true, 0);
    if (!inWorking && !fs.exists(backup))
        return -1;
    // Restored from the backup copy; where the working folder refuses the
    // copy, the backup copy is read itself.
    QString path = working;
    if (!inWorking && !fs.copy(backup, working))
        path = backup;

    QByteArray bytes;
    if (!fs.readAll(path, &bytes))
        return -1;
    const XmlNode root = ParseDeviceXml(bytes);
    if (root.IsEmpty()) {
        // The departments and their states are in there: the file is left
        // exactly as it is, and nothing is loaded that a save could write over it.
        m_known.MarkDamaged(path);
        WriteFailureLog(m_storagePrefix, u"Damaged customer data file left as it is: "_s + name);
        Notice notice;
        notice.kind = Notice::DamagedFile;
        notice.files = QStringList{name};
        Notify(notice);
        RemoveAllDepts();
        m_modified = false;
        return -1;
    }
    if (path == working)
        m_known.Remember(working, bytes);
    bytes.clear();

    RemoveAllDepts();
    CustID = ChildNumber(root, u"CustID"_s);
    CustName = Text(root, u"CustName"_s);
    OccYN = Text(root, u"OccYN"_s);
    NegStockYN = Text(root, u"NegStockYN"_s);
    DayDesc = Text(root, u"DayDesc"_s);
    CountDate = Text(root, u"CountDate"_s);
    RouteDesc = Text(root, u"RouteDesc"_s);
    ReplType = ChildInt(root, u"ReplType"_s);
    RouteID = ChildNumber(root, u"RouteID"_s);
    DayID = ChildNumber(root, u"DayID"_s);

    for (const XmlNode deptNode : Children(Child(root, u"Depts"_s))) {
        auto dept = std::make_unique<CDept>();
        dept->DeptID = ChildNumber(deptNode, u"DeptID"_s);
        dept->DeptNr = ChildInt(deptNode, u"DeptNr"_s);
        dept->DeptName = Text(deptNode, u"DeptName"_s);
        dept->Occ = ChildInt(deptNode, u"Occ"_s);
        for (const XmlNode cpNode : Children(Child(deptNode, u"CPs"_s))) {
            auto cp = std::make_unique<CCP>();
            cp->CPID = ChildNumber(cpNode, u"CPID"_s);
            cp->CPNr = ChildNumber(cpNode, u"CPNr"_s);
            cp->CPName = Text(cpNode, u"CPName"_s);
            cp->Status = Text(cpNode, u"Status"_s);
            cp->SetChanged(false);
            dept->AddCP(std::move(cp));
        }
        AddDept(std::move(dept));
    }
    return 0;
}

bool CCustomerData::SaveCustomerData() {
    if (!m_modified)
        return true;
    const QString name = CustomerDataFileName();
    if (name.isEmpty())
        return true;
    const QString folder = WorkingFolder(m_storagePrefix);
    QStringList failed;
    bool touched = false;
    auto note = [&](KnownFiles::Outcome outcome, const QString& file) {
        if (outcome == KnownFiles::Outcome::Written)
            touched = true;
        else if (outcome == KnownFiles::Outcome::Failed || outcome == KnownFiles::Outcome::Refused)
            failed.append(file);
    };
    // The counts first, then the file that sums them up.
    for (const auto& dept : m_depts) {
        for (const auto& cp : dept->CPs())
            note(SyncProductsFile(*dept, *cp), ProductsFileName(dept->DeptID, cp->CPID));
    }
    for (const auto& dept : m_depts) {
        for (const auto& cp : dept->CPs()) cp->Status = CCP::StatusText(cp->GetStatusCode(false));
    }
    note(m_known.PutText(folder + name, BuildCustomerDataText(*this)), name);
    // One sync makes every rename and deletion of this save durable.
    if (touched)
        Platform::Fs().syncFolder(folder);

    m_modified = !failed.isEmpty();
    if (m_modified) {
        m_saveFailing = true;
        WriteFailureLog(m_storagePrefix,
                        u"Save failed, counts kept in memory: "_s + NameList(failed));
        Notice notice;
        notice.kind = Notice::SaveFailed;
        notice.files = failed;
        Notify(notice);
        return false;
    }
    if (m_saveFailing) {
        m_saveFailing = false;
        WriteFailureLog(m_storagePrefix, u"Pending counts saved: "_s + name);
        Notice notice;
        notice.kind = Notice::SaveRecovered;
        notice.files = QStringList{name};
        Notify(notice);
    }
    return true;
}

KnownFiles::Outcome CCustomerData::SyncProductsFile(const CDept& dept, const CCP& cp) {
    using Outcome = KnownFiles::Outcome;
    const QString name = ProductsFileName(dept.DeptID, cp.CPID);
    if (name.isEmpty())
        return Outcome::Unchanged;
    const QString path = WorkingFolder(m_storagePrefix) + name;
    if (cp.GetProductCount() > 0) {
        if (cp.AnyQuantityEntered())
            return m_known.PutText(path, BuildProductsText(cp));
        // Nothing counted: the file goes, unless it is a damaged one, which
        // may hold counts that can still be recovered by hand.
        return m_known.IsDamaged(path) ? Outcome::Unchanged : m_known.Remove(path);
    }
    // Products not in memory: the file is brought to what loading and
    // saving it would make of it. A missing file stays missing (the backup
    // copy holds no counts), a file as this program left it stays.
    DeviceFs& fs = Platform::Fs();
    if (!fs.stamp(path).exists || m_known.IsCurrent(path))
        return Outcome::Unchanged;
    QByteArray bytes;
    if (!fs.readAll(path, &bytes))
        return Outcome::Unchanged;  // unreadable now: left for a later look
    const XmlNode root = ParseDeviceXml(bytes);
    if (root.IsEmpty()) {
        m_known.MarkDamaged(path);
        WriteFailureLog(m_storagePrefix, u"Damaged product file left as it is: "_s + name);
        return Outcome::Unchanged;
    }
    m_known.Remember(path, bytes);
    CCP probe;
    FillProducts(root, false, probe);
    if (!probe.AnyQuantityEntered())
        return m_known.Remove(path);
    return m_known.PutText(path, BuildProductsText(probe));
}

int CCustomerData::LoadProducts(double deptId, double cpId) {
    if (!KeysSet())
        return -1;
    CDept* dept = FindDept(deptId);
    CCP* cp = dept ? dept->FindCP(cpId) : nullptr;
    if (!cp)
        return -1;
    return LoadProductsOf(*dept, *cp);
}

int CCustomerData::LoadProductsOf(const CDept& dept, CCP& cp) {
    // Products in memory are the current ones. Any product counts here, not
    // only one with details: products without d, s, f and o would otherwise
    // be appended again on every load.
    if (cp.GetProductCount() > 0)
        return 0;
    const QString name = ProductsFileName(dept.DeptID, cp.CPID);
    if (name.isEmpty()) {
        if (KeysSet())
            WriteLog(m_storagePrefix, u"Route code refused as part of a file name: "_s + RouteCode,
                     true, 0);
        return -1;
    }
    DeviceFs& fs = Platform::Fs();
    const QString folder = WorkingFolder(m_storagePrefix);
    const QString working = folder + name;
    const QString backup = BackupFolder(m_storagePrefix) + name;

    bool fromBackup = !fs.exists(working);
    QByteArray bytes;
    XmlNode root;
    if (!fromBackup) {
        if (!fs.readAll(working, &bytes))
            return -1;
        root = ParseDeviceXml(bytes);
        if (root.IsEmpty()) {
            // A counted file that lost bytes: reading it as no products and
            // saving would put an empty list over the counts. It is set aside
            // (or, where that fails, never written over) and the CP starts
            // again from the laundry's copy.
            Notice notice;
            notice.kind = Notice::DamagedFile;
            notice.files = QStringList{name};
            notice.productsFile = true;
            notice.cpName = cp.CPName;
            notice.keptAs = SetAside(folder, name);
            if (notice.keptAs.isEmpty())
                m_known.MarkDamaged(working);
            notice.fromBackup = fs.exists(backup);
            WriteFailureLog(m_storagePrefix,
                            u"Damaged product file "_s + name +
                                (notice.keptAs.isEmpty() ? u" left as it is"_s
                                                         : u" kept as "_s + notice.keptAs));
            Notify(notice);
            if (!notice.fromBackup)
                return -1;
            fromBackup = true;
        } else {
            m_known.Remember(working, bytes);
        }
    }
    if (fromBackup) {
        if (!fs.readAll(backup, &bytes))
            return -1;
        root = ParseDeviceXml(bytes);
        if (root.IsEmpty()) {
            WriteFailureLog(m_storagePrefix, u"Damaged backup product file: "_s + name);
            return -1;
        }
    }
    bytes.clear();

    if (FillProducts(root, fromBackup, cp))
        m_modified = true;
    // The working file follows what was loaded; a refused write leaves the
    // change pending for the next save.
    const KnownFiles::Outcome outcome = m_known.PutText(working, BuildProductsText(cp));
    if (outcome == KnownFiles::Outcome::Failed || outcome == KnownFiles::Outcome::Refused)
        m_modified = true;
    return 0;
}

int CCustomerData::ReadProducts(const CDept& dept, const CCP& cp, CCP* into) const {
    const QString name = ProductsFileName(dept.DeptID, cp.CPID);
    if (name.isEmpty() || !into)
        return -1;
    DeviceFs& fs = Platform::Fs();
    const QString working = WorkingFolder(m_storagePrefix) + name;
    const bool fromBackup = !fs.exists(working);
    QByteArray bytes;
    if (!fs.readAll(fromBackup ? BackupFolder(m_storagePrefix) + name : working, &bytes))
        return -1;
    // A damaged working file is not passed over for the backup copy: that
    // would show a counted CP as uncounted.
    const XmlNode root = ParseDeviceXml(bytes);
    if (root.IsEmpty())
        return -1;
    FillProducts(root, fromBackup, *into);
    return 0;
}

bool CCustomerData::SaveProducts(double deptId, double cpId) {
    const QString name = ProductsFileName(deptId, cpId);
    if (name.isEmpty())
        return false;
    const CDept* dept = FindDept(deptId);
    const CCP* cp = dept ? dept->FindCP(cpId) : nullptr;
    // An empty working file would hide the server's copy of that CP for good.
    if (!cp)
        return false;
    const KnownFiles::Outcome outcome =
        m_known.PutText(WorkingFolder(m_storagePrefix) + name, BuildProductsText(*cp));
    if (outcome == KnownFiles::Outcome::Failed || outcome == KnownFiles::Outcome::Refused) {
        m_modified = true;
        return false;
    }
    return true;
}

void CCustomerData::DeleteProductsFile(double deptId, double cpId) {
    const QString name = ProductsFileName(deptId, cpId);
    if (name.isEmpty())
        return;
    const QString path = WorkingFolder(m_storagePrefix) + name;
    if (m_known.IsDamaged(path))
        return;
    if (m_known.Remove(path) == KnownFiles::Outcome::Failed)
        m_modified = true;  // the next save deletes it again
}

CDept* CCustomerData::FindDept(double deptId) const {
    for (const auto& d : m_depts) {
        if (d->DeptID == deptId)
            return d.get();
    }
    return nullptr;
}

CDept* CCustomerData::FindDeptByNr(double deptNr) const {
    for (const auto& d : m_depts) {
        if (d->DeptNr == deptNr)
            return d.get();
    }
    return nullptr;
}

bool CCustomerData::AnyCPStarted(bool treatMovedAsEntered) const {
    for (const auto& d : m_depts) {
        if (d->AnyCPStarted(treatMovedAsEntered))
            return true;
    }
    return false;
}

bool CCustomerData::AllCPsDone() const {
    for (const auto& dept : m_depts) {
        for (const auto& cp : dept->CPs()) {
            if (cp->GetStatusCode() != CCP::StatusDone)
                return false;
        }
    }
    return true;
}

void CCustomerData::CompleteQuantities() {
    for (const auto& dept : m_depts) {
        if (!dept->AnyCPStarted(false))
            continue;
        for (const auto& cp : dept->CPs()) {
            if (!cp->IsStarted(false))
                continue;
            // A CP counted earlier may have no products in memory now (the
            // all-done check reloads the customer data): its file has them.
            LoadProductsOf(*dept, *cp);
            for (const auto& p : cp->Products()) {
                if (p->q.isEmpty())
                    p->q = FormatNumber(p->dq, 0);
                if (p->o == QLatin1String("Y"))
                    p->x = u"Y"_s;
            }
        }
    }
}

QString BuildCustomerDataText(const CCustomerData& data) {
    QString t;
    t += u"<Cust>\r\n\t<CustNr>"_s + FormatNumber(data.CustNr, 0) + u"</CustNr>\r\n\t<CustName>"_s +
         EscapeXml(data.CustName) + u"</CustName>\r\n\t<CustID>"_s + FormatNumber(data.CustID, 0) +
         u"</CustID>\r\n\t<OccYN>"_s + EscapeXml(data.OccYN) + u"</OccYN>\r\n\t<NegStockYN>"_s +
         EscapeXml(data.NegStockYN) + u"</NegStockYN>\r\n\t<DayID>"_s +
         FormatNumber(data.DayID, 0) + u"</DayID>\r\n\t<DayNr>"_s + QString::number(data.DayNr) +
         u"</DayNr>\r\n\t<DayDesc>"_s + EscapeXml(data.DayDesc) + u"</DayDesc>\r\n\t<CountDate>"_s +
         EscapeXml(data.CountDate) + u"</CountDate>\r\n\t<RouteID>"_s +
         FormatNumber(data.RouteID, 0) + u"</RouteID>\r\n\t<RouteCode>"_s +
         EscapeXml(data.RouteCode) + u"</RouteCode>\r\n\t<RouteDesc>"_s +
         EscapeXml(data.RouteDesc) + u"</RouteDesc>\r\n\t<ReplType>"_s +
         QString::number(data.ReplType) + u"</ReplType>\r\n\t<Depts>"_s;
    for (const auto& dept : data.Depts()) {
        t += u"\r\n\t\t<Dept>\r\n\t\t\t<DeptID>"_s + FormatNumber(dept->DeptID, 0) +
             u"</DeptID>\r\n\t\t\t<DeptNr>"_s + FormatNumber(dept->DeptNr, 0) +
             u"</DeptNr>\r\n\t\t\t<DeptName>"_s + EscapeXml(dept->DeptName) +
             u"</DeptName>\r\n\t\t\t<Occ>"_s + QString::number(dept->Occ) +
             u"</Occ>\r\n\t\t\t<CPs>"_s;
        for (const auto& cp : dept->CPs()) {
            t += u"\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>"_s + FormatNumber(cp->CPID, 0) +
                 u"</CPID>\r\n\t\t\t\t\t<CPNr>"_s + FormatNumber(cp->CPNr, 0) +
                 u"</CPNr>\r\n\t\t\t\t\t<CPName>"_s + EscapeXml(cp->CPName) +
                 u"</CPName>\r\n\t\t\t\t\t<Status>"_s + EscapeXml(cp->Status) +
                 u"</Status>\r\n\t\t\t\t</CP>"_s;
        }
        t += u"\r\n\t\t\t</CPs>\r\n\t\t</Dept>"_s;
    }
    t += u"\r\n\t</Depts>\r\n</Cust>"_s;
    return t;
}

QString BuildProductsText(const CCP& cp) {
    QString t = u"<Prds>"_s;
    for (const auto& p : cp.Products()) {
        t += u"\r\n\t<Prd>\r\n\t\t<i>"_s + FormatNumber(p->i, 0) + u"</i>\r\n\t\t<c>"_s +
             EscapeXml(p->c) + u"</c>\r\n\t\t<d>"_s + EscapeXml(p->d) + u"</d>\r\n\t\t<s>"_s +
             EscapeXml(p->s) + u"</s>\r\n\t\t<f>"_s + EscapeXml(p->f) + u"</f>\r\n\t\t<o>"_s +
             EscapeXml(p->o) + u"</o>\r\n\t\t<n>"_s + FormatNumber(p->n, 0) + u"</n>\r\n\t\t<q>"_s +
             EscapeXml(p->q) + u"</q>\r\n\t\t<x>"_s + EscapeXml(p->x) + u"</x>\r\n\t\t<dq>"_s +
             FormatNumber(p->dq, 0) + u"</dq>\r\n\t\t<aq>"_s + FormatNumber(p->aq, 0) +
             u"</aq>\r\n\t\t<cs>"_s + QString::number(p->cs) + u"</cs>\r\n\t</Prd>"_s;
    }
    t += u"\r\n</Prds>"_s;
    return t;
}
