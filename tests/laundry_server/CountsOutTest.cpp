// Counts leaving the laundry: the export command in both formats, the JSON
// interface with its "since" and its pages, and the office's decision on an
// upload sent to be confirmed later.
#include "LaundryTestSupport.h"

#include <algorithm>

namespace laundry::test {
namespace {

// A demo server holding three stored hospital uploads, with their received times set to 06:00 on
// their count dates so that the since filters meet known times.
class CountsOutTest : public DemoServer {
protected:
    // Three uploads of the hospital, received on the 3rd, 4th and 5th; the
    // second sent with confirmation "N".
    void SetUp() override {
        DemoServer::SetUp();
        // Upload ids follow posting order: 1 on the 3rd, 2 on the 4th (confirmation N, so left
        // pending) and 3 on the 5th.
        for (const char* date : {"20260303", "20260304", "20260305"}) {
            UploadLines upload = HospitalCount();
            upload.countDate = date;
            upload.confirmation = std::string(date) == "20260304" ? "N" : "Y";
            ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(upload)).body), 0);
        }
        auto db = OpenDb();
        // Builds received_at from count_date, so 20260304 becomes 2026-03-04T06:00:00Z.
        db->Exec(
            "UPDATE uploads SET received_at = substr(count_date, 1, 4) || '-' || "
            "substr(count_date, 5, 2) || '-' || substr(count_date, 7, 2) || 'T06:00:00Z'");
    }

    // As a script does it: HTTP Basic, here from this machine.
    HttpAnswer Send(const std::string& method, const std::string& path,
                    const httplib::Headers& headers = {}) {
        OfficeCookie();  // makes the user
        httplib::Client client("127.0.0.1", service->Port());
        client.set_basic_auth(kOfficeUser, kOfficePassword);
        // Sends POST with an empty text/plain body, and GET for any other method. When no answer
        // comes back, a default HttpAnswer is returned.
        auto res = method == "POST" ? client.Post(path.c_str(), headers, "", "text/plain")
                                    : client.Get(path.c_str(), headers);
        return res ? HttpAnswer{res->status, res->body} : HttpAnswer{};
    }
};

TEST_F(CountsOutTest, ApiGivesEachUploadWithItsLinesSinceATimeAPageAtATime) {
    // since includes its own moment: upload 2, received at exactly 2026-03-04T06:00:00Z, is
    // listed, and upload 1 is not.
    const HttpAnswer since = Get("/api/uploads?since=2026-03-04T06:00:00Z");
    ASSERT_EQ(since.status, 200) << since.body;
    EXPECT_EQ(since.body.find("\"id\":1,"), std::string::npos) << since.body;
    for (const char* expected :
         {"{\"id\":2,\"received_at\":\"2026-03-04T06:00:00Z\",\"pda\":\"HH01\","
          "\"customer\":1045,\"customer_name\":\"St. Mary's Hospital\",\"route\":\"R7\","
          "\"count_date\":\"2026-03-04\",\"confirmation\":\"N\",\"status\":\"pending\","
          "\"repeat_of\":null,\"lines\":[",
          // A count item: counted 12 against 40, 28 to deliver.
          "{\"department\":12,\"department_name\":\"Surgery & Theatre\",\"occupancy\":85,"
          "\"consumption_point\":5,\"consumption_point_name\":\"Linen cupboard\","
          "\"product\":101,\"product_code\":\"BS-W\",\"kind\":\"count\",\"count\":12,"
          "\"par_level\":40,\"order_quantity\":28}",
          // An order item: 4 ordered, no count.
          "\"product\":104,\"product_code\":\"BL-G\",\"kind\":\"order\",\"count\":null,",
          "\"order_quantity\":4}", "\"id\":3,", "],\"next\":null}"}) {
        EXPECT_NE(since.body.find(expected), std::string::npos) << expected << "\n" << since.body;
    }

    // Pages of one: each names the next until the last.
    std::vector<std::string> ids;
    // since given as a bare date, with limit=1, so each page holds at most one upload.
    std::string next = "/api/uploads?since=2026-03-04&limit=1";
    // The cap of 5 ends the loop if the pages never stop linking onward.
    while (ids.size() < 5) {
        const HttpAnswer page = Get(next);
        ASSERT_EQ(page.status, 200) << page.body;
        const size_t at = page.body.find("{\"id\":");
        if (at == std::string::npos) {
            EXPECT_NE(page.body.find("\"next\":null"), std::string::npos) << page.body;
            break;
        }
        // The ids here are single digits, so the one character after {"id": is the whole id.
        ids.push_back(page.body.substr(at + 6, 1));
        const size_t link = page.body.find("\"next\":\"");
        ASSERT_NE(link, std::string::npos) << page.body;
        // Takes the text between "next":" (8 characters) and the next quote. Every page with an
        // upload must carry a link, so the last upload's page links on to an empty page whose next
        // is null.
        next = page.body.substr(link + 8, page.body.find('"', link + 8) - link - 8);
    }
    // Since 2026-03-04 the pages give upload 2 and then upload 3.
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3"}));

    for (const char* bad :
         {"/api/uploads?since=yesterday", "/api/uploads?limit=0", "/api/uploads?after=-1"}) {
        EXPECT_EQ(Get(bad).status, 400) << bad;
    }
}

TEST_F(CountsOutTest, AnUploadToBeConfirmedLaterIsConfirmedOrRejectedOnce) {
    // The cases run in order, each on the state the one before left behind, so rejecting upload 2
    // makes the last confirm a 409.
    const struct {
        const char* method;
        std::string path;
        httplib::Headers headers;
        int status;
        const char* says;
    } cases[] = {
        {"GET", "/api/uploads/2/confirm", {}, 405, "POST only"},
        {"POST", "/api/uploads/2/confirm", {{"Origin", "http://evil.example"}}, 403, "another"},
        {"POST", "/api/uploads/1/confirm", {}, 409, "upload 1 is confirmed"},
        {"POST", "/api/uploads/9/reject", {}, 404, "no upload 9"},
        {"POST", "/api/uploads/2/archive", {}, 404, "no such resource"},
        {"POST", "/api/uploads/2/reject", {}, 200, "{\"id\":2,\"status\":\"rejected\"}"},
        {"POST", "/api/uploads/2/confirm", {}, 409, "upload 2 is rejected"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Send(c.method, c.path, c.headers);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << answer.body;
        EXPECT_NE(answer.body.find(c.says), std::string::npos) << c.path << " " << answer.body;
    }
    EXPECT_NE(Get("/api/uploads").body.find("\"status\":\"rejected\""), std::string::npos);

    // From the page: its button, then back to the page, which shows it.
    UploadLines later = HospitalCount();
    // A fourth upload, left pending, is the only one the page offers a confirm button for. Upload
    // 2 is rejected and has no button.
    later.countDate = "20260306";
    later.confirmation = "N";
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(later)).body), 0);
    const std::string page = Get("/").body;
    EXPECT_NE(page.find("action=\"/api/uploads/4/confirm?page=1\""), std::string::npos);
    EXPECT_EQ(page.find("action=\"/api/uploads/2/confirm"), std::string::npos);
    // Sent with the server's own origin, as the page's form would be. The 303 sends the browser
    // back to the page, and the decision is stored as confirmed.
    const HttpAnswer button =
        Send("POST", "/api/uploads/4/confirm?page=1",
             {{"Origin", "http://127.0.0.1:" + std::to_string(service->Port())}});
    EXPECT_EQ(button.status, 303);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE id = 4 AND decision = 'confirmed'"), 1);
}

TEST_F(CountsOutTest, ExportWritesCsvAndJsonOnStandardOutput) {
    // Only upload 3 was received on or after 2026-03-05.
    const CommandRun exported = Command("counts export --db '" + dbPath + "' --since 2026-03-05");
    const std::string& csv = exported.out;
    EXPECT_EQ(exported.status, 0) << csv;
    // The CSV starts with the header row and ends every line with CRLF.
    EXPECT_EQ(csv.rfind("upload,received_at,pda,customer,customer_name,route,count_date,"
                        "confirmation,status,repeat_of,department,department_name,occupancy,"
                        "consumption_point,consumption_point_name,product,product_code,kind,"
                        "count,par_level,order_quantity\r\n",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find("3,2026-03-05T06:00:00Z,HH01,1045,St. Mary's Hospital,R7,2026-03-05,Y,"
                       "confirmed,,12,Surgery & Theatre,85,5,Linen cupboard,101,BS-W,count,12,"
                       "40,28\r\n"),
              std::string::npos)
        << csv;
    EXPECT_EQ(csv.find("2026-03-04"), std::string::npos) << csv;
    // Six lines of the one upload after the header.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);

    const CommandRun inJson = Command("counts export --db '" + dbPath + "' --format json");
    const std::string& json = inJson.out;
    EXPECT_EQ(inJson.status, 0) << json;
    // With no --since, the JSON starts at upload 1 with one upload per line, and ends with
    // "\n]}\n".
    EXPECT_EQ(json.rfind("{\"uploads\":[\n{\"id\":1,", 0), 0u) << json;
    EXPECT_NE(json.find("\"status\":\"pending\""), std::string::npos);
    EXPECT_EQ(json.substr(json.size() - 4), "\n]}\n");

    // Confirming upload 2 succeeds. Rejecting it afterwards fails with status 1 and explains that
    // only a pending upload can be rejected.
    EXPECT_EQ(Command("counts confirm --db '" + dbPath + "' 2").out, "upload 2 confirmed\n");
    const CommandRun again = Command("counts reject --db '" + dbPath + "' 2");
    EXPECT_EQ(again.out,
              "laundry-server: upload 2 is confirmed; only an upload sent to be confirmed "
              "later can be rejected\n");
    EXPECT_EQ(again.status, 1);
    // A since that is not a time fails with status 1, and the message names the option.
    const CommandRun soon = Command("counts export --db '" + dbPath + "' --since soon");
    EXPECT_NE(soon.out.find("--since"), std::string::npos);
    EXPECT_EQ(soon.status, 1);
}

}  // namespace
}  // namespace laundry::test
