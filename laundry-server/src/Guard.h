#pragma once

// What keeps strangers from guessing the handhelds' codes: an allow-list of
// addresses and networks, and growing delays for failed codes per address.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace laundry {

// Addresses and networks: "10.1.2.3", "10.1.0.0/16", "fd00::/8", separated
// by commas or blanks. An IPv4 client that reaches an IPv6 listener as
// "::ffff:a.b.c.d" matches its IPv4 entries.
class AddressList {
public:
    // False, with the entry at fault in *error, for anything that is not an
    // address or network; the list is then unchanged.
    bool Parse(const std::string& text, std::string* error);
    bool Empty() const { return m_nets.empty(); }
    bool Contains(const std::string& address) const;
    // This machine's own addresses: 127.0.0.0/8 and ::1.
    static AddressList Loopback();

private:
    struct Net {
        int family = 0;
        unsigned char bytes[16] = {};
        int prefix = 0;
    };
    std::vector<Net> m_nets;
};

// Failed plant or PDA codes per address. The first few are answered at once
// (a person mistypes); after them each failure's answer is held, the hold
// doubling up to a ceiling, and failures that come at once from one address
// wait in line, so guessing runs at a few codes a second at first and at one
// a minute soon after. An address quiet for a while starts again. Right
// codes are never held.
class GuessLimiter {
public:
    using Clock = std::chrono::steady_clock;
    struct Policy {
        int freeFailures = 3;
        std::chrono::milliseconds firstHold{250};
        std::chrono::milliseconds maxHold{60'000};
        std::chrono::milliseconds forgetAfter{15 * 60'000};
    };
    struct Verdict {
        std::chrono::milliseconds hold{0};  // how long the answer waits
        int failures = 0;                   // in this address's streak
    };

    explicit GuessLimiter(Policy policy) : m_policy(policy) {}
    Verdict Failed(const std::string& address, Clock::time_point now);

private:
    struct State {
        int failures = 0;
        Clock::time_point last;      // when the last failure was answered
        Clock::time_point nextSlot;  // the earliest a held answer may go
    };
    // Addresses kept before stale ones are dropped: a flood of addresses
    // cannot grow the table without end.
    static constexpr std::size_t kPruneAt = 4096;

    Policy m_policy;
    std::mutex m_mutex;
    std::unordered_map<std::string, State> m_states;
};

}  // namespace laundry
