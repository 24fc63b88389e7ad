#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace laundry {

// Element content for XML: &, < and > (all our values are element content).
std::string EscapeXml(std::string_view text);
// Text for HTML, also safe inside attribute values.
std::string EscapeHtml(std::string_view text);

// A query-string value: everything but letters, digits and -._~ as %XX.
std::string EncodeQueryValue(std::string_view text);

// Whole-text conversions in the C locale; nullopt for anything else,
// including surrounding blanks.
std::optional<double> ParseDouble(std::string_view text);
std::optional<std::int64_t> ParseInt(std::string_view text);
// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);
// Length of the well-formed multi-byte UTF-8 sequence at text[at], 0 when
// there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at);

// A server identifier as the device writes it ("%.0f"): a whole number.
std::optional<std::int64_t> ParseId(std::string_view text);

// A text that becomes part of a file name on the device: no "_" (the device
// splits its file names there), no path or wildcard character, no control
// character, not "." or "..", not empty.
bool IsSafeFileNameText(std::string_view text);

// UTC time stamp, 2026-03-04T10:30:00Z.
std::string UtcTimestamp();

}  // namespace laundry
