/*
 * Implements the login side of the office server: Argon2id password hashing and checks through
 * libsodium, office users and browser sessions stored in the database, and the parsing of request
 * parts (proxy headers, Basic authorization, cookies, form bodies, redirect targets, Origin and
 * Referer) plus the login form. A browser keeps a random session id from NewSessionId; the
 * database only ever sees SessionKey of it, so StoreSession, SessionUser and EndSession all take
 * that key, not the id. Every function that calls into libsodium first runs InitSodium.
 * RenderLoginPage escapes every value it inserts and passes next through LocalTarget, so the form
 * can only send a login back to this site.
 */
#include "Logins.h"

#include "Received.h"
#include "Text.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace laundry {

namespace {

void InitSodium() {
    // std::call_once leaves the flag unset when the lambda throws, so a failed sodium_init is
    // tried again on the next call rather than being remembered.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
    });
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, so the buffer has one extra byte that pop_back
    // removes: 32 bytes need 65 chars and give 64 hex digits.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

// Interactive limits (Argon2id, 64 MiB): a login costs a fraction of a
// second, and guessing offline costs as much per guess.
constexpr auto kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr auto kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Only spaces and tabs are trimmed; other whitespace stays part of the text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 0x7f; the
               // comparison follows the C locale, which makes it a case-insensitive ASCII match.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes '+' as a space and %XY as one byte, so "a%2Bb+c" becomes "a+b c"; the decoded bytes are
// not checked for UTF-8.
std::optional<std::string> FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A '%' needs two more characters after it: in "x%4", i is 1, i + 2 is 3, and 3 >= 3
            // rejects the text.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    InitSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) {
        throw std::runtime_error("not enough memory to hash a password");
    }
    return hash;
}

PasswordCheck CheckPassword(const std::string& storedHash, std::string_view password) {
    InitSodium();
    // Verification reads the salt and limits from the stored string itself, so a hash made with
    // older limits still verifies.
    if (crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) != 0) {
        return PasswordCheck::Wrong;
    }
    // This is only reached once the password is right, so an old hash is reported only to a caller
    // who can store a new one made from the plain password.
    return crypto_pwhash_str_needs_rehash(storedHash.c_str(), kOpsLimit, kMemLimit) != 0
               ? PasswordCheck::RightButOldHash
               : PasswordCheck::Right;
}

// why must not be null: every failing branch writes through it.
bool IsValidUserName(std::string_view name, std::string* why) {
    if (name.empty() || name.size() > 64) {
        *why = "a user name has 1 to 64 bytes";
    } else if (!IsUtf8(name) || std::any_of(name.begin(), name.end(), [](char c) {
                   const auto u = static_cast<unsigned char>(c);
                   return u < 0x20 || u == 0x7f || c == ':';
               })) {
        *why = "a user name holds no control character and no ':'";
    } else if (Trim(name).size() != name.size()) {
        *why = "a user name neither begins nor ends with a blank";
    } else {
        return true;
    }
    return false;
}

bool AddUser(Db& db, const std::string& name, const std::string& passwordHash) {
    // An existing user is left untouched and nothing is inserted.
    if (PasswordHashOf(db, name)) {
        return false;
    }
    Stmt(db, "INSERT INTO office_users(name, password_hash, created_at) VALUES(?, ?, ?)")
        .Bind(1, name)
        .Bind(2, passwordHash)
        .Bind(3, UtcTimestamp())
        .Run();
    return true;
}

bool RemoveUser(Db& db, const std::string& name) {
    if (!PasswordHashOf(db, name)) {
        return false;
    }
    // The user's sessions are deleted before the user row, so no session is left for that name.
    Stmt(db, "DELETE FROM office_sessions WHERE user_name = ?").Bind(1, name).Run();
    Stmt(db, "DELETE FROM office_users WHERE name = ?").Bind(1, name).Run();
    return true;
}

std::vector<OfficeUser> ListUsers(Db& db) {
    std::vector<OfficeUser> users;
    // Ordered by name, so the list has a stable order.
    Stmt stmt(db, "SELECT name, created_at FROM office_users ORDER BY name");
    while (stmt.Step()) {
        users.push_back({stmt.Text(0), stmt.Text(1)});
    }
    return users;
}

std::optional<std::string> PasswordHashOf(Db& db, const std::string& name) {
    Stmt stmt(db, "SELECT password_hash FROM office_users WHERE name = ?");
    stmt.Bind(1, name);
    if (!stmt.Step()) {
        return std::nullopt;
    }
    return stmt.Text(0);
}

void SetPasswordHash(Db& db, const std::string& name, const std::string& passwordHash) {
    Stmt(db, "UPDATE office_users SET password_hash = ? WHERE name = ?")
        .Bind(1, passwordHash)
        .Bind(2, name)
        .Run();
}

std::string NewSessionId() {
    InitSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

std::string SessionKey(std::string_view sessionId) {
    InitSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(sessionId.data()),
                       sessionId.size());
    return Hex(digest, sizeof digest);
}

void StoreSession(Db& db, const std::string& key, const std::string& user, std::int64_t now,
                  std::int64_t expiresAt) {
    Stmt(db,
         "INSERT INTO office_sessions(session_key, user_name, created_at, expires_at) "
         "VALUES(?, ?, ?, ?)")
        .Bind(1, key)
        .Bind(2, user)
        .Bind(3, now)
        .Bind(4, expiresAt)
        .Run();
}

std::optional<std::string> SessionUser(Db& db, const std::string& key, std::int64_t now) {
    // The join on office_users means a session whose user was removed no longer authenticates,
    // even if its row still exists.
    Stmt stmt(db,
              "SELECT s.user_name FROM office_sessions s "
              "JOIN office_users u ON u.name = s.user_name "
              "WHERE s.session_key = ? AND s.expires_at > ?");
    stmt.Bind(1, key).Bind(2, now);
    if (!stmt.Step()) {
        return std::nullopt;
    }
    return stmt.Text(0);
}

void EndSession(Db& db, const std::string& key) {
    Stmt(db, "DELETE FROM office_sessions WHERE session_key = ?").Bind(1, key).Run();
}

void DropExpiredSessions(Db& db, std::int64_t now) {
    Stmt(db, "DELETE FROM office_sessions WHERE expires_at <= ?").Bind(1, now).Run();
}

Transport SeeTransport(const std::string& peer, const std::string& forwardedProto,
                       const std::string& forwardedFor, const AddressList& local,
                       const AddressList& proxies) {
    Transport t;
    t.client = peer;
    // A peer in local counts as a trusted proxy too, so a proxy on this machine needs no entry in
    // proxies.
    const bool trusted = local.Contains(peer) || proxies.Contains(peer);
    // An untrusted peer's headers are ignored, and so are a trusted peer's when it sends neither
    // header; the connection's own address then decides locality.
    if (!trusted || (forwardedProto.empty() && forwardedFor.empty())) {
        t.local = local.Contains(peer);
        return t;
    }
    // The proxy appends the address it saw last; whatever comes before it
    // was sent by the client and proves nothing.
    std::string_view list = forwardedFor;
    const auto comma = list.rfind(',');
    // With X-Forwarded-For "a, b" only b is taken; with no comma the whole trimmed header is the
    // address.
    const std::string_view last = Trim(comma == std::string_view::npos ? list : list.substr(comma + 1));
    if (!last.empty()) {
        t.client = std::string(last);
    }
    // Any other value, or a missing X-Forwarded-Proto, leaves tls false: plain HTTP.
    t.tls = EqualNoCase(Trim(forwardedProto), "https");
    // A proxy that does not name its client forwarded someone unknown: not
    // this machine, even when the proxy runs on it.
    t.local = !last.empty() && local.Contains(t.client);
    return t;
}

std::optional<Credentials> ParseBasicAuthorization(std::string_view header) {
    header = Trim(header);
    const auto blank = header.find(' ');
    // The scheme name is matched case-insensitively, and headers over 4096 bytes are refused
    // before any decoding.
    if (blank == std::string_view::npos || !EqualNoCase(header.substr(0, blank), "Basic") ||
        header.size() > 4096) {
        return std::nullopt;
    }
    const std::string_view encoded = Trim(header.substr(blank + 1));
    // Base64 decodes to at most three quarters of its length, so the encoded size is always room
    // enough.
    std::string decoded(encoded.size(), '\0');
    std::size_t size = 0;
    InitSodium();
    // The null ignore argument means no blanks or line breaks are allowed inside the base64.
    if (encoded.empty() ||
        sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          encoded.data(), encoded.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    decoded.resize(size);
    const auto colon = decoded.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // The split is at the first colon, so the password may hold colons while the name cannot;
    // "Basic Og==" gives an empty name and password.
    return Credentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

std::string CookieValue(std::string_view header, std::string_view name) {
    // Scans "name=value" pairs separated by ';' and returns the first whose name matches exactly,
    // case included; the value is returned as sent, with no unquoting.
    while (!header.empty()) {
        const auto semicolon = header.find(';');
        const std::string_view pair = Trim(header.substr(0, semicolon));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return std::string(pair.substr(equals + 1));
        }
        if (semicolon == std::string_view::npos) {
            break;
        }
        header.remove_prefix(semicolon + 1);
    }
    // A missing cookie and an empty value both give "".
    return "";
}

std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // Empty pairs such as the middle of "a=1&&b=2" are skipped; a pair without '=' gets an
        // empty value.
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            const auto key = FormDecode(pair.substr(0, equals));
            const auto value = FormDecode(equals == std::string_view::npos
                                              ? std::string_view{}
                                              : pair.substr(equals + 1));
            if (!key || !value) {
                return std::nullopt;
            }
            // emplace keeps an existing entry, so for "a=1&a=2" the field a is "1".
            fields.emplace(*key, *value);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        body.remove_prefix(amp + 1);
    }
    return fields;
}

std::string LocalTarget(std::string_view target) {
    // A target must begin with '/', must not begin with "//" or "/\" (which browsers read as
    // another host), and must hold no control character: "//host/x" becomes "/" while "/" stays
    // "/".
    const bool local = !target.empty() && target.size() <= 2048 && target.front() == '/' &&
                       (target.size() == 1 || (target[1] != '/' && target[1] != '\\')) &&
                       std::none_of(target.begin(), target.end(), [](char c) {
                           const auto u = static_cast<unsigned char>(c);
                           return u < 0x20 || u == 0x7f;
                       });
    return local ? std::string(target) : "/";
}

bool IsCrossSite(std::string_view origin, std::string_view referer, std::string_view host,
                 bool tls, bool withCookie) {
    const std::string self = std::string(tls ? "https://" : "http://") + std::string(host);
    if (!origin.empty()) {
        // The Origin must equal the scheme and host exactly, apart from case; without a Host
        // header any Origin counts as cross-site.
        return host.empty() || !EqualNoCase(origin, self);
    }
    if (!referer.empty()) {
        const bool same = EqualNoCase(referer.substr(0, self.size()), self) &&
                          (referer.size() == self.size() || referer[self.size()] == '/' ||
                           referer[self.size()] == '?');
        return host.empty() || !same;
    }
    // With neither header, only requests that carry a session cookie are treated as cross-site.
    return withCookie;
}

std::string RenderLoginPage(std::string_view next, std::string_view name,
                            std::string_view problem) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Log in &middot; laundry office</title><style>";
    html += PageStyle();
    html += "</style></head><body>\n<h1>Laundry office</h1>\n";
    if (!problem.empty()) {
        html += "<p class=\"problem\">" + EscapeHtml(problem) + "</p>\n";
    }
    // The maxlength of 64 on the name field matches the limit IsValidUserName enforces.
    html += "<form class=\"login\" method=\"post\" action=\"/login\">"
            "<input type=\"hidden\" name=\"next\" value=\"" +
            EscapeHtml(LocalTarget(next)) +
            "\"><p><label>Name <input name=\"name\" autocomplete=\"username\" maxlength=\"64\" "
            "required autofocus value=\"" +
            EscapeHtml(name) +
            "\"></label></p><p><label>Password <input type=\"password\" name=\"password\" "
            "autocomplete=\"current-password\" maxlength=\"1024\" required></label></p>"
            "<p><button>Log in</button></p></form>\n</body></html>\n";
    return html;
}

}  // namespace laundry
