// Guessing the handhelds' codes: the allow-list of addresses and networks,
// and the growing hold on answers to wrong plant and PDA codes.
#include "Guard.h"
#include "LaundryTestSupport.h"

namespace laundry::test {
namespace {

using std::chrono::milliseconds;

// The list may be separated by commas, spaces or both. An IPv4-mapped IPv6 address must match the
// IPv4 network it maps to. A string that is no address, such as "?", must not match.
TEST(AddressListTest, MatchesAddressesAndNetworksOfBothFamilies) {
    AddressList list;
    std::string error;
    ASSERT_TRUE(list.Parse("10.1.0.0/16, 192.168.7.20 fd00:ab::/32,172.16.0.0/12", &error))
        << error;
    const std::pair<const char*, bool> cases[] = {
        {"10.1.200.3", true},        {"10.2.0.1", false},          {"192.168.7.20", true},
        {"192.168.7.21", false},     {"::ffff:10.1.2.3", true},    {"fd00:ab:1::5", true},
        {"fd00:ac::5", false},       {"172.31.255.255", true},     {"172.32.0.0", false},
        {"?", false},
    };
    for (const auto& [address, inside] : cases) {
        EXPECT_EQ(list.Contains(address), inside) << address;
    }

    // A prefix over the family's width, an empty or non-numeric prefix, and a name all fail, and
    // the error quotes the offending entry.
    for (const char* bad : {"10.1.0.0/33", "10.1.0.0/", "lan", "fd00::/129", "10.1.0.0/1x"}) {
        EXPECT_FALSE(list.Parse(bad, &error)) << bad;
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
        EXPECT_TRUE(list.Contains("10.1.200.3")) << "a bad list leaves the old one";
    }
}

// Two failures are free, the hold then starts at 100 ms, doubles, and stops at 400 ms. The clock
// is passed in, so the test never really waits.
TEST(GuessLimiterTest, HoldsGrowAfterTheFirstFewAndFailuresAtOnceWaitInLine) {
    GuessLimiter::Policy policy;
    policy.freeFailures = 2;
    policy.firstHold = milliseconds(100);
    policy.maxHold = milliseconds(400);
    policy.forgetAfter = milliseconds(60'000);
    GuessLimiter limiter(policy);
    auto now = GuessLimiter::Clock::time_point{} + std::chrono::hours(1);

    // One after another, each once the answer before it went.
    std::vector<long> holds;
    for (int k = 0; k < 6; ++k) {
        const auto verdict = limiter.Failed("10.0.0.9", now);
        EXPECT_EQ(verdict.failures, k + 1);
        holds.push_back(static_cast<long>(verdict.hold.count()));
        // Moving time on by each hold makes every failure arrive just as the previous answer went
        // out, so no hold queues behind another.
        now += verdict.hold;
    }
    // 0 and 0 for the two free failures, then 100, 200, 400, and 400 again at the cap.
    EXPECT_EQ(holds, (std::vector<long>{0, 0, 100, 200, 400, 400}));

    // Another address is not held for this one's guesses.
    EXPECT_EQ(limiter.Failed("10.0.0.10", now).hold.count(), 0);

    // Three at once: each waits for the one before.
    EXPECT_EQ(limiter.Failed("10.0.0.9", now).hold.count(), 400);
    // With no time passing, each hold adds to the one still pending: 400, then 400 + 400, then 400
    // + 800.
    EXPECT_EQ(limiter.Failed("10.0.0.9", now).hold.count(), 800);
    EXPECT_EQ(limiter.Failed("10.0.0.9", now).hold.count(), 1200);

    // Quiet long enough, the address starts again.
    now += milliseconds(1200) + policy.forgetAfter + milliseconds(1);
    EXPECT_EQ(limiter.Failed("10.0.0.9", now).failures, 1);
}

class GuardTest : public DemoServer {};

TEST_F(GuardTest, WrongCodesKeepTheirAnswersAndAreHeldAndLogged) {
    ServiceOptions options = DefaultOptions();
    // The holds are 1 and 2 ms so the test stays quick, while the log still shows the growth and
    // the cap.
    options.guessPolicy.freeFailures = 2;
    options.guessPolicy.firstHold = milliseconds(1);
    options.guessPolicy.maxHold = milliseconds(2);
    Restart(options);

    UploadLines wrongPlant = HospitalCount();
    wrongPlant.plant = "NSX";
    UploadLines wrongPda = HospitalCount();
    wrongPda.pda = "HH99";
    const std::pair<const UploadLines*, int> tries[] = {
        {&wrongPlant, 1}, {&wrongPda, 2}, {&wrongPlant, 1}, {&wrongPda, 2}, {&wrongPlant, 1}};
    // A held answer still carries its own result: 1 for the wrong plant, 2 for the wrong PDA.
    for (const auto& [upload, result] : tries) {
        EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(*upload)).body), result);
    }
    // The right codes are answered at once, also from this address.
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);

    const std::string lines = log.str();
    // The first two wrong codes are free and not logged. Number 3 is held 1 ms, and 4 and 5 reach
    // the 2 ms cap. No sixth is logged, so the correct upload is not counted as a wrong code.
    EXPECT_EQ(lines.find("wrong code nr 2 "), std::string::npos) << lines;
    EXPECT_NE(lines.find("wrong code nr 3 from 127.0.0.1, answer held 1 ms"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("wrong code nr 4 from 127.0.0.1, answer held 2 ms"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("wrong code nr 5 from 127.0.0.1, answer held 2 ms"), std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("wrong code nr 6"), std::string::npos) << lines;
    // Only the upload with the right codes is stored.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM uploads"), 1);
}

TEST_F(GuardTest, OnlyAllowedAddressesReachTheHandheldsEndpoint) {
    ServiceOptions options = DefaultOptions();
    std::string error;
    ASSERT_TRUE(options.handheldAllow.Parse("127.0.0.2/32", &error)) << error;
    Restart(options);
    const std::string probe = "GET " + service->EndpointPath() +
                              " HTTP/1.0\r\nHost: laundry\r\n\r\n";

    RawClient stranger(service->Port(), "127.0.0.1");
    ASSERT_TRUE(stranger.Connected());
    stranger.Send(probe);
    const std::string refused = stranger.ReadAll();
    // The status code starts after "HTTP/1.x", which is eight characters long, so these five
    // characters are the code with a space on each side.
    EXPECT_EQ(refused.compare(8, 5, " 403 "), 0) << refused;
    EXPECT_NE(log.str().find("address not allowed for handhelds from 127.0.0.1"),
              std::string::npos)
        << log.str();

    RawClient handheld(service->Port(), "127.0.0.2");
    ASSERT_TRUE(handheld.Connected());
    handheld.Send(probe);
    const std::string served = handheld.ReadAll();
    EXPECT_EQ(served.compare(8, 5, " 200 "), 0) << served;
}

}  // namespace
}  // namespace laundry::test
