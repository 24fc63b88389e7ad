/*
 * Turns stored uploads into the office's CSV and JSON exports, and records the office's decision
 * on an upload. ForEachUpload opens one read snapshot, selects one page of uploads in id order,
 * and hands each to a callback. The callback can format it with CountsCsv, after CountsCsvHeader,
 * or with CountsJson. Both writers give one entry per counted line, repeat the upload's fields on
 * each, and add the occupancy from the upload's own department list. DecideUpload sets the
 * decision of a pending upload, which UploadStatus then reports.
 */
#include "CountsOut.h"

#include "Csv.h"
#include "Text.h"

#include <cstdio>

namespace laundry {

namespace {

// True when count characters from at are all ASCII digits; a range running past the end is false.
bool Digits(std::string_view text, size_t at, size_t count) {
    for (size_t k = at; k < at + count; ++k) {
        if (k >= text.size() || text[k] < '0' || text[k] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

namespace {

std::string Json(std::string_view text) {
    return JsonText(text);
}

std::string Json(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

// The occupancy the upload gave the line's department.
std::int64_t OccupancyOf(const ReceivedUpload& u, const ReceivedLine& l) {
    // The first department whose id matches the line's wins; a line whose department is missing
    // from the list reports occupancy 0.
    for (const auto& d : u.depts) {
        if (d.id == l.departmentId) {
            return d.occ;
        }
    }
    return 0;
}

}  // namespace

// Only the shape is checked, digit by digit: "2026-03-04" becomes "2026-03-04T00:00:00Z", and a
// month or day that does not exist, like "2026-13-40", passes as well.
std::optional<std::string> ParseSince(std::string_view text) {
    const bool date = text.size() == 10 && Digits(text, 0, 4) && text[4] == '-' &&
                      Digits(text, 5, 2) && text[7] == '-' && Digits(text, 8, 2);
    if (date) {
        return std::string(text) + "T00:00:00Z";
    }
    const bool time = text.size() == 20 && Digits(text, 0, 4) && text[4] == '-' &&
                      Digits(text, 5, 2) && text[7] == '-' && Digits(text, 8, 2) &&
                      text[10] == 'T' && Digits(text, 11, 2) && text[13] == ':' &&
                      Digits(text, 14, 2) && text[16] == ':' && Digits(text, 17, 2) &&
                      text[19] == 'Z';
    if (time) {
        return std::string(text);
    }
    return std::nullopt;
}

std::size_t ForEachUpload(Db& db, const UploadQuery& query,
                          const std::function<void(const ReceivedUpload&)>& each) {
    db.BeginSnapshot();  // one snapshot for the uploads and their lines
    std::size_t count = 0;
    // Anything thrown in the loop, including by each, rolls the snapshot back before it is
    // rethrown, so the connection is not left inside the transaction.
    try {
        // Keyset paging: rows come in id order and only above afterId, so passing the last id
        // received fetches the next page.
        Stmt head(db, std::string(kUploadHeadSql) +
                          " WHERE u.received_at >= ?1 AND u.id > ?2 ORDER BY u.id LIMIT ?3");
        head.Bind(1, query.since).Bind(2, query.afterId);
        // LIMIT needs a number, so limit 0 (no limit) is bound as INT64_MAX.
        head.Bind(3, query.limit ? static_cast<std::int64_t>(query.limit) : INT64_MAX);
        UploadReader reader(db);
        while (head.Step()) {
            each(reader.Read(head));
            ++count;
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Exec("COMMIT");
    return count;
}

std::string UploadStatus(const ReceivedUpload& u) {
    // Any confirmation other than "N" counts as confirmed, whatever the decision. For "N" uploads
    // an empty decision means pending.
    if (u.confirmation != "N") {
        return "confirmed";
    }
    return u.decision.empty() ? "pending" : u.decision;
}

std::string CountsCsvHeader() {
    return CsvLine({"upload",     "received_at",       "pda",
                    "customer",   "customer_name",     "route",
                    "count_date", "confirmation",      "status",
                    "repeat_of",  "department",        "department_name",
                    "occupancy",  "consumption_point", "consumption_point_name",
                    "product",    "product_code",      "kind",
                    "count",      "par_level",         "order_quantity"});
}

std::string CountsCsv(const ReceivedUpload& u) {
    std::string out;
    for (const auto& l : u.lines) {
        // An upload without lines adds no rows. A repeatOf of 0 is written as an empty field here
        // and as null in the JSON.
        out += CsvLine({std::to_string(u.id),
                        u.receivedAt,
                        u.pda,
                        std::to_string(u.customerNr),
                        u.customerName,
                        u.routeCode,
                        FormatCountDate(u.countDate),
                        u.confirmation,
                        UploadStatus(u),
                        u.repeatOf ? std::to_string(u.repeatOf) : "",
                        std::to_string(l.departmentNr),
                        l.department,
                        std::to_string(OccupancyOf(u, l)),
                        std::to_string(l.cpNr),
                        l.cp,
                        std::to_string(l.productId),
                        l.productCode,
                        l.orderItem ? "order" : "count",
                        l.count ? std::to_string(*l.count) : "",
                        l.normLevel ? std::to_string(*l.normLevel) : "",
                        l.order ? std::to_string(*l.order) : ""});
    }
    return out;
}

std::string CountsJson(const ReceivedUpload& u) {
    std::string out =
        "{\"id\":" + std::to_string(u.id) + ",\"received_at\":" + Json(u.receivedAt) +
        ",\"pda\":" + Json(u.pda) + ",\"customer\":" + std::to_string(u.customerNr) +
        ",\"customer_name\":" + Json(u.customerName) + ",\"route\":" + Json(u.routeCode) +
        ",\"count_date\":" + Json(FormatCountDate(u.countDate)) +
        ",\"confirmation\":" + Json(u.confirmation) + ",\"status\":" + Json(UploadStatus(u)) +
        ",\"repeat_of\":" + (u.repeatOf ? std::to_string(u.repeatOf) : "null") + ",\"lines\":[";
    // first puts a comma between line objects but not before the first; no lines give "lines":[].
    bool first = true;
    for (const auto& l : u.lines) {
        out += std::string(first ? "" : ",") + "{\"department\":" + std::to_string(l.departmentNr) +
               ",\"department_name\":" + Json(l.department) +
               ",\"occupancy\":" + std::to_string(OccupancyOf(u, l)) +
               ",\"consumption_point\":" + std::to_string(l.cpNr) +
               ",\"consumption_point_name\":" + Json(l.cp) +
               ",\"product\":" + std::to_string(l.productId) +
               ",\"product_code\":" + Json(l.productCode) +
               ",\"kind\":" + Json(l.orderItem ? "order" : "count") +
               ",\"count\":" + Json(l.count) + ",\"par_level\":" + Json(l.normLevel) +
               ",\"order_quantity\":" + Json(l.order) + "}";
        first = false;
    }
    return out + "]}";
}

int DecideUpload(Db& db, std::int64_t id, bool confirm, std::string* current) {
    Stmt find(db, "SELECT confirmation, decision FROM uploads WHERE id = ?");
    if (!find.Bind(1, id).Step()) {
        return 404;
    }
    const std::string confirmation = find.Text(0), decision = find.Text(1);
    // The row's values are copied out first, then the SELECT is reset so it is finished before the
    // UPDATE on the same connection.
    find.Reset();
    // Not pending means sent with anything but "N", or decided already. For the first, *current
    // gets "confirmed"; for the second, the stored decision.
    if (confirmation != "N" || !decision.empty()) {
        *current = confirmation != "N" ? "confirmed" : decision;
        return 409;
    }
    // The decision = '' condition writes only a row that is still undecided when the UPDATE runs.
    Stmt set(db, "UPDATE uploads SET decision = ?, decided_at = ? WHERE id = ? AND decision = ''");
    set.Bind(1, confirm ? "confirmed" : "rejected").Bind(2, UtcTimestamp()).Bind(3, id).Run();
    *current = confirm ? "confirmed" : "rejected";
    return 200;
}

}  // namespace laundry
