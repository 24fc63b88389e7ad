/*
 * Runs one import of products from the laundry server. Unless the import is automatic, the user is
 * asked first. An exchange cut short earlier is recovered, and if the working folder still holds
 * unexported counts, the user decides whether the import deletes them. The download operation then
 * runs through a CWebServiceClient. Its result becomes Declined, Failed or Imported, and a
 * successful run can raise the caller's reload flag and clear the route code of the current
 * selection.
 */
#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "server/CWebServiceClient.h"
#include "server/ServerExchange.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"
#include "store/DataRecovery.h"

using namespace Qt::StringLiterals;

ImportOutcome ImportFromServer(const ExchangeState& state, bool automatic) {
    const CProperties& props = *state.props;
    const CLanguageTable& language = *state.language;
    const QString prefix = StoragePrefix(props.Storagelocation);
    Prompts& ui = Platform::Ui();
    const QString title = ServerText(language, 73);

    if (!automatic) {
        const int go = ui.okCancel(title, ServerText(language, 74), ServerText(language, 12),
                                   ServerText(language, 13));
        // Only answer 1 (OK) goes on; any other answer declines before anything is recovered or
        // downloaded.
        if (go != 1)
            return ImportOutcome::Declined;
    }

    // An exchange cut short earlier is put right before the working folder is looked at.
    RecoverData(props.Storagelocation);

    // Product files in the working folder are counts that have not gone to
    // the server yet.
    bool deleteExisting = false;
    if (HasFiveFieldXmlFiles(WorkingFolder(prefix))) {
        WriteLog(prefix, u"Not all counts are exported. Do you want to delete them ?"_s, true, 0);
        const int answer = ui.yesNoCancel(
            ServerText(language, 89) + u'\n' + ServerText(language, 90), title,
            ServerText(language, 66), ServerText(language, 67), ServerText(language, 13));
        // Yes leads to a second confirmation, and only OK there sets deleteExisting. Cancelling
        // that second question still imports, but keeps the counts. No also imports and keeps
        // them.
        if (answer == 1) {
            WriteLog(prefix, u"Button OK pressed"_s, true, 0);
            deleteExisting = ui.okCancel(title, ServerText(language, 91), ServerText(language, 66),
                                         ServerText(language, 67)) == 1;
        } else if (answer == 0) {
            WriteLog(prefix, u"Button NO pressed"_s, true, 0);
        } else {
            WriteLog(prefix, u"Button CANCEL pressed"_s, true, 0);
            return ImportOutcome::Declined;
        }
    }

    WaitCursor wait(ui);
    CWebServiceClient client(language);
    if (state.configureTransport)
        state.configureTransport(client.Transport());
    OperationRequest request = OperationRequest::To(props, DownloadAction());
    request.isImport = true;
    request.deleteExisting = deleteExisting;
    const bool done = client.ExecuteOperation(request);
    if (!done)
        return ImportOutcome::Failed;
    // The flag is only ever set here, never cleared, and only when the caller passed a place for
    // it.
    if (client.ReloadRequested() && state.reloadRequest)
        *state.reloadRequest = true;
    // RouteCode is cleared only when the import succeeded and the user chose to delete; a failed
    // import returns before this and leaves the selection as it was.
    if (deleteExisting && state.custData)
        state.custData->RouteCode.clear();
    return ImportOutcome::Imported;
}
