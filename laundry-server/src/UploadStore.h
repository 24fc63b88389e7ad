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
};

// Stores an upload in one transaction: all its lines or none. Status 1-3 for
// the plant and PDA, 5 for an upload whose numbers cannot be read or whose
// customer or route the plant does not know, 4 when it holds no product line,
// 6 when the same customer, route and count date came in before (the repeat
// is stored as well, marked with the first one: the device deletes its counts
// on this answer), 0 otherwise. Throws DbError when the database fails.
UploadOutcome StoreUpload(Db& db, const SoapCall& call, const std::string& receivedAt);

}  // namespace laundry
