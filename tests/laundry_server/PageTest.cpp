// The read-only page, rendered by a real browser.
#include "LaundryTestSupport.h"
#include "Received.h"

#include <cstdio>
#include <fstream>

namespace laundry::test {
namespace {

class PageTest : public DemoServer {
protected:
    // Runs headless Chromium on the URL with the given action arguments;
    // answers its standard output.
    std::string Chromium(const std::string& actionArgs, const std::string& url) {
        const std::string command =
            std::string("timeout 120 '") + CHROMIUM_BROWSER +
            "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync "
            "--user-data-dir='" +
            dir.File("chromium-profile-" + std::to_string(++m_runs)) + "' " + actionArgs + " '" +
            url + "' 2>/dev/null";
        std::string out;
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

    std::string PageUrl() const {
        return "http://127.0.0.1:" + std::to_string(service->Port()) + "/";
    }

private:
    int m_runs = 0;
};

// The text of the first element after `from` whose opening tag holds `marker`.
std::string CellAfter(const std::string& dom, size_t from, const std::string& marker) {
    const size_t at = dom.find(marker, from);
    if (at == std::string::npos) {
        return "<missing>";
    }
    const size_t start = dom.find('>', at) + 1;
    return dom.substr(start, dom.find('<', start) - start);
}

TEST_F(PageTest, BrowserShowsTheCountsOfAnUpload) {
    if (std::string(CHROMIUM_BROWSER).empty() || CHROMIUM_BROWSER[0] != '/') {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
    {
        // A name that must come out as text, not markup.
        auto db = OpenDb();
        db->Exec("UPDATE departments SET name = 'Surgery <b>&</b> Theatre' WHERE id = 3012");
    }
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);

    const std::string dom = Chromium("--dump-dom", PageUrl());
    ASSERT_NE(dom.find("Received counts"), std::string::npos) << dom;
    EXPECT_NE(dom.find("St. Mary's Hospital (1045)"), std::string::npos);
    EXPECT_NE(dom.find("2026-03-04"), std::string::npos);

    const struct {
        int product;
        const char* count;
        const char* norm;
        const char* order;
    } rows[] = {{101, "12", "40", "28"},
                {103, "30", "25", "-5"},
                {104, "", "0", "4"},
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
    std::remove(png.c_str());
    Chromium("--window-size=1000,700 --screenshot='" + png + "'", PageUrl());
    std::ifstream shot(png, std::ios::binary);
    char signature[8] = {};
    shot.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "no screenshot at " << png;
}

TEST(PageText, EmptyLaundryAndRepeatsAreSaid) {
    EXPECT_NE(RenderPage({}).find("No counts received yet."), std::string::npos);
    ReceivedUpload repeat;
    repeat.id = 2;
    repeat.repeatOf = 1;
    repeat.customerId = 77;
    repeat.countDate = "2026031";  // not a date: shown as it came
    const std::string page = RenderPage({repeat});
    EXPECT_NE(page.find("repeat of upload 1"), std::string::npos);
    EXPECT_NE(page.find("customer id 77 (not in the master data)"), std::string::npos);
    EXPECT_NE(page.find("2026031"), std::string::npos);
    EXPECT_NE(RenderReport({repeat}).find("repeat of upload 1"), std::string::npos);
}

}  // namespace
}  // namespace laundry::test
