#pragma once

#include "Db.h"
#include "SoapRequest.h"

#include <cstdint>

namespace laundry {

struct UploadOutcome {
    int status = 0;             // the code the device is answered with
    std::int64_t uploadId = 0;  // 0 when nothing was stored
    std::int64_t repeatOf = 0;  // the first upload of the same count, for a repeat
    std::int64_t lines = 0;     // product lines stored
    std::string problem;        // for status 5: what was wrong, for the log
};

// Stores an upload in one transaction: all its lines or none. Status 1-3 for
// the plant and PDA, 5 for an upload the device could not have sent (see
// SoapCall::dataError) or whose route, departments, consumption points or
// products are not where it places them, 4 when it holds no product line,
// 6 when the same customer, route and count date came in before (the repeat
// is stored as well, marked with the first one: the device deletes its counts
// on this answer), 0 otherwise. Throws DbError when the database fails.
UploadOutcome StoreUpload(Db& db, const SoapCall& call, const std::string& receivedAt);
// The same inside a write transaction the caller holds (and commits, or rolls
// back when this throws); nothing is written unless the status is 0 or 6.
UploadOutcome StoreUploadInTransaction(Db& db, const SoapCall& call,
                                       const std::string& receivedAt);

}  // namespace laundry
