#pragma once

#include "Db.h"

#include <cstdint>
#include <string>

namespace laundry {

// The application name a PDA must be set up for to be served.
inline constexpr const char* kAppName = "Mervo";

// Creates every table that is missing and switches the file to WAL, so the
// page and the report read while a handheld's upload is being stored.
void CreateSchema(Db& db);

// Counter of master-data changes; seeding bumps it.
std::int64_t DataRevision(Db& db);
void BumpDataRevision(Db& db);

}  // namespace laundry
