// The laundry-server commands as a script runs them.
#include "LaundryTestSupport.h"

#include <fstream>

namespace laundry::test {
namespace {

TEST(CommandLineTest, SeedPrintsTheCodesADeviceNeedsAndReportShowsUploads) {
    TempDir dir;
    const std::string db = dir.Database("laundry.db");
    // seed --demo prints exactly the plant and PDA codes, one KEY=value per line, so a script can
    // read them.
    const CommandRun demo = Command("seed --demo --db '" + db + "'", false);
    EXPECT_EQ(demo.status, 0);
    EXPECT_EQ(demo.out, "PlantCode=NSL\nPDA=HH01\n");
    // Seeding the same database again with --synthetic 3 prints the synthetic codes instead.
    const CommandRun synthetic = Command("seed --synthetic 3 --db '" + db + "'", false);
    EXPECT_EQ(synthetic.out, "PlantCode=SYN\nPDA=SYN01\n");

    // Seeded, but with nothing uploaded yet, the report says so.
    EXPECT_EQ(Command("report --db '" + db + "'").out, "No counts received yet.\n");
    {
        Db seeded(db, Db::Mode::ReadWrite);
        SeedDemo(seeded);  // a new seed keeps what came in
        SoapCall call;
        call.plant = "NSL";
        call.pda = "HH01";
        call.version = "7.03";
        call.confirmation = "N";
        call.upload.countDate = "20260304";
        call.upload.custId = 502;
        call.upload.dayNr = 3;
        call.upload.routeId = 802;
        // One department 3101 with one consumption point 50, and on it product 401 counted as
        // "-3".
        call.upload.depts = {{3101, 0, {{50, {{401, "N", "-3", "N", "N", -1}}}}}};
        // Stored directly with a fixed received time; status 0 means it was stored.
        ASSERT_EQ(StoreUpload(seeded, call, "2026-03-04T10:30:00Z").status, 0);
    }
    const CommandRun report = Command("report --db '" + db + "'");
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("Harbour View Care Home (2210), route C2 Coastal route, count date "
                              "2026-03-04"),
              std::string::npos)
        << report.out;
    // A negative count on the care home's shelf: 30 - (-3) to order.
    EXPECT_NE(report.out.find("    -3     30     33"), std::string::npos) << report.out;
}

TEST(CommandLineTest, AnEmptyLaundryIsMadeAndFilledFromItsFiles) {
    TempDir dir;
    // The path is wrapped in single quotes once here, so every command line below can use it as
    // is.
    const std::string db = "'" + dir.Database("laundry.db") + "'";
    const std::string demo = "'" LAUNDRY_DEMO_DIR "'";
    EXPECT_EQ(Command("init --db " + db).status, 0);
    // init on a database that already exists fails with status 1 and says why.
    const CommandRun again = Command("init --db " + db);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("init makes a new database only"), std::string::npos) << again.out;

    // The dry run reads the demo folder and lists each file's rows, customers.csv with 1045 among
    // them. It reports 66 rows to add and writes nothing.
    const CommandRun dry = Command("masterdata import --dry-run --db " + db + " " + demo, false);
    EXPECT_EQ(dry.status, 0);
    EXPECT_NE(dry.out.find("+ customers.csv 1045\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("would add 66, change 0, remove 0 rows; nothing written"),
              std::string::npos)
        << dry.out;

    // A folder with a bad line: every problem named, nothing written.
    const std::string bad = dir.File("bad");
    std::filesystem::copy(LAUNDRY_DEMO_DIR, bad);
    { std::ofstream(bad + "/products.csv", std::ios::app) << "7,X\r\n"; }
    const CommandRun refused = Command("masterdata import --db " + db + " '" + bad + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("products.csv:23: has 2 fields, wants 5\n"), std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("1 problem(s) in " + bad + "; nothing changed"), std::string::npos)
        << refused.out;
    // The dry run and the refused import left the database without master data, so export fails
    // with status 1.
    EXPECT_EQ(Command("masterdata export --db " + db + " '" + dir.File("empty") + "'").status, 1);

    const CommandRun loaded = Command("masterdata import --db " + db + " " + demo, false);
    EXPECT_EQ(loaded.status, 0);
    EXPECT_NE(loaded.out.find("added 66, changed 0, removed 0 rows\n"), std::string::npos)
        << loaded.out;
    // After the real import, export succeeds and writes par_levels.csv among its files.
    EXPECT_EQ(Command("masterdata export --db " + db + " '" + dir.File("out") + "'").status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("out") + "/par_levels.csv"));
}

// Each case checks the exit status and one phrase of the message. Status 2 is for no arguments at
// all, and 1 for every other mistake here.
TEST(CommandLineTest, MistakesAreExplained) {
    TempDir dir;
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"", 2, "usage:"},
        {"seed --db '" + dir.File("x.db") + "'", 1, "either --demo or --synthetic N"},
        {"seed --synthetic many", 1, "--synthetic wants a number"},
        {"serve --port 70000", 1, "--port wants a number from 0 to 65535"},
        {"serve --db '" + dir.File("none.db") + "'", 1, "cannot open"},
        {"report --db '" + dir.File("none.db") + "'", 1, "cannot open"},
        {"serve --colour blue", 1, "unknown option --colour"},
        {"serve --header-timeout 0", 1, "--header-timeout wants a number from 1"},
        {"serve --log '" + dir.File("no/such/folder/x.log") + "'", 1, "cannot open the log"},
        {"masterdata import --db '" + dir.File("none.db") + "' " LAUNDRY_DEMO_DIR, 1,
         "cannot open"},
        {"masterdata export '" + dir.File("out") + "' --dry-run", 1, "usage: laundry-server"},
        {"masterdata import --db '" + dir.File("none.db") + "'", 1, "usage: laundry-server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = Command(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace laundry::test
