#pragma once

#include <QString>

class CCatalog;

// The local clean-up after the server took a route's counts. It is recorded
// before anything changes, then carried out (the catalog marks the route
// exported or drops a route kept only for these counts, then the route's
// files go), then the record goes. An export cut short at any step is
// finished from the record by the next start or export, with the export's
// own date.
struct ExportedRoute {
    double custNr = 0;
    int dayNr = 0;
    QString routeCode;
    QString date;  // yyyyMMdd of the export
};

// Writes the record; false, logged, when it could not be written.
bool RecordExport(const QString& storageLocation, const ExportedRoute& route);
// Carries out the recorded clean-up on catalog (the working catalog, loaded)
// and the working folder. False, logged, when a step failed: the record stays.
bool FinishExport(const QString& storageLocation, CCatalog& catalog);
// At start: finishes a recorded clean-up on the working catalog from disk.
// False when one was pending and could not be finished.
bool RecoverPendingExport(const QString& storageLocation);
