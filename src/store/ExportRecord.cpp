#include "store/ExportRecord.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/DataFiles.h"
#include "store/TextUtil.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QLatin1StringView kRecordHead("Mervo exported route 1");

// Not an ".xml" name: no data-file pattern of the working folder takes it.
QString RecordPath(const QString& storageLocation) {
    return WorkingFolder(StoragePrefix(storageLocation)) + u"Export.pending"_s;
}

// The customer data file and its CP product files ("<name>_<DeptID>_<CPID>.xml").
// A plain "<name>_*" would also take the files of another route whose code
// begins with this one and an underscore ("R7" and "R7_2"). The product files
// go first: a customer data file without them is a route nobody counted.
bool DeleteRouteFiles(const QString& folder, const QString& name) {
    DeviceFs& fs = Platform::Fs();
    const QString base = name.chopped(4) + u'_';
    static const QRegularExpression productPart(u"^-?\\d+_-?\\d+\\.xml$"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    bool ok = true;
    for (const QString& file : fs.find(folder + base + u"*.xml"_s)) {
        if (productPart.match(file.mid(base.size())).hasMatch())
            ok = fs.remove(folder + file) && ok;
    }
    if (ok && fs.exists(folder + name))
        ok = fs.remove(folder + name);
    return ok;
}

// A route kept only for these counts leaves the catalog (with a day and a
// customer left empty), any other is marked with the export date. The
// catalog is written again, or deleted once empty.
bool MarkRouteExported(CCatalog& catalog, const ExportedRoute& exported) {
    if (CCustomer* cust = catalog.FindCustomerByNr(exported.custNr)) {
        if (CDay* day = cust->FindDayByNr(exported.dayNr)) {
            if (CRoute* route = day->FindRouteByCode(exported.routeCode)) {
                if (route->DelFlag == u"Y") {
                    day->RemoveRouteByCode(exported.routeCode);
                    if (day->GetRouteCount() == 0)
                        cust->RemoveDayByNr(exported.dayNr);
                    if (cust->GetDayCount() == 0)
                        catalog.RemoveCustomer(exported.custNr);
                } else {
                    route->ExpDate = exported.date + u' ';
                }
            }
        }
    }
    DeviceFs& fs = Platform::Fs();
    if (catalog.GetCount() == 0)
        return !fs.exists(catalog.WorkingPath()) || fs.remove(catalog.WorkingPath());
    if (!catalog.SaveCatalog(catalog.WorkingPath()))
        return false;
    catalog.LoadCatalog();
    return true;
}

}  // namespace

bool RecordExport(const QString& storageLocation, const ExportedRoute& route) {
    const QString text = QStringList{kRecordHead, FormatNumber(route.custNr, 0),
                                     QString::number(route.dayNr), route.date, route.routeCode}
                             .join(u'\n') +
                         u'\n';
    if (Platform::Fs().writeAtomically(RecordPath(storageLocation), text.toUtf8()))
        return true;
    WriteFailureLog(StoragePrefix(storageLocation),
                    u"Export: the clean-up record cannot be written: "_s +
                        RecordPath(storageLocation));
    return false;
}

bool FinishExport(const QString& storageLocation, CCatalog& catalog) {
    DeviceFs& fs = Platform::Fs();
    const QString prefix = StoragePrefix(storageLocation);
    const QString path = RecordPath(storageLocation);
    QByteArray bytes;
    if (!fs.readAll(path, &bytes))
        return true;  // nothing pending
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    ExportedRoute route;
    if (lines.size() >= 5 && lines[0] == kRecordHead) {
        route.custNr = ParseNumber(lines[1]);
        route.dayNr = lines[2].toInt();
        route.date = lines[3];
        route.routeCode = lines[4];
    }
    const QString name = CustomerDataFileName(route.dayNr, route.custNr, route.routeCode);
    if (name.isEmpty()) {
        WriteFailureLog(prefix, u"Export: unreadable clean-up record, left as it is: "_s + path);
        return false;
    }
    if (!MarkRouteExported(catalog, route)) {
        WriteFailureLog(prefix, u"Export: the catalog could not record the export of "_s + name);
        return false;
    }
    if (!DeleteRouteFiles(WorkingFolder(prefix), name)) {
        WriteFailureLog(prefix, u"Export: the exported files could not all be deleted: "_s + name);
        return false;
    }
    if (!fs.remove(path)) {
        WriteFailureLog(prefix, u"Export: could not remove "_s + path);
        return false;
    }
    fs.syncFolder(WorkingFolder(prefix));
    return true;
}

bool RecoverPendingExport(const QString& storageLocation) {
    if (!Platform::Fs().exists(RecordPath(storageLocation)))
        return true;
    WriteFailureLog(StoragePrefix(storageLocation),
                    u"An export's clean-up was cut short; finishing it"_s);
    CCatalog catalog;
    catalog.SetStoragePrefix(storageLocation);
    catalog.LoadCatalog();
    return FinishExport(storageLocation, catalog);
}
