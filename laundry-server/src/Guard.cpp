/*
 * Parses a list of allowed addresses and networks, tests client addresses against it, and slows
 * down addresses that keep failing. AddressList stores each entry as bytes with a prefix length.
 * It folds IPv4-mapped IPv6 into IPv4, so both forms of one address match the same entry.
 * GuessLimiter keeps a failure count per address under a mutex. After the free failures, each
 * failure gets a hold that doubles up to a maximum, and holds queue up one after another.
 */
#include "Guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace laundry {
namespace {

// The address in network order: 4 bytes (IPv4, also when mapped into IPv6)
// or 16; family 0 when the text is none.
int ToBytes(const std::string& text, unsigned char bytes[16]) {
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1)
        return AF_INET;
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1)
        return 0;
    // The prefix of IPv4-mapped IPv6 addresses (::ffff:a.b.c.d); the 4 IPv4 bytes are moved to the
    // front so they compare like a plain IPv4 address.
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, kMapped, sizeof kMapped) == 0) {
        std::memmove(bytes, bytes + 12, 4);
        return AF_INET;
    }
    return AF_INET6;
}

bool SamePrefix(const unsigned char* a, const unsigned char* b, int bits) {
    // With bits 20: 2 whole bytes must be equal, then the top 4 bits of the third under mask 0xf0.
    const int whole = bits / 8;
    if (std::memcmp(a, b, static_cast<std::size_t>(whole)) != 0)
        return false;
    const int rest = bits % 8;
    if (rest == 0)
        return true;
    const unsigned mask = (0xffu << (8 - rest)) & 0xffu;
    return (a[whole] & mask) == (b[whole] & mask);
}

}  // namespace

bool AddressList::Parse(const std::string& text, std::string* error) {
    std::vector<Net> nets;
    std::string entry;
    // Turns one entry into a Net with the full width as the default prefix. At most 3 digits keeps
    // stoi in range, and "a.b.c.d/" with nothing after the slash becomes -1 and fails.
    const auto take = [&]() {
        if (entry.empty())
            return true;
        Net net;
        const auto slash = entry.find('/');
        const std::string address = entry.substr(0, slash);
        net.family = ToBytes(address, net.bytes);
        const int width = net.family == AF_INET ? 32 : 128;
        net.prefix = width;
        if (slash != std::string::npos) {
            const std::string bits = entry.substr(slash + 1);
            const bool digits = !bits.empty() && bits.size() <= 3 &&
                                std::all_of(bits.begin(), bits.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            net.prefix = digits ? std::stoi(bits) : -1;
        }
        if (net.family == 0 || net.prefix < 0 || net.prefix > width) {
            *error = "\"" + entry + "\" is no address or network (a.b.c.d, a.b.c.d/N, x:y::z/N)";
            return false;
        }
        nets.push_back(net);
        entry.clear();
        return true;
    };
    // Commas, spaces and tabs all separate entries. Repeated separators give empty entries, which
    // take skips.
    for (const char c : text) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!take())
                return false;
        } else {
            entry += c;
        }
    }
    if (!take())
        return false;
    // The list is replaced only after every entry has parsed, so a failed Parse keeps the previous
    // list.
    m_nets = std::move(nets);
    return true;
}

bool AddressList::Contains(const std::string& address) const {
    unsigned char bytes[16] = {};
    // A text that is no address gets family 0, which no stored Net has, so it is never contained;
    // a prefix of 0 matches every address of its family.
    const int family = ToBytes(address, bytes);
    for (const Net& net : m_nets) {
        if (net.family == family && SamePrefix(net.bytes, bytes, net.prefix))
            return true;
    }
    return false;
}

AddressList AddressList::Loopback() {
    AddressList list;
    std::string error;
    list.Parse("127.0.0.0/8,::1", &error);
    return list;
}

GuessLimiter::Verdict GuessLimiter::Failed(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // Once the map reaches kPruneAt entries, addresses quiet for longer than forgetAfter are
    // dropped before the new one is added.
    if (m_states.size() >= kPruneAt) {
        std::erase_if(m_states, [&](const auto& entry) {
            return now - entry.second.last > m_policy.forgetAfter;
        });
    }
    State& state = m_states[address];
    // A failure long after the previous one starts the count again from zero.
    if (state.failures > 0 && now - state.last > m_policy.forgetAfter)
        state = State{};
    ++state.failures;
    Verdict verdict;
    verdict.failures = state.failures;
    if (state.failures <= m_policy.freeFailures) {
        state.last = now;
        return verdict;
    }
    // Capping the doublings at 30 keeps the shift in range. With firstHold 1 s and 3 free
    // failures, the 4th failure holds 1 s and the 5th 2 s, until maxHold.
    const int doublings = std::min(state.failures - m_policy.freeFailures - 1, 30);
    const auto step = std::min(m_policy.maxHold, m_policy.firstHold * (std::int64_t{1} << doublings));
    // A hold starts no earlier than the end of the one before it, so failures from one address are
    // served one slot after another. last is set to the slot's end, so forgetting counts from when
    // the hold ends.
    const Clock::time_point slot = std::max(now, state.nextSlot) + step;
    state.nextSlot = slot;
    state.last = slot;
    verdict.hold = std::chrono::duration_cast<std::chrono::milliseconds>(slot - now);
    return verdict;
}

}  // namespace laundry
