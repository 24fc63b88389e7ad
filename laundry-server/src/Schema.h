#pragma once

#include "Db.h"

#include <cstdint>
#include <string>

namespace laundry {

// The application name a PDA must be set up for to be served.
inline constexpr const char* kAppName = "Mervo";

// Brings the schema to the current version by applying the numbered
// migrations the database does not hold yet, in one transaction, and
// switches the file to WAL, so the page and the report read while a
// handheld's upload is being stored. Throws DbError for a database made by
// a newer program.
void CreateSchema(Db& db);
// The number of migrations this program knows.
int SchemaVersion();

// Deletes plants, PDAs, customers and everything under them, and products;
// what devices uploaded stays.
void ClearMasterData(Db& db);

// Counter of master-data changes; seeding bumps it.
std::int64_t DataRevision(Db& db);
void BumpDataRevision(Db& db);

}  // namespace laundry
