#pragma once

#include "Db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace laundry {

// What came in, as the report and the page show it: one entry per upload,
// with the names of the master data where the laundry still knows them.
struct ReceivedLine {
    std::string department, cp;
    std::int64_t departmentId = 0, cpId = 0;
    std::int64_t departmentNr = 0, cpNr = 0;  // 0 when the laundry no longer knows them
    std::string productCode, productDescription, size;
    std::int64_t productId = 0;
    bool orderItem = false;
    std::string entered;
    std::optional<std::int64_t> count, normLevel, order;
    std::string fixedOrder, sequenceChanged;
    std::int64_t allocated = -1;
};

struct ReceivedDept {
    std::string name;
    std::int64_t id = 0;
    std::int64_t occ = 0;
    std::int64_t orderTotal = 0;  // sum of the positive order quantities
};

struct ReceivedUpload {
    std::int64_t id = 0;
    std::string receivedAt, plant, pda, countDate, confirmation;
    std::int64_t customerNr = 0, customerId = 0, dayNr = 0, routeId = 0;
    std::string customerName, routeCode, routeDescription;
    std::int64_t repeatOf = 0;
    // The office's decision on an upload sent with "N": "", "confirmed" or
    // "rejected", and when it was taken.
    std::string decision, decidedAt;
    std::vector<ReceivedDept> depts;
    std::vector<ReceivedLine> lines;
};

// Every upload, ordered by customer, route, count date and arrival.
std::vector<ReceivedUpload> LoadReceived(Db& db);

// The head of an upload as UploadReader::Read takes it: append WHERE and
// ORDER BY clauses over the uploads u.
extern const char* const kUploadHeadSql;

// Reads uploads whole (head, departments, lines) from a head statement.
class UploadReader {
public:
    explicit UploadReader(Db& db);
    ReceivedUpload Read(Stmt& head);

private:
    Stmt m_depts, m_lines;
};

// "20260304" as 2026-03-04; other texts unchanged.
std::string FormatCountDate(const std::string& countDate);

// The plain-text report of `laundry-server report`.
std::string RenderReport(const std::vector<ReceivedUpload>& uploads);
// The office pages' style sheet, and one upload as a section of a page
// (texts escaped, times local, order items shown by what was ordered).
const char* PageStyle();
std::string RenderUploadSection(const ReceivedUpload& upload);

// "2026-03-04T10:30:00Z" in the server's local time, "2026-03-04 11:30";
// other texts as they are.
std::string LocalTime(const std::string& utc);

}  // namespace laundry
