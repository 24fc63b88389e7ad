// Logins for the office: every office route refuses a stranger and serves a
// logged-in user (session cookie or HTTP Basic), the login form and its
// session, where a password may come from, failed logins held, and the
// user commands.
#include "LaundryTestSupport.h"
#include "Logins.h"
#include "Text.h"

#include <sodium.h>

#include <fstream>

namespace laundry::test {
namespace {

// Checks office login through raw HTTP so the tests can send and inspect every header themselves.
// LoginTest, built on DemoServer, writes each request by hand over a RawClient and splits the
// reply into a RawAnswer: status code, head and body. Basic builds an Authorization header and
// SessionOf picks the session id out of Set-Cookie, so one test's login can be replayed by the
// next request. LogIn calls OfficeCookie first, which creates the user and fills officeSession.
// The last test calls the request and form parsers directly, with no server.
struct RawAnswer {
    int status = 0;
    std::string head, body;
    bool Has(const std::string& text) const { return (head + body).find(text) != std::string::npos; }
};

std::string Basic(const std::string& name, const std::string& password) {
    const std::string pair = name + ":" + password;
    std::string out(sodium_base64_ENCODED_LEN(pair.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(pair.data()),
                      pair.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return "Authorization: Basic " + out;
}

// The session id a 303 sets; empty when it sets none.
std::string SessionOf(const RawAnswer& answer) {
    const std::string key = std::string("Set-Cookie: ") + kSessionCookie + "=";
    const size_t at = answer.head.find(key);
    return at == std::string::npos ? "" : answer.head.substr(at + key.size(), 64);
}

class LoginTest : public DemoServer {
protected:
    // One request on a connection of its own from the given loopback address.
    RawAnswer Send(const std::string& method, const std::string& path,
                   const std::vector<std::string>& headers = {}, const std::string& body = "",
                   const char* from = "127.0.0.1") {
        RawClient client(service->Port(), from);
        // Connection: close makes the server end the connection after its answer, so ReadAll
        // returns then instead of waiting out its 30 s guard.
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + Host() +
                              "\r\nConnection: close\r\n";
        for (const auto& header : headers) {
            request += header + "\r\n";
        }
        // Every POST is sent as a form with a Content-Length, even when the body is empty
        // (Content-Length: 0).
        if (method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        }
        client.Send(request + "\r\n" + body);
        const std::string all = client.ReadAll();
        RawAnswer answer;
        const size_t end = all.find("\r\n\r\n");
        // Fewer than 12 bytes cannot hold "HTTP/1.1 NNN"; a missing or cut-off answer keeps status
        // 0, which every expectation treats as a failure.
        if (all.size() < 12 || end == std::string::npos) {
            return answer;
        }
        // The three status digits follow "HTTP/1.1 " at offset 9; std::stoi throws if they are not
        // digits.
        answer.status = std::stoi(all.substr(9, 3));
        answer.head = all.substr(0, end);
        answer.body = all.substr(end + 4);
        return answer;
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(service->Port()); }
    std::string Cookie(const std::string& id) const {
        return std::string("Cookie: ") + kSessionCookie + "=" + id;
    }
    RawAnswer LogIn(const std::string& password, const std::string& next = "/",
                    const std::vector<std::string>& headers = {}, const char* from = "127.0.0.1") {
        // Besides creating the user, OfficeCookie logs in once and sets officeSession, so the
        // login checks below are not the user's first session.
        OfficeCookie();  // makes the user
        return Send("POST", "/login", headers,
                    "name=office&password=" + EncodeQueryValue(password) +
                        "&next=" + EncodeQueryValue(next),
                    from);
    }
};

TEST_F(LoginTest, EveryOfficeRouteRefusesAStrangerAndServesALoggedInUser) {
    ServiceOptions options = DefaultOptions();
    options.guessPolicy.freeFailures = 1000;  // wrong passwords here are not held
    Restart(options);
    // An accepted upload gives the office pages real content, so the refusals below can be checked
    // for leaking any of it.
    ASSERT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);
    const std::string basic = Basic(kOfficeUser, kOfficePassword);
    OfficeCookie();
    const std::string cookie = Cookie(officeSession);
    // withLogin is the code a logged-in user gets. The 400 and 409 rows show the request got past
    // the login check and was then turned down for its content.
    const struct {
        const char* method;
        const char* path;
        int withLogin;  // the answer once logged in
    } routes[] = {
        {"GET", "/", 200},
        {"GET", "/picklist?day=2026-03-04&route=R7", 200},
        {"GET", "/devices", 200},
        {"GET", "/par", 200},
        {"POST", "/par/accept", 400},  // names no customer
        {"POST", "/par/factor", 400},
        {"GET", "/api/uploads", 200},
        {"POST", "/api/uploads/1/confirm", 409},  // sent with "Y": nothing to decide
        {"POST", "/api/uploads/1/reject", 409},
        {"GET", "/nowhere", 404},
    };
    for (const auto& r : routes) {
        // rfind at position 0 is a prefix test: API routes refuse with a JSON error, all others
        // with plain text.
        const bool api = std::string(r.path).rfind("/api/", 0) == 0;
        // Four kinds of stranger: no credentials, a cookie of the right length that names no
        // session, the right user with a wrong password, and a scheme other than Basic.
        for (const std::vector<std::string>& stranger :
             {std::vector<std::string>{},
              {Cookie(std::string(64, 'a'))},
              {Basic(kOfficeUser, "wrong")},
              {"Authorization: Bearer x"}}) {
            const RawAnswer refused = Send(r.method, r.path, stranger);
            EXPECT_EQ(refused.status, 401) << r.path;
            EXPECT_FALSE(refused.Has("Mary") || refused.Has("1045") || refused.Has("upload"))
                << r.path << ": " << refused.body;
            EXPECT_TRUE(refused.Has("WWW-Authenticate: Basic")) << r.path;
            // The refusal body must match exactly, so nothing beyond the fixed message can be
            // attached to it.
            EXPECT_EQ(refused.body, api ? "{\"error\":\"login required\"}\n" : "login required\n");
        }
        // Only GET routes are checked for the form, and only when the Accept header asks for HTML.
        if (std::string(r.method) == "GET") {
            // A browser gets the form, which comes back here after the login.
            const RawAnswer form = Send("GET", r.path, {"Accept: text/html,*/*"});
            EXPECT_EQ(form.status, 401);
            EXPECT_TRUE(form.Has("action=\"/login\"")) << form.body;
            EXPECT_TRUE(form.Has("name=\"next\" value=\"" + EscapeHtml(r.path) + "\""))
                << form.body;
            EXPECT_FALSE(form.Has("Mary"));
            EXPECT_FALSE(form.Has("WWW-Authenticate")) << "would raise the browser's own dialog";
        }
        // The Origin header is sent on every route because cookie-authenticated POSTs are refused
        // without it (see the decisions table below).
        const auto origin = "Origin: http://" + Host();
        EXPECT_EQ(Send(r.method, r.path, {cookie, origin}).status, r.withLogin) << r.path;
        // HTTP Basic gets the same answers without any Origin.
        EXPECT_EQ(Send(r.method, r.path, {basic}).status, r.withLogin) << r.path;
    }
    // The handhelds' endpoint asks for no login; behind the TLS front its
    // description names the https address.
    const RawAnswer wsdl = Send("GET", service->EndpointPath());
    EXPECT_EQ(wsdl.status, 200);
    // With no forwarding headers the WSDL location uses plain http and this host and port.
    EXPECT_TRUE(wsdl.Has("location=\"http://" + Host())) << wsdl.body;
    const RawAnswer fronted =
        Send("GET", service->EndpointPath(),
             {"X-Forwarded-Proto: https", "X-Forwarded-For: 192.0.2.7"});
    // Under default options, X-Forwarded-Proto from this loopback peer is believed, so the
    // advertised scheme switches to https.
    EXPECT_TRUE(fronted.Has("location=\"https://" + Host())) << fronted.body;
    // Refusals are logged with the client address they came from.
    EXPECT_NE(log.str().find("no login from 127.0.0.1"), std::string::npos) << log.str();
}

TEST_F(LoginTest, FormLoginGivesASessionUntilLogoutExpiryOrTheUsersRemoval) {
    // The next value arrives percent-encoded (%3F, %3D) and must reappear decoded in the form
    // field.
    const RawAnswer form = Send("GET", "/login?next=/picklist%3Fday%3D2026-03-04");
    EXPECT_EQ(form.status, 200);
    EXPECT_TRUE(form.Has("value=\"/picklist?day=2026-03-04\"")) << form.body;

    const RawAnswer wrong = LogIn("linen cupboard 8");
    EXPECT_EQ(wrong.status, 401);
    // A failed form login re-renders the page with an error and keeps the name typed in.
    EXPECT_TRUE(wrong.Has("Wrong name or password.") && wrong.Has("value=\"office\""));
    EXPECT_EQ(SessionOf(wrong), "");
    EXPECT_NE(log.str().find("failed login for office from 127.0.0.1"), std::string::npos);

    // Where a login goes: a path here, never another site.
    for (const auto& [next, location] : std::vector<std::pair<std::string, std::string>>{
             {"/picklist?day=2026-03-04", "/picklist?day=2026-03-04"},
             {"//evil.example/", "/"},
             {"/\\evil.example", "/"},
             {"https://evil.example/", "/"}}) {
        // A next value starting with "//", "/\" or a scheme could send the browser to another
        // host, so it falls back to "/"; a local path is kept with its query.
        const RawAnswer in = LogIn(kOfficePassword, next);
        EXPECT_EQ(in.status, 303);
        EXPECT_TRUE(in.Has("\r\nLocation: " + location + "\r\n")) << next << "\n" << in.head;
    }
    const RawAnswer in = LogIn(kOfficePassword);
    const std::string id = SessionOf(in);
    ASSERT_EQ(id.size(), 64u) << in.head;
    // Max-Age 43200 s is 12 hours. SameSite=Strict and HttpOnly keep the cookie out of cross-site
    // requests and away from scripts.
    EXPECT_TRUE(in.Has("; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200"));
    EXPECT_FALSE(in.Has("Secure")) << "plain HTTP from this machine";
    // The database keeps the id's hash only.
    EXPECT_EQ(Count("SELECT count(*) FROM office_sessions WHERE session_key = '" + id + "'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM office_sessions WHERE session_key = '" + SessionKey(id) +
                    "'"),
              1);
    EXPECT_EQ(Send("GET", "/", {Cookie(id)}).status, 200);

    // Deciding from the browser needs the page's own Origin or Referer.
    const std::string self = "http://" + Host();
    // Upload 9 does not exist in this test, so 404 means the request passed the same-origin check
    // and 403 means it was stopped there. A Referer that only starts with this host's text,
    // followed by ".evil.example", counts as foreign, as does "Origin: null".
    const struct {
        std::vector<std::string> headers;
        int status;
    } decisions[] = {
        {{Cookie(id)}, 403},
        {{Cookie(id), "Origin: http://evil.example"}, 403},
        {{Cookie(id), "Referer: " + self + ".evil.example/"}, 403},
        {{Cookie(id), "Origin: null"}, 403},
        {{Cookie(id), "Referer: " + self + "/?day=2026-03-04"}, 404},
        {{Cookie(id), "Origin: " + self}, 404},
    };
    for (const auto& d : decisions) {
        EXPECT_EQ(Send("POST", "/api/uploads/9/confirm", d.headers).status, d.status)
            << d.headers.back();
    }

    // Logging out is a cookie-authenticated POST too, so it carries the page's Origin.
    const RawAnswer out = Send("POST", "/logout", {Cookie(id), "Origin: " + self});
    EXPECT_EQ(out.status, 303);
    EXPECT_TRUE(out.Has("Location: /login") && out.Has("=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"));
    EXPECT_EQ(Send("GET", "/", {Cookie(id)}).status, 401);

    const std::string expiring = SessionOf(LogIn(kOfficePassword));
    EXPECT_EQ(Send("GET", "/", {Cookie(expiring)}).status, 200);
    // Setting expires_at to 1 puts every stored session in the past, so expiry is decided from the
    // database, not from the cookie's Max-Age.
    OpenDb()->Exec("UPDATE office_sessions SET expires_at = 1");
    EXPECT_EQ(Send("GET", "/", {Cookie(expiring)}).status, 401);

    const std::string removed = SessionOf(LogIn(kOfficePassword));
    EXPECT_EQ(Send("GET", "/", {Cookie(removed)}).status, 200);
    // The command runs against the same database while the service is running, and the removal
    // ends the user's existing sessions too.
    EXPECT_EQ(Command("user remove office --db '" + dbPath + "'").status, 0);
    EXPECT_EQ(Send("GET", "/", {Cookie(removed)}).status, 401);
    EXPECT_EQ(LogIn(kOfficePassword).status, 401) << "the user is gone";
}

TEST_F(LoginTest, PasswordsAreTakenOnlyOverTlsOrFromThisMachine) {
    ServiceOptions options = DefaultOptions();
    std::string error;
    ASSERT_TRUE(options.localAddresses.Parse("127.0.0.1", &error));
    ASSERT_TRUE(options.trustedProxies.Parse("127.0.0.3", &error));
    Restart(options);
    OfficeCookie();
    const std::string basic = Basic(kOfficeUser, kOfficePassword);
    const std::string https = "X-Forwarded-Proto: https";
    const std::string client = "X-Forwarded-For: 10.9.8.1, 10.9.8.7";
    // TLS counts only when a trusted proxy says https. A non-proxy's claim, a proxy's plain-http
    // forward and the proxy's own unforwarded request all refuse Basic.
    const struct {
        const char* from;
        std::vector<std::string> headers;
        int status;
    } cases[] = {
        {"127.0.0.1", {basic}, 200},                            // this machine
        {"127.0.0.2", {basic}, 401},                            // plain, over a network
        {"127.0.0.2", {basic, https, client}, 401},             // says TLS, but is no proxy
        {"127.0.0.3", {basic, https, client}, 200},             // TLS through the proxy
        {"127.0.0.3", {basic, client}, 401},                    // the proxy forwarded plain HTTP
        {"127.0.0.3", {basic, "X-Forwarded-Proto: http"}, 401},
        {"127.0.0.3", {basic}, 401},                            // the proxy's machine itself
    };
    for (const auto& c : cases) {
        const RawAnswer answer = Send("GET", "/api/uploads", c.headers, "", c.from);
        EXPECT_EQ(answer.status, c.status) << c.from << " " << c.headers.size();
    }
    EXPECT_NE(log.str().find("Basic login over plain HTTP from 127.0.0.2 refused"),
              std::string::npos)
        << log.str();

    // The form likewise; behind TLS its cookie is Secure.
    const RawAnswer plain = LogIn(kOfficePassword, "/", {}, "127.0.0.2");
    // The form refuses a plain-HTTP password with 403, not 401, and sets no session.
    EXPECT_EQ(plain.status, 403);
    EXPECT_TRUE(plain.Has("Passwords are taken over HTTPS only."));
    EXPECT_EQ(SessionOf(plain), "");
    const RawAnswer secure = LogIn(kOfficePassword, "/", {https, client}, "127.0.0.3");
    EXPECT_EQ(secure.status, 303);
    // Behind TLS the same cookie attributes get "; Secure" appended.
    EXPECT_TRUE(secure.Has("SameSite=Strict; Max-Age=43200; Secure")) << secure.head;
    // Failures are told by the client's address, not the proxy's.
    LogIn("guess", "/", {https, client}, "127.0.0.3");
    EXPECT_NE(log.str().find("failed login for office from 10.9.8.7"), std::string::npos);
}

TEST_F(LoginTest, FailedLoginsAreHeldPerClientAndLogged) {
    ServiceOptions options = DefaultOptions();
    // One free failure and a 1 ms first hold keep the held answers short enough for a test.
    options.guessPolicy.freeFailures = 1;
    options.guessPolicy.firstHold = std::chrono::milliseconds(1);
    Restart(options);
    OfficeCookie();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Send("GET", "/api/uploads", {Basic(kOfficeUser, "guess")}).status, 401);
    }
    // The failure number keeps counting across user names because it is kept per client address,
    // so "nobody" is failure 4.
    EXPECT_EQ(Send("GET", "/api/uploads", {Basic("nobody", "guess")}).status, 401);
    EXPECT_EQ(Send("GET", "/api/uploads", {Basic(kOfficeUser, kOfficePassword)}).status, 200);
    const std::string text = log.str();
    EXPECT_EQ(text.find("failure nr 1"), std::string::npos) << "the first is free";
    EXPECT_NE(text.find("failed login for office from 127.0.0.1, failure nr 3, answer held 2 ms"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("failed login for nobody from 127.0.0.1, failure nr 4"),
              std::string::npos);
}

TEST_F(LoginTest, UserCommandsAddListAndRemoveWithTheirPasswordsHashed) {
    const std::string db = " --db '" + dbPath + "'";
    int files = 0;
    // Each password goes into its own numbered file and is fed to the command as standard input
    // through a shell redirect.
    const auto withPassword = [&](const std::string& text) {
        const std::string file = dir.File("password-" + std::to_string(++files));
        std::ofstream(file, std::ios::binary) << text;
        return " < '" + file + "'";
    };
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } steps[] = {
        {"user list" + db, 0, ""},
        {"user add anna" + db + withPassword("sheets and towels\n"), 0, "added anna"},
        {"user add anna" + db + withPassword("other\n"), 1, "exists already"},
        {"user add bert" + db + withPassword("\n"), 1, "no password given"},
        {"user add bert" + db + withPassword(""), 1, "no password given"},
        {"user add 'b:rt'" + db + withPassword("x\n"), 1, "no ':'"},
        {"user add bert" + db + withPassword("pillow cases\r\n"), 0, "added bert"},
        {"user list" + db, 0, "anna\t"},
        {"user remove carl" + db, 1, "there is no user carl"},
        {"user remove anna" + db, 0, "removed anna"},
        {"user add" + db, 1, "usage"},
        {"user list --db '" + dir.File("missing.db") + "'", 1, "missing.db"},
    };
    for (const auto& s : steps) {
        const CommandRun run = Command(s.arguments);
        EXPECT_EQ(run.status, s.status) << s.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(s.says), std::string::npos) << s.arguments << "\n" << run.out;
    }
    // Without standard error the list output must start with bert's line; anna, removed above,
    // must not appear.
    const CommandRun list = Command("user list" + db, false);
    EXPECT_EQ(list.out.find("anna"), std::string::npos);
    EXPECT_EQ(list.out.rfind("bert\t", 0), 0u) << list.out;

    // The hash, never the password; the line end is no part of it.
    auto handle = OpenDb();
    const auto hash = PasswordHashOf(*handle, "bert");
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->find("pillow"), std::string::npos);
    EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
    EXPECT_EQ(CheckPassword(*hash, "pillow cases"), PasswordCheck::Right);
    // The \r of "pillow cases\r\n" was dropped with the line end, so the stored hash matches only
    // the bare text.
    EXPECT_EQ(CheckPassword(*hash, "pillow cases\r"), PasswordCheck::Wrong);

    // A hash made with weaker limits is replaced at the next login.
    char weak[crypto_pwhash_STRBYTES];
    // 12 is the length of "pillow cases"; the minimum ops and memory limits make a hash
    // CheckPassword reports as old.
    ASSERT_EQ(crypto_pwhash_str(weak, "pillow cases", 12, crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    SetPasswordHash(*handle, "bert", weak);
    EXPECT_EQ(CheckPassword(weak, "pillow cases"), PasswordCheck::RightButOldHash);
    // A successful Basic login with an old-style hash stores a fresh one, checked on the next two
    // lines.
    EXPECT_EQ(Send("GET", "/api/uploads", {Basic("bert", "pillow cases")}).status, 200);
    const auto renewed = PasswordHashOf(*handle, "bert");
    EXPECT_NE(*renewed, weak);
    EXPECT_EQ(CheckPassword(*renewed, "pillow cases"), PasswordCheck::Right);
}

TEST(LoginPartsTest, RequestPartsAreReadStrictly) {
    AddressList local = AddressList::Loopback(), proxies;
    std::string error;
    ASSERT_TRUE(proxies.Parse("10.0.0.2", &error));
    // The peer's forwarding headers are read only when it is in the proxy list or is loopback. The
    // client is the last X-Forwarded-For entry, and the scheme name is matched without regard to
    // case. A loopback peer that sends any forwarding header counts as a proxy, not as this
    // machine, even when it names no client.
    const struct {
        const char *peer, *proto, *forwardedFor, *client;
        bool tls, local;
    } transports[] = {
        {"127.0.0.1", "", "", "127.0.0.1", false, true},
        {"::1", "", "", "::1", false, true},
        {"10.0.0.9", "https", "127.0.0.1", "10.0.0.9", false, false},  // believed from proxies only
        {"10.0.0.2", "HTTPS", "1.2.3.4, 10.1.1.1", "10.1.1.1", true, false},
        {"127.0.0.1", "https", "", "127.0.0.1", true, false},
        {"127.0.0.1", "http", "", "127.0.0.1", false, false},  // a proxy that names no client
        {"127.0.0.1", "http", "10.1.1.1", "10.1.1.1", false, false},
    };
    for (const auto& t : transports) {
        const Transport seen = SeeTransport(t.peer, t.proto, t.forwardedFor, local, proxies);
        EXPECT_EQ(seen.client, t.client) << t.peer << " " << t.forwardedFor;
        EXPECT_EQ(seen.tls, t.tls) << t.peer << " " << t.proto;
        EXPECT_EQ(seen.local, t.local) << t.peer << " " << t.forwardedFor;
    }

    // The scheme word is matched without regard to case, and the password keeps every ':' after
    // the first.
    const auto credentials = ParseBasicAuthorization("basic YTpiOmM=");  // a:b:c
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->name, "a");
    EXPECT_EQ(credentials->password, "b:c");
    // Each malformed or non-Basic value yields no credentials at all, never a partial result.
    for (const char* bad : {"Basic", "Basic !!!", "Basic YWJj", "Digest YTpi", "Basic "}) {
        EXPECT_FALSE(ParseBasicAuthorization(bad)) << bad;
    }

    // Spaces around a cookie value are trimmed, and the name must match whole, so a longer name
    // that merely ends in it gives "".
    EXPECT_EQ(CookieValue("a=1; mervo_session=abc ;b=2", "mervo_session"), "abc");
    EXPECT_EQ(CookieValue("xmervo_session=abc", "mervo_session"), "");

    // '+' becomes a space, escapes decode to UTF-8 bytes, and a key with no '=' maps to "".
    const auto form = ParseForm("name=J%C3%B6rg+K&password=a%26b%3D&empty=&flag");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->at("name"), "J\xC3\xB6rg K");
    EXPECT_EQ(form->at("password"), "a&b=");
    EXPECT_EQ(form->at("flag"), "");
    // A cut-off or non-hex escape rejects the whole form instead of decoding the rest.
    for (const char* bad : {"a=%", "a=%4", "a=%zz"}) {
        EXPECT_FALSE(ParseForm(bad)) << bad;
    }

    // The login form puts back what it was given as text, never as markup.
    const std::string page = RenderLoginPage("/?a=\"><script>", "<b>", "");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace laundry::test
