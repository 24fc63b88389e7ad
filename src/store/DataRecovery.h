#pragma once

#include "store/IncomingDataSet.h"

#include <QString>

// What the start put right before anything read the data.
struct DataRecovery {
    int temporaries = 0;  // temporary files of writes cut short, removed
    IncomingRecovery import = IncomingRecovery::None;
    bool exportFinished = true;  // false: an export's clean-up is still pending

    // True unless something could not be put right (the user is told).
    bool Ok() const { return import != IncomingRecovery::Failed && exportFinished; }
};

// Run first by every start of the app and every mervoctl command: removes
// the program's temporary files wherever it writes them, finishes or throws
// away an import that was cut short, and finishes an export's clean-up.
// Every step is logged.
DataRecovery RecoverData(const QString& storageLocation);
