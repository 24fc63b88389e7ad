// Uploads: what is stored, the status codes, one transaction per upload.
#include "LaundryTestSupport.h"

#include <algorithm>
#include <thread>

namespace laundry::test {
namespace {

class UploadTest : public DemoServer {
protected:
    // Posts the upload as a mervoTransferCounts5 call and insists on HTTP 200. Data errors must
    // come back as a result code inside a normal answer, not as an HTTP error. The code is taken
    // from the body by ResultOf.
    int Send(const UploadLines& upload) {
        const auto answer = Post("mervoTransferCounts5", UploadRequest(upload));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return ResultOf(answer.body);
    }
};

TEST_F(UploadTest, StoresEveryLineWithCountNormAndOrder) {
    ASSERT_EQ(Send(HospitalCount()), 0);

    // The database is opened separately from the server, so these checks read only what was
    // committed.
    auto db = OpenDb();
    Stmt head(*db,
              "SELECT plant_code, pda_code, app_version, customer_id, day_nr, route_id, "
              "count_date, confirmation, repeat_of FROM uploads");
    ASSERT_TRUE(head.Step());
    EXPECT_EQ(head.Text(0), "NSL");
    EXPECT_EQ(head.Text(1), "HH01");
    EXPECT_EQ(head.Text(2), "7.03");
    EXPECT_EQ(head.Int(3), 501);
    EXPECT_EQ(head.Int(4), 3);
    EXPECT_EQ(head.Int(5), 801);
    EXPECT_EQ(head.Text(6), "20260304");
    EXPECT_EQ(head.Text(7), "Y");
    // repeat_of is NULL because this is the first count of its route and count date.
    EXPECT_FALSE(head.OptInt(8));
    EXPECT_FALSE(head.Step());

    // The occupancy sent for department 3012 is stored unchanged, as 85.
    EXPECT_EQ(Count("SELECT occ FROM upload_departments WHERE department_id = 3012"), 85);

    // Count items order up to the norm level (negative when over it); an
    // order item's entry is the order.
    Stmt lines(*db,
               "SELECT cp_id, seq, product_id, entered, count, norm_level, order_qty, "
               "fixed_order, allocated FROM upload_lines ORDER BY cp_id, seq");
    // Row mirrors the nine selected columns in order. The optional fields are the columns that may
    // be NULL, read through OptInt.
    struct Row {
        std::int64_t cp, seq, product;
        const char* entered;
        std::optional<std::int64_t> count, norm, order;
        const char* fixed;
        std::int64_t allocated;
    };
    // Worked numbers: product 101 has norm 40 and count 12, so its order is 28. Product 103 has
    // norm 25 and count 30, so its order is -5. Product 104 is the fixed order item: its entry 4
    // leaves count NULL and norm 0 and becomes the order. Only product 105 carries an allocation,
    // 70; the other lines hold -1.
    const Row expected[] = {
        {40, 1, 101, "12", 12, 40, 28, "N", -1}, {40, 2, 102, "60", 60, 60, 0, "N", -1},
        {40, 3, 103, "30", 30, 25, -5, "N", -1}, {40, 4, 104, "4", std::nullopt, 0, 4, "Y", -1},
        {40, 5, 105, "0", 0, 80, 80, "N", 70},   {41, 1, 201, "5", 5, 30, 25, "N", -1},
    };
    for (const Row& row : expected) {
        SCOPED_TRACE(row.product);
        ASSERT_TRUE(lines.Step());
        EXPECT_EQ(lines.Int(0), row.cp);
        EXPECT_EQ(lines.Int(1), row.seq);
        EXPECT_EQ(lines.Int(2), row.product);
        EXPECT_EQ(lines.Text(3), row.entered);
        EXPECT_EQ(lines.OptInt(4), row.count);
        EXPECT_EQ(lines.OptInt(5), row.norm);
        EXPECT_EQ(lines.OptInt(6), row.order);
        EXPECT_EQ(lines.Text(7), row.fixed);
        EXPECT_EQ(lines.Int(8), row.allocated);
    }
    EXPECT_FALSE(lines.Step());
    // The summary line carries the plant, the PDA, the result code, the new upload's id and the
    // number of stored lines, which is the six rows checked above.
    EXPECT_NE(log.str().find("upload plant=NSL pda=HH01 status=0 upload=1 lines=6"),
              std::string::npos)
        << log.str();
}

// Each case changes one field of the otherwise accepted HospitalCount. The codes are 1 for an
// unknown plant, 2 for an unknown PDA, 3 for a PDA of another application, 4 for no department and
// 5 for any data error. logged is a substring that must appear in the last log line. The empty
// default matches any line.
TEST_F(UploadTest, StatusCodesFromTheLaundrysData) {
    struct Case {
        const char* what;
        UploadLines upload;
        int status;
        const char* logged = "";
    };
    std::vector<Case> cases;
    // A fresh HospitalCount is built for each case, so one case's change never carries into the
    // next.
    auto with = [](auto change) {
        UploadLines upload = HospitalCount();
        change(upload);
        return upload;
    };
    // Returns a reference to the first product line of the first consumption point of the first
    // department, so each case can edit it in place.
    auto prd = [](UploadLines& s) -> PrdLine& { return s.depts[0].cps[0].prds[0]; };
    cases.push_back({"unknown plant", with([](UploadLines& s) { s.plant = "XYZ"; }), 1});
    cases.push_back({"unknown PDA", with([](UploadLines& s) { s.pda = "HH99"; }), 2});
    cases.push_back(
        {"PDA of another application", with([](UploadLines& s) { s.pda = "SC02"; }), 3});
    cases.push_back({"no department", with([](UploadLines& s) { s.depts.clear(); }), 4});
    cases.push_back({"route of another customer",
                     with([](UploadLines& s) { s.routeId = "802"; }), 5, "route 802"});
    cases.push_back({"customer number not a number",
                     with([](UploadLines& s) { s.custId = "5x1"; }), 5, "custID"});
    cases.push_back({"quantity not a number", with([&](UploadLines& s) { prd(s).q = "1O"; }), 5,
                     "q is not a number"});
    // What the device's entry fields cannot produce.
    cases.push_back({"count over four digits", with([&](UploadLines& s) { prd(s).q = "10000"; }),
                     5, "q is out of range"});
    // A value too long for 64 bits fails as "not a number". The smallest 64-bit value below parses
    // and is then refused as "out of range", so parsing and the range check are separate steps.
    cases.push_back({"count beyond 64 bits",
                     with([&](UploadLines& s) { prd(s).q = "99999999999999999999"; }), 5,
                     "q is not a number"});
    cases.push_back({"smallest 64-bit count",
                     with([&](UploadLines& s) { prd(s).q = "-9223372036854775808"; }), 5,
                     "q is out of range"});
    cases.push_back({"negative count where the customer allows none",
                     with([&](UploadLines& s) { prd(s).q = "-5"; }), 5, "negative count -5"});
    // prds[3] is product 104, the order item. Its entry is the order quantity, and it has its own
    // range check.
    cases.push_back({"order item far too large",
                     with([](UploadLines& s) { s.depts[0].cps[0].prds[3].q = "99999999999"; }),
                     5, "q is out of range"});
    cases.push_back({"allocated beyond its field",
                     with([&](UploadLines& s) { prd(s).a = 1000000; }), 5, "element a"});
    cases.push_back({"occupancy over 999",
                     with([](UploadLines& s) { s.depts[0].occ = 1000; }), 5, "element occ"});
    cases.push_back({"order kind neither Y nor N",
                     with([&](UploadLines& s) { prd(s).o = "X"; }), 5, "element o"});
    cases.push_back({"day 0", with([](UploadLines& s) { s.dayNr = 0; }), 5, "dayNr"});
    cases.push_back({"day 8", with([](UploadLines& s) { s.dayNr = 8; }), 5, "dayNr"});
    cases.push_back({"empty count date", with([](UploadLines& s) { s.countDate = ""; }), 5,
                     "count date"});
    cases.push_back({"31 February", with([](UploadLines& s) { s.countDate = "20260231"; }), 5,
                     "count date"});
    cases.push_back({"count date with a dash",
                     with([](UploadLines& s) { s.countDate = "2026-03-04"; }), 5, "count date"});
    cases.push_back({"consumption point of another customer's route",
                     with([](UploadLines& s) { s.depts[0].cps[0].cpId = 50; }), 5,
                     "consumption point 50"});
    cases.push_back({"unknown consumption point",
                     with([](UploadLines& s) { s.depts[0].cps[0].cpId = 999; }), 5,
                     "consumption point 999"});
    cases.push_back({"department of another route",
                     with([](UploadLines& s) { s.depts[0].deptId = 3101; }), 5,
                     "department 3101"});
    cases.push_back({"unknown product", with([&](UploadLines& s) { prd(s).i = 777; }), 5,
                     "product 777"});
    cases.push_back({"product of another consumption point",
                     with([&](UploadLines& s) { prd(s).i = 201; }), 5, "product 201"});
    // Duplicating the whole first consumption point repeats its cpId within one department.
    cases.push_back({"the same consumption point twice",
                     with([](UploadLines& s) { s.depts[0].cps.push_back(s.depts[0].cps[0]); }),
                     5, "twice"});
    // All cases run against one server in turn. Because none of them may store anything, each case
    // starts from the same empty database.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(c.upload), c.status);
        const std::string logged = log.str();
        // The log ends with a newline, so searching back from size() - 2 skips that final newline
        // and finds the one before the last line; + 1 starts just after it. With a single line
        // rfind returns npos, + 1 wraps to 0, and last is the whole log.
        const std::string last = logged.substr(logged.rfind('\n', logged.size() - 2) + 1);
        EXPECT_NE(last.find(std::string("status=") + std::to_string(c.status)),
                  std::string::npos)
            << last;
        EXPECT_NE(last.find(c.logged), std::string::npos) << last;
    }
    // No rejected upload left a row in any of the three tables, so a refusal stores nothing, not
    // even the head.
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM upload_lines"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM upload_departments"), 0);
}

TEST_F(UploadTest, BytesThatAreNotUtf8AreADataError) {
    const std::string good = UploadRequest(HospitalCount());
    // Each sequence is a byte string that is not valid UTF-8. They are inserted one at a time into
    // an otherwise accepted body.
    const std::string cases[] = {"\xff", "\xc3(", "\xed\xa0\x80", "\xc0\xaf"};
    for (const std::string& bytes : cases) {
        std::string body = good;
        // 11 is the length of "<String_4>Y", so the bytes land inside that element's text, right
        // after the Y.
        body.insert(body.find("<String_4>Y") + 11, bytes);
        const auto answer = Post("mervoTransferCounts5", body);
        EXPECT_EQ(ResultOf(answer.body), 5) << answer.body;
    }
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 0);
    // Real UTF-8 is stored as it came.
    std::string accented = good;
    // Replacing the whole 11-character "<String_4>Y" makes the confirmation exactly the two bytes
    // of é. The query below finds those bytes stored unchanged.
    accented.replace(accented.find("<String_4>Y"), 11, "<String_4>\xc3\xa9");
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", accented).body), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE confirmation = '\xc3\xa9'"), 1);
}

TEST_F(UploadTest, RepeatOfACountIsStoredAndAnsweredWithSix) {
    UploadLines first = HospitalCount();
    ASSERT_EQ(Send(first), 0);
    // The device deletes its counts on 6, so the repeat must be kept whole.
    UploadLines repeat = HospitalCount();
    // Only one count differs. Same route and same count date make this a repeat, whatever its
    // contents.
    repeat.depts[0].cps[0].prds[0].q = "9";
    EXPECT_EQ(Send(repeat), 6);
    // Upload 1 is the first count and upload 2 is its repeat, linked by repeat_of = 1. Upload 2
    // keeps its own count of 9 rather than the first upload's 12.
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE repeat_of = 1"), 1);
    EXPECT_EQ(Count("SELECT count FROM upload_lines WHERE upload_id = 2 AND product_id = 101"), 9);
    // Another count date is a new count.
    UploadLines nextDay = HospitalCount();
    nextDay.countDate = "20260305";
    // A new count date counts as a new first count, so the answer is 0 again.
    EXPECT_EQ(Send(nextDay), 0);
}

TEST_F(UploadTest, TwoUploadsOfTheSameRouteAtOnceAreNotMixed) {
    UploadLines a = HospitalCount();
    UploadLines b = HospitalCount();
    // Every line of b's first consumption point is entered as 7, which none of a's lines (12, 60,
    // 30, 4, 0) uses. This lets the last query tell the two uploads apart.
    for (auto& prd : b.depts[0].cps[0].prds) {
        prd.q = "7";
    }
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        // Appending the round number gives each round its own count date. The pair in a round
        // competes only with each other.
        a.countDate = b.countDate = "2026031" + std::to_string(round);
        int statusA = -1, statusB = -1;
        std::thread ta([&] { statusA = Send(a); });
        std::thread tb([&] { statusB = Send(b); });
        ta.join();
        tb.join();
        // Whichever thread's upload is stored first gets 0 and the other gets 6. Two zeros would
        // mean two first counts for one day.
        EXPECT_EQ(std::min(statusA, statusB), 0);
        EXPECT_EQ(std::max(statusA, statusB), 6);
    }
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 2 * kRounds);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE repeat_of IS NULL"), kRounds);
    // Each upload holds all of its own lines and none of the other's.
    EXPECT_EQ(Count("SELECT count(*) FROM (SELECT upload_id FROM upload_lines GROUP BY upload_id "
                    "HAVING count(*) <> 6) AS wrong"),
              0);
    // Consumption point 40 has five lines. An upload therefore has either none of them entered as
    // 7 (a) or all five (b); any other number means lines of the two uploads were mixed.
    EXPECT_EQ(Count("SELECT count(*) FROM (SELECT upload_id FROM upload_lines WHERE cp_id = 40 "
                    "GROUP BY upload_id "
                    "HAVING sum(CASE entered WHEN '7' THEN 1 ELSE 0 END) NOT IN (0, 5)) AS mixed"),
              0);
}

// Two servers on one database (on PostgreSQL, as two machines of a laundry
// group run) storing counts at once: every count is stored, and of the counts
// of one route and day exactly one is the first and the others its repeats.
TEST_F(UploadTest, TwoServersOnOneDatabaseKeepOneFirstCountPerDay) {
    std::ostringstream otherLog;
    ServiceOptions options = DefaultOptions();
    options.log = &otherLog;
    // The second Service reads the same DefaultOptions, so it uses the same database, but it
    // writes to its own log. Uploads alternate between the two servers by i % 2.
    Service other(options);
    std::string error;
    ASSERT_TRUE(other.Start(&error)) << error;
    constexpr int kUploads = 24;
    constexpr int kDays = 3;
    std::vector<int> results(kUploads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kUploads; ++i) {
        threads.emplace_back([&, i] {
            UploadLines upload = HospitalCount();
            // i % kDays spreads the 24 uploads evenly over three count dates, eight each. The
            // expected result is three answers of 0 and twenty-one of 6.
            upload.countDate = "2026031" + std::to_string(i % kDays);
            httplib::Client client("127.0.0.1", i % 2 ? other.Port() : service->Port());
            const auto answer =
                client.Post((service->EndpointPath() + "?WSDL").c_str(),
                            httplib::Headers{{"SOAPAction", "\"mervoTransferCounts5\""}},
                            UploadRequest(upload), "text/xml; charset=utf-8");
            // -1 marks a request that got no HTTP answer at all, so it counts as neither 0 nor 6.
            results[i] = answer ? ResultOf(answer->body) : -1;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), kDays);
    EXPECT_EQ(std::count(results.begin(), results.end(), 6), kUploads - kDays);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), kUploads);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE repeat_of IS NULL"), kDays);
    // Every repeat must point at a first count of its own date, and that first count must not
    // itself be a repeat.
    EXPECT_EQ(Count("SELECT count(*) FROM uploads u JOIN uploads f ON f.id = u.repeat_of "
                    "WHERE f.count_date <> u.count_date OR f.repeat_of IS NOT NULL"),
              0);
}

// PostgreSQL restarted, or the network between cut: the server's idle
// connections are gone, and the next upload is stored on new ones.
TEST_F(UploadTest, CutConnectionsToPostgresqlAreOpenedAgain) {
    if (!TestPostgres()) {
        GTEST_SKIP() << "a SQLite file has no connection to lose";
    }
    ASSERT_EQ(Send(HospitalCount()), 0);
    // Ends every other session with this connection's application_name, which takes in the
    // server's idle pooled connections. The test's own session is excluded by pid.
    OpenDb()->Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE application_name = current_setting('application_name') "
        "AND pid <> pg_backend_pid()");
    UploadLines next = HospitalCount();
    // Another count date keeps the expected answer at 0 rather than 6.
    next.countDate = "20260305";
    EXPECT_EQ(Send(next), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 2);
}

TEST_F(UploadTest, LockedDatabaseGivesAFaultForThatRequestOnly) {
    ServiceOptions options = DefaultOptions();
    // With a 20 ms busy timeout the locked request gives up quickly instead of waiting.
    options.busyTimeoutMs = 20;
    Restart(options);
    {
        Db other(dbPath, Db::Mode::ReadWrite);
        // On PostgreSQL an explicit table lock is held inside an open transaction; on SQLite an
        // exclusive transaction is. Either lock lasts until the ROLLBACK below.
        other.Exec(other.IsPostgres() ? "BEGIN; LOCK TABLE uploads, plants" : "BEGIN EXCLUSIVE");
        const auto answer = Post("mervoTransferCounts5", UploadRequest(HospitalCount()));
        EXPECT_EQ(answer.status, 500);
        EXPECT_NE(answer.body.find("env:Fault"), std::string::npos);
        // The device hears that it may try again; what the database said is
        // logged.
        EXPECT_NE(answer.body.find("laundry database is not available"), std::string::npos)
            << answer.body;
        // The database's own wording must not reach the device; it appears only in the server's
        // log, checked next.
        EXPECT_EQ(answer.body.find("lock"), std::string::npos) << answer.body;
        const char* said = other.IsPostgres() ? "lock timeout" : "database is locked";
        EXPECT_NE(log.str().find(said), std::string::npos) << log.str();

        // Nor can a server start on it: it would not be able to store uploads.
        ServiceOptions second = options;
        // The second server starts with the same options while the lock is still held, and its
        // start must fail with a message naming the lock.
        Service blocked(second);
        std::string error;
        EXPECT_FALSE(blocked.Start(&error));
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
        other.Exec("ROLLBACK");
    }
    // Once the lock is released the same server stores the next upload, so the failed request left
    // it in working order.
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);
}

TEST_F(UploadTest, UploadsBehindASlowDiskWaitInLineAndAreCommittedTogether) {
    if (TestPostgres()) {
        GTEST_SKIP() << "the slow disk is a SQLite VFS";
    }
    SyncGate gate;
    ServiceOptions options = DefaultOptions();
    options.sqliteVfs = SyncGate::kVfs;
    options.busyTimeoutMs = 1;  // a writer waiting on another's lock would fail at once
    Restart(options);
    // Shut blocks syncing in the SyncGate VFS. The first group of writes that reaches a sync waits
    // at the gate.
    gate.Shut();
    constexpr int kHandhelds = 20;
    std::vector<int> results(kHandhelds, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kHandhelds; ++i) {
        threads.emplace_back([&, i] {
            UploadLines upload = HospitalCount();
            // "202603" plus 10 + i gives twenty distinct count dates, so every upload is a first
            // count and should answer 0.
            upload.countDate = "202603" + std::to_string(10 + i);
            results[i] = ResultOf(Post("mervoTransferCounts5", UploadRequest(upload)).body);
        });
    }
    // One group of uploads is syncing, every other one waits behind it.
    while (gate.Waiting() == 0 || service->Store()->WritesUnfinished() < kHandhelds) {
        std::this_thread::yield();
    }
    // Nothing can have committed yet, because the only sync is held at the gate.
    EXPECT_EQ(service->Store()->Commits(), 0u);
    gate.Open();
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(results, std::vector<int>(kHandhelds, 0));
    // Twenty uploads end in at most two commits, which shows the waiting writes were committed as
    // one group.
    EXPECT_LE(service->Store()->Commits(), 2u) << "the group syncing, then all the rest";
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), kHandhelds);
    // A 1 ms busy timeout means any writer that waited on another's lock would have logged a
    // fault, so an empty result shows the uploads queued inside the server instead.
    EXPECT_EQ(log.str().find("fault"), std::string::npos) << log.str();
}

TEST_F(UploadTest, LoggedValuesCannotForgeALineOrReachTheTerminal) {
    UploadLines upload = HospitalCount();
    // The plant value carries a newline, a made-up log prefix and a terminal escape sequence.
    // Unescaped, it would show up as a second, successful upload line.
    upload.plant = "NSL\n2026-03-04T10:30:00Z upload plant=NSL pda=HH01 status=0\x1b[2J";
    upload.pda = "HH01 status=0";
    // The plant is unknown, so the answer is 1 and a single log line is written.
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(upload)).body), 1);
    const std::string logged = log.str();
    // Exactly one newline in the log: the one that ends the real line.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
    EXPECT_NE(logged.find("plant=NSL\\x0A2026-03-04T10:30:00Z\\x20upload"), std::string::npos)
        << logged;
    // The escape byte appears as \x1B. The space in the PDA value is written as \x20, so its
    // "status=0" cannot pass for a field; the real status=1 follows it.
    EXPECT_NE(logged.find("\\x1B[2J pda=HH01\\x20status=0 status=1 "), std::string::npos)
        << logged;
}

}  // namespace
}  // namespace laundry::test
