// PAR advice: the rule on a known history, and an accepted suggestion
// reaching the handhelds' next download.
#include "LaundryTestSupport.h"
#include "ParAdvice.h"

#include <regex>

namespace laundry::test {
namespace {

TEST(ParRule, UsageBetweenCountsGivesTheSuggestionAndTheCheck) {
    // Counted on days 0, 2, 4 and 7, filled up to 40 after each count:
    // usage 40 - 16 = 24, 40 - 10 = 30, 40 - 4 = 36, in all 90 over 7 days.
    const std::vector<CountPoint> history = {{0, 10, 30}, {2, 16, 24}, {4, 10, 30}, {7, 4, 36}};
    const struct {
        double factor;
        int gap;
        std::int64_t suggested;  // round(90 / 7 * factor * gap days)
        int gapUsed;
        bool below;  // under 36, the highest of three usages (95th percentile)
    } cases[] = {
        {1.25, 3, 48, 3, false},  // 48.2
        {1.25, 2, 32, 2, true},   // 32.1
        {1.30, 1, 17, 1, true},   // 16.7
        {1.00, 0, 26, 2, true},   // no delivery days: the median interval, 2 days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor * 10 + c.gap);
        const auto stats = SuggestPar(history, c.factor, c.gap);
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->intervals, 3);
        EXPECT_NEAR(stats->dailyUsage, 90.0 / 7, 1e-9);
        EXPECT_EQ(stats->highUsage, 36);
        EXPECT_EQ(stats->gapDays, c.gapUsed);
        EXPECT_EQ(stats->suggested, c.suggested);
        EXPECT_EQ(stats->belowHighUsage, c.below);
    }
    EXPECT_FALSE(SuggestPar({{0, 10, 30}}, 1.25, 3));  // one count: no interval yet
    // More linen at the next count than after the delivery: no usage, no PAR.
    EXPECT_EQ(SuggestPar({{0, 10, 0}, {1, 12, 0}}, 1.25, 3)->suggested, 0);

    const struct {
        std::vector<int> days;
        int gap;
    } routes[] = {{{1, 3, 5}, 3}, {{1, 2, 3, 4, 5, 6, 7}, 1}, {{4}, 7}, {{2, 6}, 4}, {{}, 0}};
    for (const auto& r : routes) {
        EXPECT_EQ(LongestDeliveryGap(r.days), r.gap) << r.days.size();
    }
    const struct {
        const char* text;
        std::optional<double> factor;
    } factors[] = {{"1.25", 1.25}, {"2", 2.0}, {"1.255", std::nullopt},
                   {"0.9", std::nullopt}, {"1,25", std::nullopt}, {"", std::nullopt}};
    for (const auto& f : factors) {
        EXPECT_EQ(ParseParFactor(f.text), f.factor) << f.text;
    }
}

class ParAdviceTest : public DemoServer {
protected:
    // The care home's cupboard (route C2, Mon Wed Fri): bed sheets 401 at
    // PAR 30, bath towels 402 at PAR 45, an order item 403.
    int Counted(const std::string& date, int day, const char* sheets, const char* cases,
              const std::string& confirmation = "Y") {
        UploadLines care;
        care.custId = "502";
        care.routeId = "802";
        care.countDate = date;
        care.dayNr = day;
        care.confirmation = confirmation;
        care.depts = {{3101, 0, {{50, {{401, "N", sheets}, {402, "N", cases}, {403, "Y", "6", "Y"}}}}}};
        return ResultOf(Post("mervoTransferCounts5", UploadRequest(care)).body);
    }
    // As the page's buttons send it: the session, from the page's own site.
    int PostTo(const std::string& path, const std::string& origin = "") {
        httplib::Headers headers = OfficeCookie();
        headers.emplace("Origin",
                        origin.empty() ? "http://127.0.0.1:" + std::to_string(service->Port())
                                       : origin);
        httplib::Client client("127.0.0.1", service->Port());
        const auto res = client.Post(path.c_str(), headers, "", "text/plain");
        return res ? res->status : 0;
    }
    // The text of the cell of class cls in the row of the product.
    static std::string Cell(const std::string& html, int product, const std::string& cls) {
        const size_t row = html.find("data-product=\"" + std::to_string(product) + "\"");
        if (row == std::string::npos) {
            return "<no row>";
        }
        const size_t cell = html.find("class=\"num " + cls + "\"", row);
        const size_t start = html.find('>', cell) + 1;
        return html.substr(start, html.find('<', start) - start);
    }
    std::int64_t ParOf(int product) {
        const std::string body =
            Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "HH01")).body;
        std::smatch match;
        const std::regex prd("<i[^>]*>" + std::to_string(product) + "</i>.*?<n[^>]*>(\\d+)</n>");
        return std::regex_search(body, match, prd) ? std::stoll(match[1]) : -1;
    }
};

TEST_F(ParAdviceTest, SuggestsFromTheCountsAndAnAcceptedParIsDownloaded) {
    ASSERT_EQ(Counted("20260302", 1, "10", "40"), 0);
    ASSERT_EQ(Counted("20260304", 3, "6", "35"), 0);
    ASSERT_EQ(Counted("20260306", 5, "0", "40"), 0);
    ASSERT_EQ(Counted("20260306", 5, "0", "40"), 6);  // a repeat counts once
    // A recount of Friday that the office rejected: left out.
    ASSERT_EQ(Counted("20260306", 5, "29", "45", "N"), 6);
    ASSERT_EQ(PostTo("/api/uploads/5/reject"), 200);
    ASSERT_EQ(Counted("20260309", 1, "2", "30"), 0);

    // Sheets, filled to 30 after each count: usage 24, 30 and 28 over 7 days,
    // 11.71 a day; 11.71 * 1.25 * 3 days (Fri to Mon) = 43.9. Bath towels,
    // filled to 45: 10, 5 and 15, 4.29 a day, 16.1.
    std::string page = Get("/par?customer=2210").body;
    EXPECT_EQ(Cell(page, 401, "daily"), "11.7") << page;
    EXPECT_EQ(Cell(page, 401, "gap"), "3");
    EXPECT_EQ(Cell(page, 401, "high"), "30");
    EXPECT_EQ(Cell(page, 401, "suggested"), "44");
    EXPECT_EQ(Cell(page, 401, "change"), "add 14");
    EXPECT_EQ(Cell(page, 402, "suggested"), "16");
    EXPECT_EQ(Cell(page, 402, "change"), "free 29");
    EXPECT_EQ(Cell(page, 411, "intervals"), "0");  // never counted
    EXPECT_EQ(page.find("data-product=\"403\""), std::string::npos);  // an order item
    EXPECT_NE(page.find("add <span class=\"added\">14</span> and free <span class=\"freed\">29"),
              std::string::npos);

    // With the factor 1.00 the bath towels' 12.9 falls below the 15 they
    // once used between two counts.
    const std::string plain = Get("/par?customer=2210&factor=1.00").body;
    EXPECT_EQ(Cell(plain, 402, "suggested"), "13");
    EXPECT_NE(plain.find("data-product=\"402\" class=\"below\""), std::string::npos);
    EXPECT_EQ(plain.find("data-product=\"401\" class=\"below\""), std::string::npos);

    // Accepting what the page showed, even after another count came in.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(page, match, std::regex("upto=(\\d+)")));
    const std::string accept = "/par/accept?customer=2210&route=&days=91&factor=1.25&upto=" +
                               match[1].str();
    ASSERT_EQ(Counted("20260311", 3, "29", "45"), 0);
    const std::int64_t revision = Count("SELECT CAST(value AS INTEGER) FROM meta "
                                        "WHERE key = 'data_revision'");
    EXPECT_EQ(PostTo(accept + "&cp=50&product=401", "http://elsewhere.example"),
              403);
    EXPECT_EQ(PostTo(accept + "&cp=50&product=411"), 409);
    EXPECT_EQ(PostTo(accept + "&cp=50&product=401"), 303);
    EXPECT_EQ(ParOf(401), 44);
    EXPECT_EQ(ParOf(402), 45);
    EXPECT_EQ(Count("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'data_revision'"),
              revision + 1);
    EXPECT_EQ(PostTo(accept), 303);  // all shown
    EXPECT_EQ(ParOf(402), 16);
    EXPECT_EQ(ParOf(401), 44);

    // The factor kept in the database, from the page and from the command.
    EXPECT_EQ(PostTo("/par/factor?factor=1.30&customer=2210"), 303);
    EXPECT_EQ(Command("par factor --db '" + dbPath + "'").out, "PAR safety factor 1.30\n");
    EXPECT_EQ(Command("par factor --db '" + dbPath + "' 1.2").out, "PAR safety factor 1.20\n");
    EXPECT_EQ(Command("par factor --db '" + dbPath + "' 4").status, 1);
    EXPECT_NE(Get("/par?customer=2210").body.find("value=\"1.20\""), std::string::npos);
    EXPECT_EQ(Get("/par?customer=2210&factor=9").status, 400);
}

}  // namespace
}  // namespace laundry::test
