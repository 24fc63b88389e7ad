#pragma once

// Who may use the office's pages and API: users with a password (a slow
// salted hash from libsodium), browser sessions kept in the database, and
// the decisions that depend on how a request reached the server.
#include "Db.h"
#include "Guard.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace laundry {

// --- Passwords --------------------------------------------------------------

// libsodium's Argon2id string (salt and limits inside). Throws
// std::runtime_error when the memory for it cannot be had.
std::string HashPassword(std::string_view password);

enum class PasswordCheck { Wrong, Right, RightButOldHash };
// RightButOldHash: the password is right and the stored hash was made with
// other limits than today's; the caller stores a new one.
PasswordCheck CheckPassword(const std::string& storedHash, std::string_view password);

// --- Users ------------------------------------------------------------------

// 1 to 64 bytes of UTF-8 without control characters, blanks at either end or
// ':' (HTTP Basic splits name and password at the first colon). False with
// the reason in *why otherwise.
bool IsValidUserName(std::string_view name, std::string* why);

struct OfficeUser {
    std::string name, createdAt;
};
// False when a user of that name exists already.
bool AddUser(Db& db, const std::string& name, const std::string& passwordHash);
// Removes the user and every session of theirs; false when there was none.
bool RemoveUser(Db& db, const std::string& name);
std::vector<OfficeUser> ListUsers(Db& db);
std::optional<std::string> PasswordHashOf(Db& db, const std::string& name);
void SetPasswordHash(Db& db, const std::string& name, const std::string& passwordHash);

// --- Sessions ---------------------------------------------------------------

inline constexpr const char* kSessionCookie = "mervo_session";

// 32 random bytes as 64 hex digits: what the browser's cookie holds.
std::string NewSessionId();
// What the database keeps of a session id (its SHA-256 in hex), so a copy of
// the database does not hand out live sessions.
std::string SessionKey(std::string_view sessionId);
// Times are seconds since the epoch (UTC).
void StoreSession(Db& db, const std::string& key, const std::string& user, std::int64_t now,
                  std::int64_t expiresAt);
// The session's user while it has not expired and the user still exists.
std::optional<std::string> SessionUser(Db& db, const std::string& key, std::int64_t now);
void EndSession(Db& db, const std::string& key);
void DropExpiredSessions(Db& db, std::int64_t now);

// --- How a request came in --------------------------------------------------

struct Transport {
    std::string client;  // the client's address (behind a proxy: as the proxy saw it)
    bool tls = false;    // reached us over HTTPS (through a trusted proxy)
    bool local = false;  // from this machine: nothing crossed the network
};
// peer: the connection's address. X-Forwarded-Proto and -For are believed
// only from a trusted proxy (an address in local or proxies); a proxy that
// says nothing of TLS forwarded plain HTTP.
Transport SeeTransport(const std::string& peer, const std::string& forwardedProto,
                       const std::string& forwardedFor, const AddressList& local,
                       const AddressList& proxies);
// Whether a password may be taken from this request: not when it crossed a
// network in clear.
inline bool PasswordsAllowed(const Transport& t) {
    return t.tls || t.local;
}

// "Basic base64(name:password)"; nullopt for anything else.
struct Credentials {
    std::string name, password;
};
std::optional<Credentials> ParseBasicAuthorization(std::string_view header);
// The value of one cookie in a Cookie header; empty when it is not there.
std::string CookieValue(std::string_view header, std::string_view name);
// application/x-www-form-urlencoded; nullopt for a malformed escape.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body);
// A path on this site to return to after the login; "/" for anything else
// (another site, a scheme, "//host").
std::string LocalTarget(std::string_view target);
// Whether a browser's state-changing request comes from another site: its
// Origin (or, without one, its Referer) is not this site. A request with
// neither counts as cross-site when it carries a session cookie, since
// browsers send an Origin with every POST of their own.
bool IsCrossSite(std::string_view origin, std::string_view referer, std::string_view host,
                 bool tls, bool withCookie);

// The login form; next is where a successful login goes, problem a line
// shown above the form (empty: none).
std::string RenderLoginPage(std::string_view next, std::string_view name,
                            std::string_view problem);

}  // namespace laundry
