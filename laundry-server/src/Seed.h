#pragma once

#include "Db.h"

#include <string>

namespace laundry {

// What a device needs to be pointed at a seeded laundry.
struct SeedResult {
    std::string plantCode;
    std::string pdaCode;
};

// Both replace the master data (plants, PDAs, customers and everything under
// them) in one transaction and keep what devices have uploaded. They throw
// DbError when the database cannot be written.

// A small laundry to try the app with: a hospital that records occupancy, a
// care home and a hotel that allow negative stock, order and count items,
// routes of both replenishment types, one retired route.
SeedResult SeedDemo(Db& db);

// customers customers, each with one route on three weekdays, four
// departments of three consumption points of twelve products: about 150 kB of
// download per customer, for benchmarks.
SeedResult SeedSynthetic(Db& db, int customers);

}  // namespace laundry
