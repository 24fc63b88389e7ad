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
#include "store/ExportRecord.h"

using namespace Qt::StringLiterals;

namespace {

// String_4 of the upload: "A" only when the question was skipped, empty
// when the settings name no choice.
QString ConfirmationCode(OrderConfirmation confirmation) {
    // In the order of the enumeration: Unset, Ask, Now, Later.
    static const char16_t* const kCodes[] = {u"", u"A", u"Y", u"N"};
    return QString::fromUtf16(kCodes[static_cast<int>(confirmation)]);
}

}  // namespace

bool ExportCounts(const ExchangeState& state) {
    const CProperties& props = *state.props;
    const CLanguageTable& language = *state.language;
    CCustomerData& data = *state.custData;
    const QString prefix = StoragePrefix(props.Storagelocation);

    // A clean-up cut short earlier is finished first: its files may be these.
    RecoverPendingExport(props.Storagelocation);

    const QString name = CustomerDataFileName(state.dayNr, state.custNr, state.routeCode);
    if (name.isEmpty() || !Platform::Fs().exists(WorkingFolder(prefix) + name))
        return false;

    // Ask asks now; a route of type 2 leaves the confirmation to the server.
    OrderConfirmation confirm = props.ConfirmOrders;
    if (confirm == OrderConfirmation::Ask && data.ReplType != 2) {
        const int answer =
            Platform::Ui().okCancel(ServerText(language, 124), ServerText(language, 120),
                                    ServerText(language, 121), ServerText(language, 122));
        confirm = answer == 1 ? OrderConfirmation::Now : OrderConfirmation::Later;
    }

    WaitCursor wait(Platform::Ui());
    CWebServiceClient client(language);
    if (state.configureTransport)
        state.configureTransport(client.Transport());
    client.SetUploadKeys(data.CustID, data.RouteID, data.DayNr);
    OperationRequest request = OperationRequest::To(props, UploadAction());
    request.confirmation = ConfirmationCode(confirm);
    request.customerData = &data;
    if (!client.ExecuteOperation(request))
        return false;

    // The server has the counts: nothing of this selection may be saved again.
    data.RouteCode.clear();
    // The clean-up is recorded first, so that a kill at any step of it
    // leaves it to be finished by the next start instead of a route whose
    // counts look unsent.
    const ExportedRoute exported{state.custNr, state.dayNr, state.routeCode,
                                 Platform::Now().now().date().toString(u"yyyyMMdd"_s)};
    CCatalog own;
    CCatalog* catalog = state.catalog;
    if (!catalog) {
        own.SetStoragePrefix(props.Storagelocation);
        own.LoadCatalog();
        catalog = &own;
    }
    if (!RecordExport(props.Storagelocation, exported) ||
        !FinishExport(props.Storagelocation, *catalog)) {
        // The counts are at the laundry; only the device's clean-up is behind.
        Platform::Ui().messageBox(
            ServerText(language, 88),
            language.GetText(u"The counts reached the laundry, but the device could not finish "_s
                             u"removing them. If they are still shown, export them again: the "_s
                             u"laundry does not count them twice."_s,
                             u"1090"_s),
            Prompts::Icon::Exclamation);
    }
    return true;
}
