// What reaches the server that is not a well-behaved handheld.
#include "LaundryTestSupport.h"

namespace laundry::test {
namespace {

// Builds a whole HTTP/1.0 SOAP POST by hand, with ?WSDL added to the path and Content-Length set
// to the body's byte count. It is written as is to a raw socket.
std::string Http10Post(const std::string& path, const std::string& action,
                       const std::string& body) {
    return "POST " + path +
           "?WSDL HTTP/1.0\r\nAccept: text/xml\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" +
           action + "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class BadInputTest : public DemoServer {};

TEST_F(BadInputTest, ProbeAndHandshakeAnswerAsTheDeviceExpects) {
    // An empty action and an empty body make up the probe, which is answered with 200 and an XML
    // document.
    const auto probe = Post("", "");
    EXPECT_EQ(probe.status, 200);
    EXPECT_NE(probe.body.find("<?xml version="), std::string::npos);
    const auto handshake = Post("OrvikServerConnect", HandshakeRequest());
    EXPECT_EQ(ResultOf(handshake.body), 0);
}

TEST_F(BadInputTest, RequestsThatAreNotSoapGetAFaultAndTheServerGoesOn) {
    const struct {
        const char* what;
        std::string action, body;
    } cases[] = {
        {"plain text", "OrvikServerConnect", "hello"},
        {"broken XML", "mervoTransferCounts5", UploadRequest(HospitalCount()).substr(0, 400)},
        {"not an envelope", "", "<?xml version=\"1.0\"?><order><qty>3</qty></order>"},
        {"unknown operation", "",
         HandshakeRequest().replace(HandshakeRequest().find("OrvikServerConnect"), 18,
                                    "DropAllTables")},
        {"action and body disagree", "mervoTransferCounts5", HandshakeRequest()},
        {"empty body with an action", "mervoTransferCounts5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = Post(c.action, c.body);
        // Every case gets HTTP 500 with a SOAP fault in the body.
        EXPECT_EQ(answer.status, 500);
        // The device recognises a fault by this text after the first character.
        EXPECT_GT(answer.body.find("env:Fault"), 0u);
        // The greater-than check alone would also hold when the text is absent (npos), so this
        // line checks that the text is present.
        EXPECT_NE(answer.body.find("env:Fault"), std::string::npos);
    }
    // After all the faults the server still answers a handshake, and none of the bad bodies was
    // stored as an upload.
    EXPECT_EQ(ResultOf(Post("OrvikServerConnect", HandshakeRequest()).body), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 0);
}

TEST_F(BadInputTest, Http10AnswersCarryTheirLengthAndAreNeverChunked) {
    RawClient client(service->Port());
    ASSERT_TRUE(client.Connected());
    client.Send(Http10Post(service->EndpointPath(), "mervoTransferFixedInfo5",
                           DownloadRequest("NSL", "HH01")));
    const std::string answer = client.ReadAll();
    const size_t split = answer.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    const std::string headers = answer.substr(0, split);
    EXPECT_EQ(headers.find("chunked"), std::string::npos) << headers;
    const size_t at = headers.find("Content-Length: ");
    ASSERT_NE(at, std::string::npos) << headers;
    // 16 is the length of "Content-Length: ". The number given there must equal the bytes after
    // the header end, not counting the 4 bytes of "\r\n\r\n".
    EXPECT_EQ(std::stoul(headers.substr(at + 16)), answer.size() - split - 4);
    EXPECT_NE(answer.find("</env:Envelope>"), std::string::npos);
}

TEST_F(BadInputTest, OversizedBodyIsRefusedBeforeItIsSent) {
    ServiceOptions options = DefaultOptions();
    options.maxRequestBytes = 4096;
    Restart(options);
    RawClient client(service->Port());
    ASSERT_TRUE(client.Connected());
    // Only the head is sent: the answer must not wait for the 1 GB body.
    client.Send("POST " + service->EndpointPath() +
                " HTTP/1.0\r\nSOAPAction: \"mervoTransferCounts5\"\r\n"
                "Content-Length: 1073741824\r\n\r\n<?xml");
    const std::string answer = client.ReadAll();
    // The reply must begin with a 413 status line, at position 0.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;

    // A body within the cap is served as usual; one just over it is refused.
    EXPECT_EQ(ResultOf(Post("OrvikServerConnect", HandshakeRequest()).body), 0);
    // The handshake plus 4096 spaces is over the 4096-byte cap, whatever the length of the
    // handshake itself.
    EXPECT_EQ(Post("OrvikServerConnect", HandshakeRequest() + std::string(4096, ' ')).status, 413);
}

TEST_F(BadInputTest, StalledClientIsDroppedWhileOthersAreServed) {
    ServiceOptions options = DefaultOptions();
    options.readTimeoutSec = 1;
    Restart(options);
    RawClient stalled(service->Port());
    ASSERT_TRUE(stalled.Connected());
    // The head stops in the middle of a header and nothing more is sent, so only the one-second
    // read time-out can end this connection.
    stalled.Send("POST " + service->EndpointPath() + " HTTP/1.0\r\nContent-Len");
    // Served meanwhile.
    EXPECT_EQ(ResultOf(Post("OrvikServerConnect", HandshakeRequest()).body), 0);
    // The read time-out ends the stalled connection (with at most a 400).
    const std::string answer = stalled.ReadAll();
    EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 400", 0) == 0) << answer;
}

TEST_F(BadInputTest, DatabaseThatCannotServeIsAClearErrorAtStart) {
    struct Case {
        const char* what;
        std::string path;
        const char* message;
    };
    // A database the storage layer creates and opens, but which Start must refuse as not a laundry
    // database.
    const std::string empty = dir.Database("empty.db");
    { Db create(empty, Db::Mode::Create); }
    const Case cases[] = {
        {"missing", dir.File("missing.db"), "cannot open"},
        {"not a laundry", empty, "not a laundry database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceOptions options = DefaultOptions();
        options.dbPath = c.path;
        Service broken(options);
        std::string error;
        // Start reports the failure through error rather than by throwing, and each case's message
        // must appear in it.
        EXPECT_FALSE(broken.Start(&error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace laundry::test
