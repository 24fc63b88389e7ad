#pragma once

#include "Db.h"
#include "Received.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace laundry {

// Which uploads leave the laundry, in the order they arrived.
struct UploadQuery {
    std::string since;         // received at or after this UTC time; empty: all
    std::int64_t afterId = 0;  // only uploads with a larger id (the next page)
    std::size_t limit = 0;     // 0: no limit
};

// "2026-03-04T10:30:00Z" as it is, "2026-03-04" as its midnight (UTC);
// nullopt for anything else.
std::optional<std::string> ParseSince(std::string_view text);

// Calls each with every upload the query selects, one at a time, from one
// snapshot; returns how many there were. Throws DbError.
std::size_t ForEachUpload(Db& db, const UploadQuery& query,
                          const std::function<void(const ReceivedUpload&)>& each);

// The upload's state for the office: "confirmed" (sent with "Y", or sent
// with "N" and confirmed since), "pending" (sent with "N", not yet decided)
// or "rejected".
std::string UploadStatus(const ReceivedUpload& upload);

// The header of the CSV export and the rows of one upload, one per line.
std::string CountsCsvHeader();
std::string CountsCsv(const ReceivedUpload& upload);
// A JSON string of the text (UTF-8 passes as it is).
std::string JsonText(std::string_view text);
// One upload as a JSON object.
std::string CountsJson(const ReceivedUpload& upload);

// Confirms or rejects an upload sent with "N"; the HTTP-like outcome: 200
// done, 404 no such upload, 409 not pending (sent with "Y" or decided
// already, *current says how). Throws DbError.
int DecideUpload(Db& db, std::int64_t id, bool confirm, std::string* current);

}  // namespace laundry
