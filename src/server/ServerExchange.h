#pragma once

#include <QString>

#include <functional>

class CCatalog;
class CHttpTransport;
class CCustomerData;
class CLanguageTable;
struct CProperties;

// What an import or an export needs of the program's working state. The app
// fills it from its document, mervoctl from the device's own files.
struct ExchangeState {
    const CProperties* props = nullptr;
    const CLanguageTable* language = nullptr;
    // The selected customer data (export: the one exported; import: its
    // RouteCode is emptied when the import deleted the working files). May be
    // null for an import.
    CCustomerData* custData = nullptr;
    // The working catalog (export only): the exported route is marked or removed.
    CCatalog* catalog = nullptr;
    // Set by a successful import so the next selection reads its files again.
    bool* reloadRequest = nullptr;
    // The selection of an export.
    double custNr = 0;
    int dayNr = 0;
    QString routeCode;
    // Called with the exchange's transport before it starts (time-outs,
    // progress); may be empty.
    std::function<void(CHttpTransport&)> configureTransport;
};

// The language text of a key, the built-in English text as fallback.
QString ServerText(const CLanguageTable& language, int key);

// The answers of the import's unexported-counts question.
enum class ImportOutcome {
    Declined,  // the user stopped before the server was contacted
    Failed,    // the exchange failed; the user has been told why
    Imported,  // new master data is on the device
};

// Imports the master data from the server. automatic: right after an export,
// without the "please connect device" reminder. The unexported-counts
// question is asked through the platform's prompts. On success the caller
// reloads the plant details (the start screen's LoadPlantDetails).
ImportOutcome ImportFromServer(const ExchangeState& state, bool automatic);

// Exports the counts of the selected customer, day and route. True when the
// server took them (status 6 included): the route's working files are then
// gone, the catalog marks the route exported (or drops it when it was kept
// only for these counts) and the customer data names no route any more.
// False, with every file as it was, otherwise; silently when the selection
// has no customer data file.
bool ExportCounts(const ExchangeState& state);
