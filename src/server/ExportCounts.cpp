#include "app/AppIds.h"
#include "config/CLanguageTable.h"
#include "config/Properties.h"
#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "server/CWebServiceClient.h"
#include "server/ServerExchange.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// After an accepted export: a route kept only for these counts leaves the
// catalog (with a day and a customer left empty), any other is marked with
// the export date. The catalog is written again, or deleted once empty.
void MarkRouteExported(CCatalog& catalog, double custNr, int dayNr, const QString& routeCode) {
    if (CCustomer* cust = catalog.FindCustomerByNr(custNr)) {
        if (CDay* day = cust->FindDayByNr(dayNr)) {
            if (CRoute* route = day->FindRouteByCode(routeCode)) {
                if (route->DelFlag == u"Y") {
                    day->RemoveRouteByCode(routeCode);
                    if (day->GetRouteCount() == 0)
                        cust->RemoveDayByNr(dayNr);
                    if (cust->GetDayCount() == 0)
                        catalog.RemoveCustomer(custNr);
                } else {
                    route->ExpDate = Platform::Now().now().date().toString(u"yyyyMMdd"_s) + u' ';
                }
            }
        }
    }
    if (catalog.GetCount() == 0) {
        Platform::Fs().remove(catalog.WorkingPath());
        return;
    }
    catalog.SaveCatalog(catalog.WorkingPath());
    catalog.LoadCatalog();
}

// The customer data file and its CP product files ("<name>_<DeptID>_<CPID>.xml").
// A plain "<name>_*" would also take the files of another route whose code
// begins with this one and an underscore ("R7" and "R7_2").
void DeleteRouteFiles(const QString& folder, const QString& name) {
    DeviceFs& fs = Platform::Fs();
    const QString base = name.chopped(4) + u'_';
    static const QRegularExpression productPart(u"^-?\\d+_-?\\d+\\.xml$"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& file : fs.find(folder + base + u"*.xml"_s)) {
        if (productPart.match(file.mid(base.size())).hasMatch())
            fs.remove(folder + file);
    }
    fs.remove(folder + name);
}

}  // namespace

bool ExportCounts(const ExchangeState& state) {
    const CProperties& props = *state.props;
    const CLanguageTable& language = *state.language;
    CCustomerData& data = *state.custData;
    const QString prefix = StoragePrefix(props.Storagelocation);

    const QString name = CustomerDataFileName(state.dayNr, state.custNr, state.routeCode);
    if (name.isEmpty() || !Platform::Fs().exists(WorkingFolder(prefix) + name))
        return false;

    // "A" asks now; a route of type 2 leaves the confirmation to the server.
    QString confirm = props.ConfirmOrders;
    if (confirm == u"A" && data.ReplType != 2) {
        const int answer =
            Platform::Ui().okCancel(ServerText(language, 124), ServerText(language, 120),
                                    ServerText(language, 121), ServerText(language, 122));
        confirm = answer == 1 ? u"Y"_s : u"N"_s;
    }

    WaitCursor wait(Platform::Ui());
    CWebServiceClient client(language);
    if (state.configureTransport)
        state.configureTransport(client.Transport());
    client.SetUploadKeys(data.CustID, data.RouteID, data.DayNr);
    const bool done = client.ExecuteOperation(props.Storagelocation, props.HostIP, props.PortNumber,
                                              u"mervoTransferCounts5"_s, u"urn:Orvik"_s, u"ns0"_s,
                                              props.PlantCode, props.PDA, AppVersion(), confirm,
                                              false, &data, false, props.WarPath);
    if (!done)
        return false;

    DeleteRouteFiles(WorkingFolder(prefix), name);
    // The files are gone: nothing of this selection may be saved again.
    data.RouteCode.clear();
    if (state.catalog)
        MarkRouteExported(*state.catalog, state.custNr, state.dayNr, state.routeCode);
    return true;
}
