// Master data as the office keeps it: a folder of CSV files in, the same
// files out, and nothing changed by a folder with a bad line.
#include "Csv.h"
#include "LaundryTestSupport.h"
#include "MasterData.h"
#include "Schema.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace laundry::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CRLF line ends and UTF-8 bytes reach the byte-for-byte
// comparisons below unchanged.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and writes in binary mode, so the CRLF ends that the edits give their lines are
// written exactly as built.
void Spill(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file of a folder, by name.
std::map<std::string, std::string> Files(const fs::path& dir) {
    // A std::map keeps the names sorted, so two folders compare equal whatever order
    // directory_iterator yields their entries in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = Slurp(entry.path());
    }
    return files;
}

// Splits on '\n' only and puts the '\n' back on each line, so a CRLF line keeps its '\r' and
// Unlines restores the text; "a\r\nb" becomes {"a\r\n", "b\n"}, so a last line without a newline
// gains one. Index 0 is the header, so index 1 is the first data row.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

std::string Unlines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
    }
    return text;
}

TEST(CsvTest, ReadsRfc4180AndSaysWhereARecordBreaks) {
    // Each case gives the input, the records expected with the line each starts on, and the error
    // position, where 0, 0 means no error.
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> fields;
        std::vector<int> lines;
        int errorLine, errorColumn;
    };
    const std::vector<Case> cases = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}, 0, 0},
        {"\xEF\xBB\xBFx,\"a,\"\"b\"\"\"\n,\n", {{"x", "a,\"b\""}, {"", ""}}, {1, 2}, 0, 0},
        {"\"two\nlines\",1\n\n3,4", {{"two\nlines", "1"}, {"3", "4"}}, {1, 4}, 0, 0},
        {"a,b\nc,\"open\n", {{"a", "b"}}, {1}, 2, 2},
        {"a,b\"c\n", {}, {}, 1, 2},
        {"\"a\"b,c\n", {}, {}, 1, 1},
        {"a\rb\n", {}, {}, 1, 1},
    };
    for (const auto& c : cases) {
        CsvError error;
        const auto records = ParseCsv(c.text, &error);
        std::vector<std::vector<std::string>> fields;
        std::vector<int> lines;
        // Fields and start lines are split into two vectors so that a failure shows which of the
        // two is off.
        for (const auto& r : records) {
            fields.push_back(r.fields);
            lines.push_back(r.line);
        }
        EXPECT_EQ(fields, c.fields) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(error.line, c.errorLine) << c.text;
        EXPECT_EQ(error.column, c.errorColumn) << c.text;
    }
    // Fields holding a comma, quotes, nothing or CRLF must survive CsvLine and ParseCsv as one
    // record; the last check shows that a field is quoted only when it needs to be and that a line
    // ends in CRLF.
    const std::vector<std::string> odd = {"plain", "a, b", "say \"hi\"", "", "two\r\nlines"};
    CsvError error;
    const auto back = ParseCsv(CsvLine(odd), &error);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, odd);
    EXPECT_EQ(CsvLine({"a", "b,c"}), "a,\"b,c\"\r\n");
}

class MasterDataTest : public ::testing::Test {
protected:
    // A fresh copy of the demo laundry's folder to edit.
    fs::path DemoCopy(const std::string& name) {
        // copy_file with default options throws when the target exists, so each call needs a name
        // not yet used in dir.
        const fs::path copy = fs::path(dir.File(name));
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(LAUNDRY_DEMO_DIR)) {
            fs::copy_file(entry.path(), copy / entry.path().filename());
        }
        return copy;
    }
    // Any problem reported becomes a test failure, yet the data is still returned; use this only
    // for folders expected to be valid.
    MasterData Read(const fs::path& folder) {
        std::vector<MasterProblem> problems;
        MasterData data = ReadMasterDataDir(folder.string(), &problems);
        for (const auto& p : problems) {
            ADD_FAILURE() << p.Text();
        }
        return data;
    }
    std::unique_ptr<Db> EmptyDb(const std::string& name) {
        auto db = std::make_unique<Db>(dir.Database(name), Db::Mode::Create);
        CreateSchema(*db);
        return db;
    }
    std::map<std::string, std::string> Export(Db& db, const std::string& name) {
        WriteMasterDataDir(LoadMasterData(db), dir.File(name));
        return Files(dir.File(name));
    }
    // Answers the first column of the first row, or -1 when the query yields no row.
    std::int64_t Id(Db& db, const std::string& sql) {
        Stmt stmt(db, sql);
        return stmt.Step() ? stmt.Int(0) : -1;
    }

    TempDir dir;
};

TEST_F(MasterDataTest, ExportImportIntoAnEmptyDatabaseAndExportAgainGiveTheSameBytes) {
    const auto shipped = Files(LAUNDRY_DEMO_DIR);
    ASSERT_EQ(shipped.size(), 8u);

    // The demo the tests seed is the laundry that ships as files.
    auto seeded = EmptyDb("seeded.db");
    SeedDemo(*seeded);
    EXPECT_EQ(Export(*seeded, "from-seed"), shipped);

    // Texts that need quoting, UTF-8, a PDA with customers: through an
    // import into an empty database and back out, byte for byte.
    const fs::path edited = DemoCopy("edited");
    auto customers = Lines(Slurp(edited / "customers.csv"));
    // Replaces the first customer with a name holding doubled quotes and a comma, and an address
    // with a non-ASCII letter, to force quoting and UTF-8 through the import.
    customers[1] = "1045,\"St. Mary's \"\"North\"\", Ward\",Église 4,,Riverton,97001,Y,N\r\n";
    Spill(edited / "customers.csv", Unlines(customers));
    auto pdas = Lines(Slurp(edited / "pdas.csv"));
    // The export writes this customer list as "1045 3300", so the round trip is checked against
    // the first export rather than the edited input.
    pdas[1] = "HH01,Mervo,Linen room handheld,3300 1045\r\n";
    Spill(edited / "pdas.csv", Unlines(pdas));

    auto first = EmptyDb("first.db");
    ImportMasterData(*first, Read(edited), false);
    const auto once = Export(*first, "once");
    EXPECT_NE(once.at("customers.csv").find("\"St. Mary's \"\"North\"\", Ward\",Église 4"),
              std::string::npos);
    EXPECT_NE(once.at("pdas.csv").find("HH01,Mervo,Linen room handheld,1045 3300\r\n"),
              std::string::npos);
    auto second = EmptyDb("second.db");
    ImportMasterData(*second, Read(dir.File("once")), false);
    EXPECT_EQ(Export(*second, "twice"), once);
}

TEST_F(MasterDataTest, EveryBadLineIsReportedWithFileLineAndColumn) {
    struct Case {
        const char* file;
        // A positive line is replaced (1-based), 0 appends a line and a negative value deletes the
        // whole file.
        int line;  // replaced; 0 appends
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"customers.csv", 3, "2210,Harbour View,,,,,X,Y", "customers.csv:3:7: occupancy wants Y"},
        {"customers.csv", 3, "2210,Harbour View,,,,Y", "customers.csv:3: has 6 fields, wants 8"},
        {"customers.csv", 1, "number,name", "customers.csv:1: the header line must be: number,"},
        {"customers.csv", 2, "1045,\"St. Mary's,,,,,Y,N", "customers.csv:2:2: a quoted field"},
        {"customers.csv", 2, "1045,Caf\xE9,,,,,Y,N", "customers.csv:2:2: name is not UTF-8"},
        {"products.csv", 0, "abc,X,Y,,", "products.csv:23:1: number wants a whole number"},
        {"routes.csv", 2, "1045,R_7,Route 7 North,0,Mon,N", "routes.csv:2:2: code 'R_7' cannot"},
        {"routes.csv", 3, "2210,C2,Coastal route,0,Mon Funday,N", "routes.csv:3:5: days wants"},
        {"routes.csv", 0, "9999,Z1,Nowhere,0,Mon,N", "routes.csv:6:1: refers to 9999"},
        {"departments.csv", 2, "1045,R8,12,Surgery,85", "departments.csv:2:2: refers to 1045 / R8"},
        {"departments.csv", 2, "1045,R7,12,Surgery,101", "departments.csv:2:5: occupancy wants"},
        {"par_levels.csv", 2, "1045,R7,12,5,999,count,40,38", "par_levels.csv:2:5: product 999"},
        {"par_levels.csv", 3, "1045,R7,12,5,101,count,1,1", "par_levels.csv:3: repeats 1045 / R7"},
        {"par_levels.csv", 2, "1045,R7,12,5,101,spare,40,38", "par_levels.csv:2:6: kind wants"},
        {"pdas.csv", 2, "HH01,Mervo,,1045 9999", "pdas.csv:2:4: customer 9999 is not in"},
        {"plant.csv", 0, "NS2,13,Other,,,,,7.03", "plant.csv: wants exactly one plant line"},
        {"products.csv", -1, "", "products.csv: missing"},
    };
    for (const auto& c : cases) {
        // Some cases share a file and line and so a folder name; the remove_all at the end of each
        // pass lets DemoCopy create it again.
        const fs::path folder = DemoCopy(std::string("case") + c.file + std::to_string(c.line));
        const fs::path file = folder / c.file;
        if (c.line < 0) {
            fs::remove(file);
        } else {
            auto lines = Lines(Slurp(file));
            // Each inserted line gets CRLF like the shipped files, so only the intended fault is
            // present.
            const std::string line = std::string(c.text) + "\r\n";
            if (c.line == 0) {
                lines.push_back(line);
            } else {
                // at() throws when the case names a line past the end of the file.
                lines.at(static_cast<size_t>(c.line - 1)) = line;
            }
            Spill(file, Unlines(lines));
        }
        std::vector<MasterProblem> problems;
        ReadMasterDataDir(folder.string(), &problems);
        std::string all;
        for (const auto& p : problems) {
            all += p.Text() + "\n";
        }
        // The expected text is searched for among all problems joined, so further problems that
        // the same edit causes do not fail the case.
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.expected << " in:\n" << all;
        fs::remove_all(folder);
    }
}

TEST_F(MasterDataTest, ImportKeepsTheIdsOfKeptRowsAndADryRunWritesNothing) {
    auto db = EmptyDb("laundry.db");
    ImportMasterData(*db, Read(LAUNDRY_DEMO_DIR), false);
    // Ids taken before the re-import, to show afterwards that kept rows keep them.
    const auto hospital = Id(*db, "SELECT id FROM customers WHERE nr = 1045");
    const auto r7 = Id(*db, "SELECT id FROM routes WHERE code = 'R7'");
    const auto cupboard = Id(*db, "SELECT id FROM cps WHERE name = 'Linen cupboard'");
    const auto hotel = Id(*db, "SELECT id FROM customers WHERE nr = 3300");

    // The hospital renamed, the hotel gone, a new customer.
    const fs::path next = DemoCopy("next");
    for (const char* name : {"customers.csv", "routes.csv", "departments.csv",
                             "consumption_points.csv", "par_levels.csv"}) {
        auto lines = Lines(Slurp(next / name));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("3300,", 0) == 0; }),
                    lines.end());
        Spill(next / name, Unlines(lines));
    }
    auto customers = Lines(Slurp(next / "customers.csv"));
    customers[1] = "1045,St. Mary's Hospital North,,,,,Y,N\r\n";
    customers.push_back("4400,Linden Hostel,,,,,N,N\r\n");
    Spill(next / "customers.csv", Unlines(customers));

    const auto before = Export(*db, "before");
    // Taken before the dry run to show that it leaves the revision alone.
    const auto revision = DataRevision(*db);
    std::vector<std::string> changes;
    for (const auto& change : ImportMasterData(*db, Read(next), true)) {
        changes.push_back(change.Text());
    }
    EXPECT_EQ(Export(*db, "after-dry-run"), before);
    EXPECT_EQ(DataRevision(*db), revision);
    for (const char* expected :
         {"~ customers.csv 1045", "+ customers.csv 4400", "- customers.csv 3300",
          "- routes.csv 3300 / H9", "- par_levels.csv 3300 / H1 / 1 / 2 / 512"}) {
        EXPECT_NE(std::find(changes.begin(), changes.end(), expected), changes.end()) << expected;
    }
    // Exactly two entries are additions or changes, the rename and the new customer, so unchanged
    // rows must produce no entry.
    EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                            [](const std::string& c) { return c[0] == '~' || c[0] == '+'; }),
              2);

    ImportMasterData(*db, Read(next), false);
    // After the real import, the export must equal the edited folder byte for byte.
    EXPECT_EQ(Export(*db, "after"), Files(next));
    // One import raises the data revision by exactly one.
    EXPECT_EQ(DataRevision(*db), revision + 1);
    EXPECT_EQ(Id(*db, "SELECT id FROM customers WHERE nr = 1045"), hospital);
    EXPECT_EQ(Id(*db, "SELECT id FROM routes WHERE code = 'R7'"), r7);
    EXPECT_EQ(Id(*db, "SELECT id FROM cps WHERE name = 'Linen cupboard'"), cupboard);
    // A new customer never gets the id of one removed: old counts keep theirs.
    EXPECT_GT(Id(*db, "SELECT id FROM customers WHERE nr = 4400"), hotel);
    EXPECT_EQ(Id(*db, "SELECT count(*) FROM customers WHERE id = " + std::to_string(hotel)), 0);
}

TEST_F(MasterDataTest, ADatabaseFromANewerProgramIsRefused) {
    auto db = EmptyDb("laundry.db");
    const std::string newer = std::to_string(SchemaVersion() + 1);
    if (db->IsPostgres()) {
        EXPECT_EQ(Id(*db, "SELECT CAST(value AS BIGINT) FROM meta WHERE key = 'schema_version'"),
                  SchemaVersion());
        db->Exec("UPDATE meta SET value = '" + newer + "' WHERE key = 'schema_version'");
    } else {
        EXPECT_EQ(Id(*db, "PRAGMA user_version"), SchemaVersion());
        db->Exec("PRAGMA user_version = " + newer);
    }
    EXPECT_THROW(CreateSchema(*db), DbError);
}

}  // namespace
}  // namespace laundry::test
