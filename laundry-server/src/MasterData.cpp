/*
 * Reads, checks, writes and imports the plant's master data as eight CSV files, each described by
 * one entry in a table of layouts that names its columns with their types, how many leading
 * columns form the key, and which earlier file holds its parent key. ReadMasterDataDir parses the
 * files in table order, brings each field to a canonical text, reports problems by file, line and
 * column, and checks references against the keys of files already read; LoadMasterData builds the
 * same record shape from the database, so DiffMasterData can compare the two key by key, and
 * WriteMasterDataDir writes either back to CSV. ImportMasterData works in one transaction: it
 * compares the database with the incoming data and, unless this is a dry run or nothing changed,
 * clears and refills every table, with IdBook keeping the same database id for the same key from
 * one import to the next.
 */
#include "MasterData.h"

#include "Schema.h"
#include "Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace laundry {

namespace {

enum class Type {
    Text,      // any text the device can show: no control character, at most 255 characters
    Name,      // Text, not empty
    FileCode,  // becomes part of a device file name
    Number,    // a whole number within [low, high]
    YesNo,     // Y or N
    ItemKind,  // count or order
    Days,      // delivery days: Mon Tue Wed Thu Fri Sat Sun, blank-separated
    Numbers,   // customer numbers, blank-separated; empty for none
};

// low and high are only read for Type::Number; other types leave them at 0.
struct Column {
    std::string name;
    Type type;
    std::int64_t low = 0, high = 0;
};

// Numbers the device holds as doubles: whole numbers up to 2^53 stay exact.
constexpr std::int64_t kMaxId = (std::int64_t{1} << 53) - 1;
// Upper bound of the par level and server quantity columns.
constexpr std::int64_t kMaxQty = 999'999;

// keyColumns counts the leading columns that together identify a row; their texts joined by
// JoinKey form the row's key.
struct FileLayout {
    MasterKind kind;
    const char* file;
    std::vector<Column> columns;
    int keyColumns;
    int parent;  // kind whose key is this file's key without its last column; -1 none
};

// Entries must stay in the order of MasterKind's values, since Layout and MasterColumns index by
// the enum value, and every parent must come before its child, since ReadMasterDataDir checks
// references against keys gathered from files read earlier.
const std::vector<FileLayout>& Layouts() {
    static const std::vector<FileLayout> layouts = {
        {MasterKind::Plant,
         "plant.csv",
         {{"code", Type::Name},
          {"number", Type::Name},
          {"name", Type::Name},
          {"address", Type::Text},
          {"city", Type::Text},
          {"state", Type::Text},
          {"zip", Type::Text},
          {"file_version", Type::Name}},
         1,
         -1},
        {MasterKind::Customers,
         "customers.csv",
         {{"number", Type::Number, 1, kMaxId},
          {"name", Type::Name},
          {"address_1", Type::Text},
          {"address_2", Type::Text},
          {"city", Type::Text},
          {"zip", Type::Text},
          {"occupancy", Type::YesNo},
          {"negative_stock", Type::YesNo}},
         1,
         -1},
        {MasterKind::Routes,
         "routes.csv",
         {{"customer", Type::Number, 1, kMaxId},
          {"code", Type::FileCode},
          {"description", Type::Text},
          {"replenishment_type", Type::Number, 0, 1},
          {"days", Type::Days},
          {"retired", Type::YesNo}},
         2,
         static_cast<int>(MasterKind::Customers)},
        {MasterKind::Departments,
         "departments.csv",
         {{"customer", Type::Number, 1, kMaxId},
          {"route", Type::FileCode},
          {"number", Type::Number, 0, kMaxId},
          {"name", Type::Name},
          {"occupancy", Type::Number, 0, 100}},
         3,
         static_cast<int>(MasterKind::Routes)},
        {MasterKind::ConsumptionPoints,
         "consumption_points.csv",
         {{"customer", Type::Number, 1, kMaxId},
          {"route", Type::FileCode},
          {"department", Type::Number, 0, kMaxId},
          {"number", Type::Number, 0, kMaxId},
          {"name", Type::Name}},
         4,
         static_cast<int>(MasterKind::Departments)},
        {MasterKind::Products,
         "products.csv",
         {{"number", Type::Number, 1, kMaxId},
          {"code", Type::Name},
          {"description", Type::Name},
          {"size", Type::Text},
          {"finish", Type::Text}},
         1,
         -1},
        {MasterKind::ParLevels,
         "par_levels.csv",
         {{"customer", Type::Number, 1, kMaxId},
          {"route", Type::FileCode},
          {"department", Type::Number, 0, kMaxId},
          {"consumption_point", Type::Number, 0, kMaxId},
          {"product", Type::Number, 1, kMaxId},
          {"kind", Type::ItemKind},
          {"par_level", Type::Number, 0, kMaxQty},
          {"server_quantity", Type::Number, 0, kMaxQty}},
         5,
         static_cast<int>(MasterKind::ConsumptionPoints)},
        {MasterKind::Pdas,
         "pdas.csv",
         {{"code", Type::Name},
          {"application", Type::Name},
          {"description", Type::Text},
          {"customers", Type::Numbers}},
         1,
         -1},
    };
    return layouts;
}

const FileLayout& Layout(MasterKind kind) {
    return Layouts()[static_cast<int>(kind)];
}

// Index d is day number d + 1: "Mon" at 0 is day 1, the numbering DayName and the days table use.
const std::array<const char*, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Code points of well-formed UTF-8, or -1.
long Utf8Length(std::string_view text) {
    if (!IsUtf8(text)) {
        return -1;
    }
    // Counts every byte that is not a continuation byte (10xxxxxx): "é" is two bytes and counts as
    // 1.
    return static_cast<long>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// Checks one field and brings it to its canonical text; the problem, or "".
std::string CheckField(const Column& column, std::string& value) {
    // The UTF-8, control character and length checks run first for every type, so each case below
    // may assume short, printable UTF-8.
    const long length = Utf8Length(value);
    if (length < 0) {
        return "is not UTF-8 text";
    }
    for (char ch : value) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
            return "holds a control character (a line break or tab, for instance)";
        }
    }
    // The limit counts code points, not bytes: 255 characters of "é" is 510 bytes and passes.
    if (length > 255) {
        return "is longer than 255 characters, more than the handheld keeps";
    }
    switch (column.type) {
        case Type::Text:
            return "";
        case Type::Name:
            return value.empty() ? "is empty" : "";
        case Type::FileCode:
            return IsSafeFileNameText(value)
                       ? ""
                       : "'" + value +
                             "' cannot be part of a device file name (empty, '_', a path, "
                             "wildcard or control character)";
        case Type::Number: {
            const auto number = ParseInt(value);
            if (!number || *number < column.low || *number > column.high) {
                return "wants a whole number from " + std::to_string(column.low) + " to " +
                       std::to_string(column.high) + ", not '" + value + "'";
            }
            // The field is rewritten to its canonical digits, assuming ParseInt accepts a form
            // like "007" with leading zeros; it then becomes "7", the text LoadMasterData reads
            // back from the database, so such a form is not reported as a change.
            value = std::to_string(*number);
            return "";
        }
        case Type::YesNo:
            return value == "Y" || value == "N" ? "" : "wants Y or N, not '" + value + "'";
        case Type::ItemKind:
            return value == "count" || value == "order"
                       ? ""
                       : "wants count or order, not '" + value + "'";
        case Type::Days: {
            std::array<bool, 7> seen{};
            std::istringstream words(value);
            std::string word;
            while (words >> word) {
                const auto it = std::find(kShortDays.begin(), kShortDays.end(), word);
                if (it == kShortDays.end()) {
                    return "wants days from Mon Tue Wed Thu Fri Sat Sun, not '" + word + "'";
                }
                if (seen[it - kShortDays.begin()]) {
                    return "names " + word + " twice";
                }
                seen[it - kShortDays.begin()] = true;
            }
            // Days are rewritten in week order whatever order they came in: "Wed Mon" becomes "Mon
            // Wed", the same order LoadMasterData reads them in by day_nr. A blank field gives no
            // days.
            value.clear();
            for (int d = 0; d < 7; ++d) {
                if (seen[d]) {
                    value += (value.empty() ? "" : " ") + std::string(kShortDays[d]);
                }
            }
            return "";
        }
        case Type::Numbers: {
            std::set<std::int64_t> numbers;
            std::istringstream words(value);
            std::string word;
            while (words >> word) {
                const auto number = ParseInt(word);
                if (!number || *number < 1 || *number > kMaxId) {
                    return "wants customer numbers separated by blanks, not '" + word + "'";
                }
                if (!numbers.insert(*number).second) {
                    return "names customer " + word + " twice";
                }
            }
            // std::set sorts the numbers, so "30 4" becomes "4 30", matching the ascending order
            // LoadMasterData joins assigned customers in.
            value.clear();
            for (auto number : numbers) {
                value += (value.empty() ? "" : " ") + std::to_string(number);
            }
            return "";
        }
    }
    // Reached only if column.type holds a value outside the enum.
    return "";
}

// Joins the first count fields with " / ": {"12", "R1", "3"} with count 2 gives "12 / R1", the
// same shape the IdBook key queries build in SQL.
std::string JoinKey(const std::vector<std::string>& fields, int count) {
    std::string key;
    for (int k = 0; k < count; ++k) {
        key += (k ? " / " : "") + fields[static_cast<size_t>(k)];
    }
    return key;
}

std::string ReadFile(const std::filesystem::path& path, bool* found) {
    std::ifstream in(path, std::ios::binary);
    *found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Words are joined by single blanks, the form CheckField gives Days and Numbers fields.
std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

}  // namespace

const char* MasterFileName(MasterKind kind) {
    return Layout(kind).file;
}

// The names are built once from Layouts and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<std::string>& MasterColumns(MasterKind kind) {
    static const auto names = [] {
        std::vector<std::vector<std::string>> all;
        for (const auto& layout : Layouts()) {
            std::vector<std::string> columns;
            for (const auto& column : layout.columns) {
                columns.push_back(column.name);
            }
            all.push_back(columns);
        }
        return all;
    }();
    return names[static_cast<size_t>(kind)];
}

const char* DayName(int dayNr) {
    static const std::array<const char*, 8> kNames = {"",         "Monday", "Tuesday",  "Wednesday",
                                                      "Thursday", "Friday", "Saturday", "Sunday"};
    // Index 0 is an empty placeholder so day numbers 1 to 7 index directly; anything else gives
    // "".
    return dayNr >= 1 && dayNr <= 7 ? kNames[static_cast<size_t>(dayNr)] : "";
}

// Gives "file:line:column: message", dropping the column when it is 0 and both numbers when line
// is 0, e.g. "routes.csv:4:2: code ...".
std::string MasterProblem::Text() const {
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line);
        if (column > 0) {
            out += ":" + std::to_string(column);
        }
    }
    return out + ": " + message;
}

std::string MasterChange::Text() const {
    // One change character, the file and the key, e.g. "+ routes.csv 12 / R1".
    return std::string(1, what) + " " + file + " " + key;
}

MasterData ReadMasterDataDir(const std::string& dir, std::vector<MasterProblem>* problems) {
    MasterData data;
    // Every file's keys, to check the references of the files after it.
    std::array<std::map<std::string, int>, kMasterKinds> keys;
    for (const auto& layout : Layouts()) {
        auto report = [&](int line, int column, std::string message) {
            problems->push_back({layout.file, line, column, std::move(message)});
        };
        bool found = false;
        const std::string text = ReadFile(std::filesystem::path(dir) / layout.file, &found);
        if (!found) {
            report(0, 0, "missing (every kind of master data has its file, with a header line)");
            continue;
        }
        CsvError csvError;
        std::vector<CsvRecord> records = ParseCsv(text, &csvError);
        // A CSV error is reported, but the records parsed before it are still checked.
        if (!csvError.message.empty()) {
            report(csvError.line, csvError.column, csvError.message);
        }
        const auto& names = MasterColumns(layout.kind);
        // The header must match the column names exactly and in order; otherwise none of the
        // file's lines are checked and none of its keys become known.
        if (records.empty() || records.front().fields != names) {
            report(
                records.empty() ? 1 : records.front().line, 0,
                "the header line must be: " + CsvLine(names).substr(0, CsvLine(names).size() - 2));
            continue;
        }
        auto& kindKeys = keys[static_cast<size_t>(layout.kind)];
        for (size_t r = 1; r < records.size(); ++r) {
            CsvRecord& record = records[r];
            // A line with the wrong number of fields is skipped whole, so its key is unknown to
            // the files read after it.
            if (record.fields.size() != layout.columns.size()) {
                report(record.line, 0,
                       "has " + std::to_string(record.fields.size()) + " fields, wants " +
                           std::to_string(layout.columns.size()));
                continue;
            }
            // Every bad field on a line is reported; firstBad remembers the leftmost one so the
            // next steps can tell a bad key from a bad non-key field.
            int firstBad = -1;
            for (size_t c = 0; c < layout.columns.size(); ++c) {
                const std::string problem = CheckField(layout.columns[c], record.fields[c]);
                if (!problem.empty()) {
                    report(record.line, static_cast<int>(c) + 1,
                           layout.columns[c].name + " " + problem);
                    firstBad = firstBad < 0 ? static_cast<int>(c) : firstBad;
                }
            }
            // A bad key field makes the key meaningless, so the line is neither registered nor
            // checked further.
            if (firstBad >= 0 && firstBad < layout.keyColumns) {
                continue;
            }
            // A line whose key is sound is known to the files after it even
            // when another field is bad: one fault, one report.
            const std::string key = JoinKey(record.fields, layout.keyColumns);
            // Keys are compared after canonicalisation, so "7" and "007" in the same key column
            // count as the same key and are reported as a repeat.
            const auto [it, added] = kindKeys.emplace(key, record.line);
            if (!added) {
                report(record.line, 0, "repeats " + key + " of line " + std::to_string(it->second));
                continue;
            }
            // A line with a sound key but a bad other field is registered as a key yet left out of
            // data.
            if (firstBad >= 0) {
                continue;
            }
            if (layout.parent >= 0) {
                // The parent key is this key minus its last column: a department "12 / R1 / 3"
                // needs route "12 / R1". The problem is reported at column keyColumns - 1, the
                // parent key's last column.
                const std::string parentKey = JoinKey(record.fields, layout.keyColumns - 1);
                if (!keys[static_cast<size_t>(layout.parent)].count(parentKey)) {
                    report(record.line, layout.keyColumns - 1,
                           "refers to " + parentKey + ", which " + Layouts()[layout.parent].file +
                               " does not hold");
                }
            }
            // A par level also refers to a product; fields[4] is in canonical form, as are the
            // Products keys it is looked up in.
            if (layout.kind == MasterKind::ParLevels &&
                !keys[static_cast<size_t>(MasterKind::Products)].count(record.fields[4])) {
                report(record.line, 5, "product " + record.fields[4] + " is not in products.csv");
            }
            if (layout.kind == MasterKind::Pdas) {
                std::istringstream words(record.fields[3]);
                std::string number;
                while (words >> number) {
                    if (!keys[static_cast<size_t>(MasterKind::Customers)].count(number)) {
                        report(record.line, 4, "customer " + number + " is not in customers.csv");
                    }
                }
            }
            // The record holds canonical field texts, because CheckField rewrote them in place.
            data[layout.kind].push_back(record);
        }
        // Counts lines after the header, good or bad: a plant file needs one header and exactly
        // one plant line.
        if (layout.kind == MasterKind::Plant && records.size() != 2) {
            report(0, 0, "wants exactly one plant line, has " + std::to_string(records.size() - 1));
        }
    }
    return data;
}

MasterData LoadMasterData(Db& db) {
    MasterData data;
    // Each record's line is 0, since database rows have no source line.
    auto rows = [&](MasterKind kind, const char* sql, auto&& row) {
        Stmt stmt(db, sql);
        while (stmt.Step()) {
            data[kind].push_back({0, row(stmt)});
        }
    };
    auto texts = [](Stmt& s, int count) {
        std::vector<std::string> out;
        for (int k = 0; k < count; ++k) {
            out.push_back(s.Text(k));
        }
        return out;
    };
    rows(MasterKind::Plant,
         "SELECT code, number, name, address, city, state, zip, file_version FROM plants "
         "ORDER BY code",
         [&](Stmt& s) { return texts(s, 8); });
    rows(MasterKind::Customers,
         "SELECT nr, name, address_1, address_2, city, zip, occ_yn, neg_stock_yn FROM customers "
         "ORDER BY nr, id",
         [&](Stmt& s) { return texts(s, 8); });
    // Prepared once and bound again for each route: the route's id is column 4 of the route query
    // and is not part of the output.
    Stmt days(db,
              "SELECT DISTINCT d.day_nr FROM route_days rd JOIN days d ON d.id = rd.day_id "
              "WHERE rd.route_id = ? ORDER BY d.day_nr");
    rows(MasterKind::Routes,
         "SELECT c.nr, r.code, r.description, r.repl_type, r.id, r.del_flag FROM routes r "
         "JOIN customers c ON c.id = r.customer_id ORDER BY c.nr, c.id, r.code, r.id",
         [&](Stmt& s) {
             std::vector<std::string> names;
             days.Bind(1, s.Int(4));
             while (days.Step()) {
                 const auto nr = days.Int(0);
                 // A stored day number outside 1 to 7 is written as its digits.
                 names.push_back(nr >= 1 && nr <= 7 ? kShortDays[static_cast<size_t>(nr - 1)]
                                                    : std::to_string(nr));
             }
             // Reset lets the same statement run again for the next route.
             days.Reset();
             return std::vector<std::string>{s.Text(0),     s.Text(1),
                                             s.Text(2),     s.Text(3),
                                             Joined(names), s.Text(5) == "Y" ? "Y" : "N"};
         });
    rows(MasterKind::Departments,
         "SELECT c.nr, r.code, d.nr, d.name, d.occ FROM departments d "
         "JOIN routes r ON r.id = d.route_id JOIN customers c ON c.id = r.customer_id "
         "ORDER BY c.nr, c.id, r.code, r.id, d.sort, d.nr, d.id",
         [&](Stmt& s) { return texts(s, 5); });
    rows(MasterKind::ConsumptionPoints,
         "SELECT c.nr, r.code, d.nr, p.nr, p.name FROM cps p "
         "JOIN departments d ON d.id = p.department_id JOIN routes r ON r.id = d.route_id "
         "JOIN customers c ON c.id = r.customer_id "
         "ORDER BY c.nr, c.id, r.code, r.id, d.sort, d.nr, d.id, p.sort, p.nr, p.id",
         [&](Stmt& s) { return texts(s, 5); });
    // A product's id is its number, since ReplaceMasterData inserts the number as the id.
    rows(MasterKind::Products,
         "SELECT id, code, description, size, finishing FROM products ORDER BY id",
         [&](Stmt& s) { return texts(s, 5); });
    rows(MasterKind::ParLevels,
         "SELECT c.nr, r.code, d.nr, p.nr, s.product_id, "
         "CASE s.order_item WHEN 'Y' THEN 'order' ELSE 'count' END, s.norm_level, s.server_qty "
         "FROM cp_products s JOIN cps p ON p.id = s.cp_id "
         "JOIN departments d ON d.id = p.department_id JOIN routes r ON r.id = d.route_id "
         "JOIN customers c ON c.id = r.customer_id "
         "ORDER BY c.nr, c.id, r.code, r.id, d.sort, d.nr, d.id, p.sort, p.nr, p.id, s.seq",
         [&](Stmt& s) { return texts(s, 8); });
    // Assignments are looked up by the PDA's plant code and code; the plant code is selected only
    // for this lookup and is not part of the output.
    Stmt assigned(db,
                  "SELECT c.nr FROM pda_customers a JOIN customers c ON c.id = a.customer_id "
                  "WHERE a.plant_code = ? AND a.pda_code = ? ORDER BY c.nr");
    rows(MasterKind::Pdas,
         "SELECT code, application, description, plant_code FROM pdas ORDER BY code, plant_code",
         [&](Stmt& s) {
             std::vector<std::string> numbers;
             assigned.Bind(1, s.Text(3)).Bind(2, s.Text(0));
             while (assigned.Step()) {
                 numbers.push_back(assigned.Text(0));
             }
             assigned.Reset();
             return std::vector<std::string>{s.Text(0), s.Text(1), s.Text(2), Joined(numbers)};
         });
    return data;
}

void WriteMasterDataDir(const MasterData& data, const std::string& dir) {
    std::error_code error;
    // A failure here is not reported on its own; it shows up as a failed write below.
    std::filesystem::create_directories(dir, error);
    for (const auto& layout : Layouts()) {
        std::string text = CsvLine(MasterColumns(layout.kind));
        for (const auto& record : data[layout.kind]) {
            text += CsvLine(record.fields);
        }
        // Written beside and renamed over, so a reader never sees half a file.
        const auto path = std::filesystem::path(dir) / layout.file;
        const auto part = std::filesystem::path(dir) / (std::string(layout.file) + ".part");
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            if (!out) {
                throw std::runtime_error("cannot write " + part.string());
            }
        }
        std::filesystem::rename(part, path, error);
        if (error) {
            throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
        }
    }
}

// Records are matched by key, so a change of key fields shows as one removal and one addition;
// each removal is reported in the old file's order.
std::vector<MasterChange> DiffMasterData(const MasterData& before, const MasterData& after) {
    std::vector<MasterChange> changes;
    for (const auto& layout : Layouts()) {
        std::map<std::string, const CsvRecord*> old;
        std::vector<std::string> oldOrder;
        for (const auto& record : before[layout.kind]) {
            const auto key = JoinKey(record.fields, layout.keyColumns);
            // emplace keeps the first record for a repeated key; keys from ReadMasterDataDir are
            // unique.
            old.emplace(key, &record);
            oldOrder.push_back(key);
        }
        std::set<std::string> kept;
        std::vector<std::string> newOrder;
        for (const auto& record : after[layout.kind]) {
            const auto key = JoinKey(record.fields, layout.keyColumns);
            const auto it = old.find(key);
            if (it == old.end()) {
                changes.push_back({'+', layout.file, key});
                continue;
            }
            kept.insert(key);
            newOrder.push_back(key);
            if (it->second->fields != record.fields) {
                changes.push_back({'~', layout.file, key});
            }
        }
        for (const auto& key : oldOrder) {
            if (!kept.count(key)) {
                changes.push_back({'-', layout.file, key});
            }
        }
        // The order of rows is the order on the handheld.
        oldOrder.erase(std::remove_if(oldOrder.begin(), oldOrder.end(),
                                      [&](const std::string& k) { return !kept.count(k); }),
                       oldOrder.end());
        // Only rows present in both sets are compared: old A B C against new C A gives '-' for B,
        // and then A C against C A gives '^'.
        if (oldOrder != newOrder) {
            changes.push_back({'^', layout.file, "(order of rows)"});
        }
    }
    return changes;
}

namespace {

// The ids that keys had before an import, and fresh ones above every id
// ever given out for a kind, so an id never names two things over time.
class IdBook {
public:
    // keySql must give each row's key text and id, with keys joined by " / " like JoinKey.
    IdBook(Db& db, const char* table, const char* keySql) : m_db(db), m_table(table) {
        Stmt stmt(db, keySql);
        while (stmt.Step()) {
            m_ids.emplace(stmt.Text(0), stmt.Int(1));
            m_last = std::max(m_last, stmt.Int(1));
        }
        // The stored mark keeps ids of rows that have since been deleted from being handed out
        // again.
        Stmt mark(db, "SELECT CAST(value AS BIGINT) FROM meta WHERE key = ?");
        if (mark.Bind(1, "last_id_" + m_table).Step()) {
            m_last = std::max(m_last, mark.Int(0));
        }
    }
    std::int64_t Id(const std::string& key) {
        const auto it = m_ids.find(key);
        // A key known before the import keeps its id; any other key gets the next id above the
        // highest one seen.
        return it != m_ids.end() ? it->second : ++m_last;
    }
    void Save() {
        Stmt stmt(m_db,
                  "INSERT INTO meta(key, value) VALUES(?, ?) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        // Run only after all inserts, so the next import starts above every id handed out in this
        // one.
        stmt.Bind(1, "last_id_" + m_table).Bind(2, std::to_string(m_last)).Run();
    }

private:
    Db& m_db;
    std::string m_table;
    std::map<std::string, std::int64_t> m_ids;
    std::int64_t m_last = 0;
};

// Keys are built in SQL in JoinKey's form, so they match the keys ReplaceMasterData builds from
// the records: customer 12 with route R1 gives "12 / R1", and day 3 of customer 12 gives "12 / 3".
constexpr const char* kCustomerKey = "SELECT CAST(nr AS TEXT), id FROM customers";
constexpr const char* kRouteKey =
    "SELECT CAST(c.nr AS TEXT) || ' / ' || r.code, r.id "
    "FROM routes r JOIN customers c ON c.id = r.customer_id";
constexpr const char* kDayKey =
    "SELECT CAST(c.nr AS TEXT) || ' / ' || CAST(d.day_nr AS TEXT), d.id "
    "FROM days d JOIN customers c ON c.id = d.customer_id";
constexpr const char* kDeptKey =
    "SELECT CAST(c.nr AS TEXT) || ' / ' || r.code || ' / ' || CAST(d.nr AS TEXT), d.id "
    "FROM departments d JOIN routes r ON r.id = d.route_id "
    "JOIN customers c ON c.id = r.customer_id";
constexpr const char* kCpKey =
    "SELECT CAST(c.nr AS TEXT) || ' / ' || r.code || ' / ' || CAST(d.nr AS TEXT) || ' / ' || "
    "CAST(p.nr AS TEXT), p.id FROM cps p "
    "JOIN departments d ON d.id = p.department_id JOIN routes r ON r.id = d.route_id "
    "JOIN customers c ON c.id = r.customer_id";

void ReplaceMasterData(Db& db, const MasterData& data) {
    // The books are filled before ClearMasterData, because they read the old keys and ids from the
    // tables about to be emptied.
    IdBook customers(db, "customers", kCustomerKey), routes(db, "routes", kRouteKey),
        days(db, "days", kDayKey), depts(db, "departments", kDeptKey), cps(db, "cps", kCpKey);
    ClearMasterData(db);

    // The data is expected to be checked already: at throws std::out_of_range without a plant
    // line, and the ParseInt results below are dereferenced unchecked.
    const auto& plant = data[MasterKind::Plant].at(0).fields;
    Stmt(db,
         "INSERT INTO plants(code, number, name, address, city, state, zip, file_version) "
         "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, plant[0])
        .Bind(2, plant[1])
        .Bind(3, plant[2])
        .Bind(4, plant[3])
        .Bind(5, plant[4])
        .Bind(6, plant[5])
        .Bind(7, plant[6])
        .Bind(8, plant[7])
        .Run();
    const std::string& plantCode = plant[0];

    Stmt product(db,
                 "INSERT INTO products(id, code, description, size, finishing) "
                 "VALUES(?, ?, ?, ?, ?)");
    // Products take their number as id, so they need no IdBook.
    for (const auto& r : data[MasterKind::Products]) {
        const auto& f = r.fields;
        product.Bind(1, *ParseInt(f[0])).Bind(2, f[1]).Bind(3, f[2]).Bind(4, f[3]).Bind(5, f[4]);
        product.Run();
    }

    // Maps each customer's number text to its id, so child rows can find their customer's id by
    // key.
    std::map<std::string, std::int64_t> customerIds;
    Stmt customer(db,
                  "INSERT INTO customers(id, plant_code, nr, name, address_1, address_2, city, "
                  "zip, occ_yn, neg_stock_yn) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& r : data[MasterKind::Customers]) {
        const auto& f = r.fields;
        const std::int64_t id = customers.Id(f[0]);
        customerIds[f[0]] = id;
        customer.Bind(1, id).Bind(2, plantCode).Bind(3, *ParseInt(f[0])).Bind(4, f[1]);
        customer.Bind(5, f[2]).Bind(6, f[3]).Bind(7, f[4]).Bind(8, f[5]).Bind(9, f[6]);
        customer.Bind(10, f[7]).Run();
    }

    // A customer's days are the days any of its routes is delivered.
    std::map<std::string, std::int64_t> routeIds, dayIds;
    Stmt route(db,
               "INSERT INTO routes(id, customer_id, code, description, repl_type, del_flag) "
               "VALUES(?, ?, ?, ?, ?, ?)");
    Stmt day(db, "INSERT INTO days(id, customer_id, day_nr, description) VALUES(?, ?, ?, ?)");
    Stmt routeDay(db, "INSERT INTO route_days(day_id, route_id) VALUES(?, ?)");
    // Routes are inserted after the customers they refer to; at throws std::out_of_range for a
    // customer number that was never inserted.
    for (const auto& r : data[MasterKind::Routes]) {
        const auto& f = r.fields;
        const std::string key = JoinKey(f, 2);
        const std::int64_t id = routes.Id(key);
        routeIds[key] = id;
        route.Bind(1, id).Bind(2, customerIds.at(f[0])).Bind(3, f[1]).Bind(4, f[2]);
        route.Bind(5, *ParseInt(f[3])).Bind(6, f[5]).Run();
        std::istringstream words(f[4]);
        std::string word;
        while (words >> word) {
            // CheckField has already accepted every word, so the position found plus 1 is the day
            // number: "Wed" is at 2 and gives 3.
            const int dayNr =
                static_cast<int>(std::find(kShortDays.begin(), kShortDays.end(), word) -
                                 kShortDays.begin()) +
                1;
            // A day row is per customer and day, so two routes of customer 12 on Monday share the
            // day "12 / 1" and add only links in route_days.
            const std::string dayKey = f[0] + " / " + std::to_string(dayNr);
            auto it = dayIds.find(dayKey);
            if (it == dayIds.end()) {
                it = dayIds.emplace(dayKey, days.Id(dayKey)).first;
                day.Bind(1, it->second).Bind(2, customerIds.at(f[0])).Bind(3, dayNr);
                day.Bind(4, DayName(dayNr)).Run();
            }
            routeDay.Bind(1, it->second).Bind(2, id).Run();
        }
    }

    // The order of the rows is the order on the handheld.
    std::map<std::string, std::int64_t> deptIds, cpIds;
    // One counter per parent key, each starting at 1: two departments under "12 / R1" get sort 1
    // and 2. Departments, consumption points and par levels use keys of 2, 3 and 4 fields
    // respectively.
    std::map<std::string, int> positions;
    Stmt dept(
        db, "INSERT INTO departments(id, route_id, nr, name, occ, sort) VALUES(?, ?, ?, ?, ?, ?)");
    for (const auto& r : data[MasterKind::Departments]) {
        const auto& f = r.fields;
        const std::string key = JoinKey(f, 3);
        const std::int64_t id = depts.Id(key);
        deptIds[key] = id;
        dept.Bind(1, id).Bind(2, routeIds.at(JoinKey(f, 2))).Bind(3, *ParseInt(f[2]));
        dept.Bind(4, f[3]).Bind(5, *ParseInt(f[4])).Bind(6, ++positions[JoinKey(f, 2)]).Run();
    }
    Stmt cp(db, "INSERT INTO cps(id, department_id, nr, name, sort) VALUES(?, ?, ?, ?, ?)");
    for (const auto& r : data[MasterKind::ConsumptionPoints]) {
        const auto& f = r.fields;
        const std::string key = JoinKey(f, 4);
        const std::int64_t id = cps.Id(key);
        cpIds[key] = id;
        cp.Bind(1, id).Bind(2, deptIds.at(JoinKey(f, 3))).Bind(3, *ParseInt(f[3])).Bind(4, f[4]);
        cp.Bind(5, ++positions[JoinKey(f, 3)]).Run();
    }
    Stmt shelf(db,
               "INSERT INTO cp_products(cp_id, seq, product_id, order_item, norm_level, "
               "server_qty) VALUES(?, ?, ?, ?, ?, ?)");
    for (const auto& r : data[MasterKind::ParLevels]) {
        const auto& f = r.fields;
        const std::string cpKey = JoinKey(f, 4);
        shelf.Bind(1, cpIds.at(cpKey)).Bind(2, ++positions[cpKey]).Bind(3, *ParseInt(f[4]));
        // The kind column goes back into the database as order_item: "order" is Y, anything else
        // N.
        shelf.Bind(4, f[5] == "order" ? "Y" : "N").Bind(5, *ParseInt(f[6]));
        shelf.Bind(6, *ParseInt(f[7])).Run();
    }

    Stmt pda(db, "INSERT INTO pdas(plant_code, code, application, description) VALUES(?, ?, ?, ?)");
    Stmt assign(db, "INSERT INTO pda_customers(plant_code, pda_code, customer_id) VALUES(?, ?, ?)");
    for (const auto& r : data[MasterKind::Pdas]) {
        const auto& f = r.fields;
        pda.Bind(1, plantCode).Bind(2, f[0]).Bind(3, f[1]).Bind(4, f[2]).Run();
        std::istringstream words(f[3]);
        std::string number;
        while (words >> number) {
            // at throws std::out_of_range for a number not among the inserted customers, a
            // reference ReadMasterDataDir reports.
            assign.Bind(1, plantCode).Bind(2, f[0]).Bind(3, customerIds.at(number)).Run();
        }
    }
    // Saved last, so the marks cover every id handed out during this import.
    for (IdBook* book : {&customers, &routes, &days, &depts, &cps}) {
        book->Save();
    }
}

}  // namespace

std::vector<MasterChange> ImportMasterData(Db& db, const MasterData& data, bool dryRun) {
    // The schema is created before the transaction opens, so a dry run on a new database still has
    // tables to compare against.
    CreateSchema(db);
    Transaction tx(db);
    // The database is read inside the transaction, so the comparison and the replacement see the
    // same data.
    auto changes = DiffMasterData(LoadMasterData(db), data);
    if (dryRun || changes.empty()) {
        return changes;  // rolled back: nothing was written
    }
    ReplaceMasterData(db, data);
    // The revision is raised only when something changed, and within the same transaction as the
    // change.
    BumpDataRevision(db);
    tx.Commit();
    return changes;
}

}  // namespace laundry
