/*
 * Stateless text helpers shared across the server: escaping for XML and HTML, percent-encoding of
 * query values, strict whole-string number parsing, UTF-8 validation, a check on text that becomes
 * part of a device file name, and a UTC time stamp. Each works byte by byte on a std::string_view.
 * ParseId builds on ParseDouble, and Utf8Length builds on IsUtf8.
 */
#include "Text.h"

#include <charconv>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace laundry {

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string EncodeQueryValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The cast to unsigned char comes first because std::isalnum is undefined for a negative
        // char, which is any byte from 0x80 up.
        const auto ch = static_cast<unsigned char>(c);
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += c;
        } else {
            char hex[4];
            // hex[4] holds exactly the percent sign, two hex digits and the terminator. A space
            // becomes %20 and byte 0xC3 becomes %C3.
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        }
    }
    return out;
}

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts no leading blank or plus sign, and ptr != end rejects trailing text, so "
    // 1.5" and "1.5x" both fail. "inf" and "nan" parse, but isfinite turns them away.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // An out-of-range value such as "9223372036854775808" sets ec, so it fails instead of
    // wrapping.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
    const auto value = ParseDouble(text);
    // 2^53: beyond it a double no longer holds every whole number.
    if (!value || *value != std::floor(*value) || std::fabs(*value) > 9007199254740992.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            continue;
        }
        int more = 0;
        // Only the second byte gets a narrowed range; every later byte needs only the 10xxxxxx
        // form. Leads 0x80 to 0xC1 and 0xF5 to 0xFF reach the final else and fail.
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // Example: E2 82 AC gives more = 2 with the range 80 to BF. 82 passes here and AC passes
        // the continuation test below. E0 80 80 fails here, because 80 is below A0.
        if (end - p < more || *p < low || *p > high) {
            return false;
        }
        ++p;
        for (int i = 1; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
        }
    }
    return true;
}

std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Tries prefixes of 2, 3 and 4 bytes from at and returns the first length IsUtf8 accepts. The
    // loop never reads past the end of text.
    for (std::size_t n = 2; n <= 4 && at + n <= text.size(); ++n) {
        if (IsUtf8(text.substr(at, n))) {
            return n;
        }
    }
    return 0;
}

bool IsSafeFileNameText(std::string_view text) {
    if (text.empty() || text == "." || text == "..") {
        return false;
    }
    // Bytes from 0x80 up pass, so UTF-8 letters are allowed.
    for (unsigned char ch : text) {
        if (ch < 0x20 || ch == 0x7f || ch == '_' || ch == '/' || ch == '\\' || ch == ':' ||
            ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|') {
            return false;
        }
    }
    return true;
}

std::string UtcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // gmtime_r fills the caller's tm rather than a shared static one, so threads may call this at
    // the same time. The 20-character result fits in text[32].
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace laundry
