// The office pages, rendered by a real browser: the uploads page, a page
// at a time over a long history, and the pick list, also printed.
#include "LaundryTestSupport.h"
#include "OfficePages.h"
#include "Received.h"

#include <cstdio>
#include <fstream>

namespace laundry::test {
namespace {

class PageTest : public DemoServer {
protected:
    // Runs headless Chromium with the given action arguments on the office
    // page at path, as a logged-in browser gets it (fetched with the
    // session, then opened from a file: a headless browser cannot fill in
    // the login form); answers its standard output.
    std::string Chromium(const std::string& actionArgs, const std::string& path) {
        const HttpAnswer page = Get(path);
        EXPECT_EQ(page.status, 200) << path;
        // The page file takes m_runs + 1 before the profile name increments m_runs, so page-N.html
        // and chromium-profile-N belong to the same run; a separate profile per run keeps runs
        // from sharing browser state.
        const std::string file = dir.File("page-" + std::to_string(m_runs + 1) + ".html");
        std::ofstream(file, std::ios::binary) << page.body;
        const std::string url = "file://" + file;
        // timeout stops a hung browser after 120 seconds; stderr is dropped, so the output holds
        // only what the action writes; each path is wrapped in single quotes.
        const std::string command =
            std::string("timeout 120 '") + CHROMIUM_BROWSER +
            "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync "
            "--user-data-dir='" +
            dir.File("chromium-profile-" + std::to_string(++m_runs)) + "' " + actionArgs + " '" +
            url + "' 2>/dev/null";
        std::string out;
        // If popen fails the result is an empty string; otherwise output is read in 64 KiB chunks
        // until end of file.
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                out.append(buffer, n);
            }
            ::pclose(pipe);
        }
        return out;
    }

private:
    int m_runs = 0;
};

// The text of the first element after `from` whose opening tag holds `marker`.
std::string CellAfter(const std::string& dom, size_t from, const std::string& marker) {
    // Finds marker at or after from, then takes the text between the next '>' and the next '<';
    // for <td class="num count">12</td> that is "12". "<missing>" tells an absent marker from an
    // empty cell. The match may lie in a later row if this row lacks the marker.
    const size_t at = dom.find(marker, from);
    if (at == std::string::npos) {
        return "<missing>";
    }
    const size_t start = dom.find('>', at) + 1;
    return dom.substr(start, dom.find('<', start) - start);
}

TEST_F(PageTest, BrowserShowsTheCountsOfAnUpload) {
    // Skipped unless CHROMIUM_BROWSER names an absolute path.
    if (std::string(CHROMIUM_BROWSER).empty() || CHROMIUM_BROWSER[0] != '/') {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
    {
        // A name that must come out as text, not markup.
        auto db = OpenDb();
        // A department name full of markup, checked below to come out escaped.
        db->Exec("UPDATE departments SET name = 'Surgery <b>&</b> Theatre' WHERE id = 3012");
    }
    // The upload must be accepted with result 0 before the page can show its counts.
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);

    const std::string dom = Chromium("--dump-dom", "/");
    ASSERT_NE(dom.find("Received counts"), std::string::npos) << dom;
    EXPECT_NE(dom.find("St. Mary's Hospital (1045)"), std::string::npos);
    EXPECT_NE(dom.find("2026-03-04"), std::string::npos);

    const struct {
        int product;
        const char* count;
        const char* norm;
        // Order is norm minus count: 40 - 12 = 28, 25 - 30 = -5 for an item over its norm, 30 - 5
        // = 25. Product 104 shows "ordered" and no norm, with its order quantity as given.
        const char* order;
    } rows[] = {{101, "12", "40", "28"},
                {103, "30", "25", "-5"},
                {104, "ordered", "", "4"},
                {201, "5", "30", "25"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.product);
        const size_t tr = dom.find("data-product=\"" + std::to_string(row.product) + "\"");
        ASSERT_NE(tr, std::string::npos);
        EXPECT_EQ(CellAfter(dom, tr, "class=\"num count\""), row.count);
        EXPECT_EQ(CellAfter(dom, tr, "class=\"num norm\""), row.norm);
        EXPECT_EQ(CellAfter(dom, tr, "class=\"num order\""), row.order);
    }
    // The chart: one bar per department with its positive orders summed
    // (28 + 0 + 4 + 80 for the cupboard, 25 for the theatre store).
    EXPECT_NE(dom.find("<svg class=\"chart\""), std::string::npos);
    EXPECT_NE(dom.find("data-order=\"137\""), std::string::npos);
    // The department name arrived as text.
    EXPECT_EQ(dom.find("<b>"), std::string::npos);
    EXPECT_NE(dom.find("Surgery &lt;b&gt;&amp;&lt;/b&gt; Theatre"), std::string::npos);

    const std::string png = std::string(LAUNDRY_TEST_OUTPUT_DIR) + "/laundry-page.png";
    // The old screenshot is removed first so that a file left from an earlier run cannot pass the
    // check.
    std::remove(png.c_str());
    Chromium("--window-size=1000,700 --screenshot='" + png + "'", "/");
    std::ifstream shot(png, std::ios::binary);
    char signature[8] = {};
    shot.read(signature, 8);
    // A PNG starts with byte 0x89 followed by "PNG", so bytes 1 to 3 are compared.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "no screenshot at " << png;
}

TEST(PageText, EmptyLaundryAndRepeatsAreSaid) {
    // Rendered directly, without server or browser: an empty page and an upload whose customer and
    // date are unknown.
    EXPECT_NE(RenderPage(UploadPage{}, UploadFilter{}).find("No counts received yet."),
              std::string::npos);
    ReceivedUpload repeat;
    repeat.id = 2;
    repeat.repeatOf = 1;
    repeat.customerId = 77;
    repeat.countDate = "2026031";  // not a date: shown as it came
    const std::string page = RenderUploadSection(repeat);
    EXPECT_NE(page.find("repeat of upload 1"), std::string::npos);
    EXPECT_NE(page.find("customer id 77 (not in the master data)"), std::string::npos);
    EXPECT_NE(page.find("2026031"), std::string::npos);
    EXPECT_NE(RenderReport({repeat}).find("repeat of upload 1"), std::string::npos);
}

// The number of times text occurs in dom.
size_t Occurrences(const std::string& dom, const std::string& text) {
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = dom.find(text); at != std::string::npos; at = dom.find(text, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(PageTest, UploadsComeAPageAtATimeFilteredByDayCustomerAndRoute) {
    if (std::string(CHROMIUM_BROWSER).empty() || CHROMIUM_BROWSER[0] != '/') {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);
    {
        // A long history: 1,200 more uploads of the hospital, one a day.
        auto db = OpenDb();
        // Day k as YYYYMMDD, k days after 2022-01-01, written for each backend's date functions.
        const std::string day = db->IsPostgres()
                                    ? "to_char(DATE '2022-01-01' + k, 'YYYYMMDD')"
                                    : "strftime('%Y%m%d', '2022-01-01', '+' || k || ' days')";
        // The recursive query adds uploads for k = 1 to 1200, ids 2 to 1201 after the posted
        // upload; the second statement copies upload 1's lines to every newer upload.
        db->Exec(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 1200) "
            "INSERT INTO uploads(received_at, plant_code, pda_code, app_version, customer_id, "
            "day_nr, route_id, count_date, confirmation) "
            "SELECT '2022-01-01T06:00:00Z', 'NSL', 'HH01', '7.03', 501, 3, 801, " +
            day +
            ", 'Y' FROM n;"
            "INSERT INTO upload_lines SELECT u.id, l.department_id, l.cp_id, l.seq, "
            "l.product_id, l.order_item, l.entered, l.count, l.norm_level, l.order_qty, "
            "l.fixed_order, l.allocated, l.sequence_changed FROM uploads u, upload_lines l "
            "WHERE u.id > 1 AND l.upload_id = 1;");
    }
    const std::string newest = Chromium("--dump-dom", "/");
    EXPECT_EQ(Occurrences(newest, "<section class=\"upload\""), kUploadsPerPage) << newest;
    EXPECT_NE(newest.find("id=\"upload-1201\""), std::string::npos);
    const size_t link = newest.find("rel=\"next\" href=\"");
    ASSERT_NE(link, std::string::npos);
    // 17 is the length of rel="next" href=", so the substring is the href up to its closing quote.
    std::string older = newest.substr(link + 17, newest.find('"', link + 17) - link - 17);
    // The href is HTML-escaped in the DOM; its &amp; must become & before it is fetched as a path.
    for (size_t at = older.find("&amp;"); at != std::string::npos; at = older.find("&amp;")) {
        older.replace(at, 5, "&");
    }
    const std::string second = Chromium("--dump-dom", older);
    EXPECT_EQ(Occurrences(second, "<section class=\"upload\""), kUploadsPerPage);
    EXPECT_NE(second.find("id=\"upload-1151\""), std::string::npos);
    // The second page starts below the newest upload, so upload 1201 must not appear on it again.
    EXPECT_EQ(second.find("id=\"upload-1201\""), std::string::npos);

    const struct {
        std::string query;
        size_t sections;
    } filters[] = {{"?day=2026-03-04", 1},
                   {"?customer=2210", 0},
                   {"?route=R7&day=2022-01-02", 1},
                   {"?customer=1045&route=C2", 0}};
    for (const auto& f : filters) {
        const HttpAnswer answer = Get("/" + f.query);
        EXPECT_EQ(Occurrences(answer.body, "<section class=\"upload\""), f.sections) << f.query;
    }
    // A day that is not a date is refused with 400, not treated as no filter.
    EXPECT_EQ(Get("/?day=tomorrow").status, 400);
}

TEST_F(PageTest, PickListSumsWhatToPackPerCustomerDepartmentAndProduct) {
    if (std::string(CHROMIUM_BROWSER).empty() || CHROMIUM_BROWSER[0] != '/') {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
    {
        // The care home is delivered on the same route as the hospital.
        auto db = OpenDb();
        // Gives the care home's route the hospital's code, so one route filter covers both
        // customers.
        db->Exec("UPDATE routes SET code = 'R7' WHERE id = 802");
    }
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);
    // A later count of the hospital, rejected by the office: not packed.
    UploadLines rejected = HospitalCount();
    // A second hospital count with another quantity; it is stored, then marked rejected in the
    // database so it must not be packed.
    rejected.confirmation = "N";
    rejected.depts[0].cps[0].prds[0].q = "2";
    Post("mervoTransferCounts5", UploadRequest(rejected));
    ASSERT_EQ(Count("SELECT count(*) FROM uploads"), 2);
    {
        auto db = OpenDb();
        db->Exec("UPDATE uploads SET decision = 'rejected' WHERE id = 2");
    }
    UploadLines care;
    care.custId = "502";
    care.routeId = "802";
    // Care home department 3101, point 50: count items 401 and 402, and 6 of order item 403.
    care.depts = {{3101, 0, {{50, {{401, "N", "10"}, {402, "N", "45"}, {403, "Y", "6", "Y"}}}}}};
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(care)).body), 0);

    const std::string url = "/picklist?day=2026-03-04&route=R7";
    const std::string dom = Chromium("--dump-dom", url);
    ASSERT_NE(dom.find("Pick list"), std::string::npos) << dom;
    const size_t hospital = dom.find("data-customer=\"1045\"");
    const size_t careHome = dom.find("data-customer=\"2210\"");
    const size_t totals = dom.find("class=\"totals\"");
    // The page must list the hospital, then the care home, then the totals; the offsets below
    // depend on this order.
    ASSERT_TRUE(hospital < careHome && careHome < totals) << dom;
    // Per customer: the count items up to their PAR level, the order items
    // as ordered; nothing for what is full.
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"BS-W\"", hospital), "class=\"num qty\""), "28");
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"TW-H\"", hospital), "class=\"num qty\""), "80");
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"BL-G\"", hospital), "class=\"num qty\""), "4");
    // Searching only the hospital's slice shows that a product filled to its level gets no line.
    EXPECT_EQ(dom.substr(hospital, careHome - hospital).find("data-code=\"PC-W\""),
              std::string::npos);
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"BS-W\"", careHome), "class=\"num qty\""), "20");
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"CL-P\"", careHome), "class=\"num qty\""), "6");
    // The totals add the two customers' bed sheets of one code and size.
    EXPECT_EQ(CellAfter(dom, dom.find("data-code=\"BS-W\"", totals), "class=\"num qty\""), "48");
    EXPECT_EQ(Occurrences(dom.substr(totals), "<tr data-code="), 5u);

    // Printed from the browser: a PDF.
    const std::string pdf = std::string(LAUNDRY_TEST_OUTPUT_DIR) + "/pick-list.pdf";
    std::remove(pdf.c_str());
    Chromium("--no-pdf-header-footer --print-to-pdf='" + pdf + "'", url);
    std::ifstream printed(pdf, std::ios::binary);
    char signature[5] = {};
    printed.read(signature, 4);
    // The array has 5 bytes for 4 read, so a NUL ends the string.
    EXPECT_EQ(std::string(signature), "%PDF") << "no PDF at " << pdf;

    // A day without uploads on the route gives the empty-list text, not an error.
    EXPECT_NE(Get("/picklist?day=2026-03-05&route=R7").body.find("Nothing to pack"),
              std::string::npos);
    EXPECT_EQ(Get("/picklist?day=soon&route=R7").status, 400);
}

TEST_F(PageTest, ParAdviceAndDevicesShowInABrowser) {
    if (std::string(CHROMIUM_BROWSER).empty() || CHROMIUM_BROWSER[0] != '/') {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
    // Two counts of the care home's bed sheets (PAR 30): 10, then 6 two
    // days later, so 24 used in 2 days; 12 a day * 1.25 * 3 days = 45.
    for (const auto& [date, sheets] : {std::pair{"20260302", "10"}, std::pair{"20260304", "6"}}) {
        UploadLines care;
        care.custId = "502";
        care.routeId = "802";
        care.countDate = date;
        care.depts = {{3101, 0, {{50, {{401, "N", sheets}, {402, "N", "45"}}}}}};
        ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(care)).body), 0);
    }
    const std::string url = "/par?customer=2210";
    const std::string dom = Chromium("--dump-dom", url);
    const size_t sheets = dom.find("data-product=\"401\"");
    ASSERT_NE(sheets, std::string::npos) << dom;
    // The suggestion 45 against PAR 30 gives the change "add 15".
    EXPECT_EQ(CellAfter(dom, sheets, "class=\"num suggested\""), "45");
    EXPECT_EQ(CellAfter(dom, sheets, "class=\"num change\""), "add 15");
    // The accept form must come after the product's row.
    EXPECT_NE(dom.find("<form method=\"post\" action=\"/par/accept?", sheets), std::string::npos);
    const std::string png = std::string(LAUNDRY_TEST_OUTPUT_DIR) + "/par-advice.png";
    std::remove(png.c_str());
    Chromium("--window-size=1200,600 --screenshot='" + png + "'", url);
    std::ifstream shot(png, std::ios::binary);
    char signature[8] = {};
    shot.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "no screenshot at " << png;

    const std::string devices = Chromium("--dump-dom", "/devices");
    const size_t hh01 = devices.find("data-pda=\"HH01\"");
    ASSERT_NE(hh01, std::string::npos) << devices;
    // HH01's export cell names upload 2, the second of the two counts posted above.
    EXPECT_NE(CellAfter(devices, hh01, "class=\"export\"").find("(upload 2)"), std::string::npos);
}

}  // namespace
}  // namespace laundry::test
