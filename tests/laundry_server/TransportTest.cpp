// Slow, hostile and many clients: none of them may delay an honest handheld,
// and what the server refuses never reaches the service.
#include "LaundryTestSupport.h"

#include <atomic>
#include <thread>

namespace laundry::test {
namespace {

std::string PostHead(const std::string& path, const std::string& action, std::size_t length) {
    return "POST " + path + "?WSDL HTTP/1.0\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" + action +
           "\"\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

class TransportTest : public DemoServer {};

TEST_F(TransportTest, ClientsThatNeverFinishTheirHeadAreCutOffWithoutDelayingOthers) {
    ServiceOptions options = DefaultOptions();
    options.headerTimeoutMs = 300;
    options.readTimeoutSec = 120;  // only the head deadline can end them in time
    Restart(options);
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(std::make_unique<RawClient>(service->Port()));
        ASSERT_TRUE(stalled.back()->Connected());
        stalled.back()->Send("POST " + service->EndpointPath() + " HTTP/1.0\r\nContent-Len");
    }
    // More stalled clients than the old server had workers, and yet:
    EXPECT_EQ(ResultOf(Post("OrvikServerConnect", HandshakeRequest()).body), 0);
    for (auto& client : stalled) {
        EXPECT_EQ(client->ReadAll(), "");
        EXPECT_TRUE(client->Closed());
    }
    EXPECT_NE(log.str().find("no whole request head within 300 ms from 127.0.0.1"),
              std::string::npos)
        << log.str();
}

TEST_F(TransportTest, BodyBelowTheMinimumPaceIsDropped) {
    ServiceOptions options = DefaultOptions();
    options.bodyGraceSec = 0;
    options.minBodyBytesPerSec = 1u << 30;  // no client can keep up with this
    Restart(options);
    const std::string body = UploadRequest(HospitalCount());
    RawClient slow(service->Port());
    slow.Send(PostHead(service->EndpointPath(), "mervoTransferCounts5", body.size()));
    slow.Send(body.substr(0, 10));
    EXPECT_EQ(slow.ReadAll(), "");
    EXPECT_TRUE(slow.Closed());
    EXPECT_EQ(Count("SELECT count(*) FROM uploads"), 0);
    EXPECT_NE(log.str().find("body slower than"), std::string::npos) << log.str();
}

TEST_F(TransportTest, ConnectionsPerAddressAreCapped) {
    ServiceOptions options = DefaultOptions();
    options.maxConnectionsPerAddress = 3;
    Restart(options);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(service->Port()));
        held.back()->Send("GET / HTTP/1.1\r\n");  // and no more
    }
    RawClient fourth(service->Port());
    fourth.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(fourth.ReadAll(), "");
    EXPECT_TRUE(fourth.Closed());
    // Another address is served as usual.
    RawClient other(service->Port(), "127.0.0.2");
    ASSERT_TRUE(other.Connected());
    other.Send(PostHead(service->EndpointPath(), "OrvikServerConnect",
                        HandshakeRequest().size()) +
               HandshakeRequest());
    const std::string answer = other.ReadAll();
    EXPECT_EQ(ResultOf(answer.substr(answer.find("\r\n\r\n") + 4)), 0) << answer;
}

TEST_F(TransportTest, ABurstOfHandheldsIsServedWhole) {
    ServiceOptions options = DefaultOptions();
    options.maxConnectionsPerAddress = 1000;
    Restart(options);
    // Every handheld connects before any of them sends a byte: a listen
    // queue of a few places and a pool of a few workers would drop or stall
    // most of them.
    constexpr int kHandhelds = 150;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kHandhelds; ++i) {
        clients.push_back(std::make_unique<RawClient>(service->Port()));
        ASSERT_TRUE(clients.back()->Connected()) << i;
    }
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kHandhelds; ++i) {
        threads.emplace_back([&, i] {
            UploadLines upload = HospitalCount();
            char date[16];
            std::snprintf(date, sizeof date, "2026%02d%02d", 1 + i / 28, 1 + i % 28);
            upload.countDate = date;
            const std::string body = UploadRequest(upload);
            clients[i]->Send(PostHead(service->EndpointPath(), "mervoTransferCounts5",
                                      body.size()) +
                             body);
            const std::string answer = clients[i]->ReadAll();
            if (answer.rfind("HTTP/1.", 0) == 0 && answer.find(" 200 ") == 8 &&
                ResultOf(answer.substr(answer.find("\r\n\r\n") + 4)) == 0) {
                ++stored;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(stored, kHandhelds);
    EXPECT_EQ(Count("SELECT count(*) FROM uploads WHERE repeat_of IS NULL"), kHandhelds);
    EXPECT_EQ(Count("SELECT count(*) FROM upload_lines"), 6 * kHandhelds);
}

TEST_F(TransportTest, RefusedBodiesEndTheirConnection) {
    ServiceOptions options = DefaultOptions();
    options.maxRequestBytes = 4096;
    Restart(options);
    // A chunked body past the cap whose rest looks like more requests: none
    // of them may be answered.
    std::string inner;
    for (int i = 0; i < 4; ++i) {
        inner += "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }
    const std::string big(5000, 'x');
    auto chunk = [](const std::string& data) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return size + data + "\r\n";
    };
    RawClient chunked(service->Port());
    chunked.Send("POST " + service->EndpointPath() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                 "SOAPAction: \"mervoTransferCounts5\"\r\n\r\n" +
                 chunk(big) + chunk(inner) + "0\r\n\r\n");
    const std::string answer = chunked.ReadAll();
    EXPECT_TRUE(chunked.Closed());
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
    EXPECT_EQ(log.str().find(" page "), std::string::npos) << log.str();

    // A multipart form is no SOAP request: a fault that says so, and nothing
    // of the server's insides.
    RawClient multipart(service->Port());
    const std::string form = "--xx\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--xx--";
    multipart.Send("POST " + service->EndpointPath() +
                   " HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=xx\r\n"
                   "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
    const std::string fault = multipart.ReadAll();
    EXPECT_EQ(fault.find("HTTP/1.1 500"), 0u) << fault;
    EXPECT_NE(fault.find("env:Fault"), std::string::npos);
    EXPECT_EQ(fault.find("EXCEPTION"), std::string::npos) << fault;
}

}  // namespace
}  // namespace laundry::test
