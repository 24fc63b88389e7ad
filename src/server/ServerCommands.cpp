/*
 * Connects the main frame's import and export commands to the server exchange. StateOf gathers
 * pointers into the document and the current customer, day and route selection into an
 * ExchangeState, and ImportFromServer or ExportCounts is then called with it.
 */
#include "server/ServerCommands.h"

#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/CMervoFormView.h"
#include "server/ServerExchange.h"
#include "store/CCatalog.h"

namespace {

ExchangeState StateOf(CMervoDoc& doc) {
    ExchangeState state;
    state.props = &doc.Props;
    state.language = &doc.LangTable;
    state.custData = &doc.CustData();
    state.catalog = &doc.Catalog();
    state.reloadRequest = &doc.ReloadRequest;
    state.custNr = doc.CustNr;
    state.dayNr = doc.DayNr;
    state.routeCode = doc.RouteCode;
    return state;
}

}  // namespace

void RunImport(CMainFrame& frame, bool automatic) {
    CMervoDoc& doc = *frame.GetDocument();
    // Declined and Failed end here with nothing reloaded on the document.
    if (ImportFromServer(StateOf(doc), automatic) != ImportOutcome::Imported)
        return;
    // New plant details and a new catalog: the next Start checks them.
    if (auto* start = qobject_cast<CMervoFormView*>(frame.ActiveView()))
        start->LoadPlantDetails();
    else
        doc.ReplType = 999;
}

bool RunExport(CMainFrame& frame) {
    CMervoDoc& doc = *frame.GetDocument();
    // The catalog's storage prefix is set from the current storage location before ExportCounts
    // marks or drops the route in it.
    doc.Catalog().SetStoragePrefix(doc.Props.Storagelocation);
    return ExportCounts(StateOf(doc));
}
