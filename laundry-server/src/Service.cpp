/*
 * Runs the laundry's HTTP service on libmicrohttpd, with one thread per connection. Handhelds POST
 * SOAP requests to the endpoint path and fetch its WSDL there. The office uses login-protected
 * pages, a JSON API and the PAR buttons. MHD calls OnRequest once with the head (Begin), once per
 * body chunk (Take) and once more when the body is complete (Answer). A Request kept in MHD's
 * context carries the state between these calls until OnCompleted logs and deletes it. A watcher
 * thread shuts down connections whose request head is late. Two guess limiters delay the answers
 * to wrong handheld codes and wrong office passwords. Start and Stop build up and tear down
 * storage, SOAP handling, the daemon and the watcher in a fixed order.
 */
#include "Service.h"

#include "CountsOut.h"
#include "Db.h"
#include "Devices.h"
#include "Logins.h"
#include "OfficePages.h"
#include "ParAdvice.h"
#include "Received.h"
#include "RequestLog.h"
#include "Schema.h"
#include "SoapService.h"
#include "SoapText.h"
#include "Storage.h"
#include "Text.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace laundry {

namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock cannot distort the logged durations.
std::int64_t MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Removes one pair of surrounding quotes, and only when both are present. "\"Get\"" becomes "Get",
// "\"\"" becomes empty, and a lone quote is left as it is.
std::string Unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// A missing header and an empty header both come back as "", so callers treat them the same way.
std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// Gives "?" when MHD has no address or the family is neither IPv4 nor IPv6. This is the socket
// peer, not a forwarded client address.
std::string PeerAddress(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) {
        return "?";
    }
    char text[INET6_ADDRSTRLEN] = "?";
    const sockaddr* addr = info->client_addr;
    if (addr->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text,
                    sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text,
                    sizeof text);
    }
    return text;
}

// Consumes the response in every case: MHD_queue_response takes its own reference, and this one is
// destroyed right away. Returns MHD's result, and MHD_NO there makes MHD close the connection.
MHD_Result Queue(MHD_Connection* connection, unsigned status, MHD_Response* response,
                 const char* type, bool close) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    if (close) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result QueueText(MHD_Connection* connection, unsigned status, const std::string& text,
                     const char* type, bool close = false) {
    // MUST_COPY makes MHD keep its own copy, so text may go out of scope as soon as this returns.
    // The const_cast is only there to match the C signature.
    MHD_Response* response = MHD_create_response_from_buffer(
        text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    // If the response cannot be created, returns MHD_NO without queueing anything, which drops the
    // connection.
    return response ? Queue(connection, status, response, type, close) : MHD_NO;
}

// The query string as the client sent it, decoded by MHD and encoded again.
std::string QueryOf(MHD_Connection* connection) {
    std::string query;
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            auto& text = *static_cast<std::string*>(cls);
            // Encodes each pair again as it is appended. Arguments a=1 and flag give "?a=1&flag",
            // because a key without a value gets no '='.
            text += (text.empty() ? "?" : "&") + EncodeQueryValue(key);
            if (value) {
                text += "=" + EncodeQueryValue(value);
            }
            return MHD_YES;
        },
        &query);
    return query;
}

// Wall-clock seconds, because session expiry is stored in the database as epoch seconds, unlike
// the steady Clock used for durations.
std::int64_t WallSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The login form's body is small; anything bigger is not one.
constexpr std::size_t kMaxLoginBytes = 8 * 1024;

// One request while it is read and answered.
struct Request {
    Clock::time_point start = Clock::now();
    bool soap = false;      // a POST to the endpoint: its body is collected
    bool login = false;     // a POST of the login form: its body is collected
    // Set first thing in Begin. Its tls flag chooses http or https in URLs and cookies, and its
    // client names the requester in login logs and the login limiter.
    Transport transport;
    bool byCookie = false;  // logged in by a browser's session, not by Basic
    bool answered = false;  // an answer is queued; what else comes is dropped
    std::string body;
    // A download is logged once it has been sent, or not whole.
    bool logWhenSent = false;
    // Copied from the SoapAnswer of a file answer, so that OnCompleted can write the log line once
    // MHD reports how sending ended.
    std::string operation, plant, pda, status;
    // The file's size, which is logged as bytes out even if the download broke off.
    std::uint64_t bytesOut = 0;
    // Noted for the devices page once the answer has gone out.
    std::optional<DeviceEvent> deviceEvent;
    // Passed back to SoapService::NoteSent together with the event once the answer is done.
    bool deviceEventRecorded = false;
};

// A connection as the head deadline sees it.
struct Watched {
    // The socket, used by Watch only through shutdown(). MHD still owns it and closes it.
    int fd = -1;
    Clock::time_point since;
    // True from the connection's start, and again after each answer, until the next request's head
    // is complete.
    bool awaitingHead = true;
    // Kept as text because the watcher's log line is written away from the connection's own
    // callbacks.
    std::string peer;
};

}  // namespace

// The state Service hides behind its pointer. Storage, soap and the limiters exist only between
// Start and Stop. The daemon's threads call into this object through the static callbacks.
struct Service::Impl {
    ServiceOptions options;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<SoapService> soap;
    std::unique_ptr<RequestLog> log;
    MHD_Daemon* daemon = nullptr;
    int port = 0;

    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watchStop = false;
    // Guarded by watchMutex. Entries are added and removed by OnConnection, flipped by HeadArrived
    // and AwaitHead, and scanned by Watch.
    std::unordered_map<MHD_Connection*, Watched> watched;
    std::thread watcher;

    // Wrong handheld codes, counted per socket peer.
    std::unique_ptr<GuessLimiter> guesses;
    // Wrong office passwords, counted per transport client. It is a separate limiter, so each kind
    // of failure has its own counts, although both use the same policy.
    std::unique_ptr<GuessLimiter> loginGuesses;
    // Password checks at once, each holding its memory for a moment.
    std::mutex hashMutex;
    std::condition_variable hashWake;
    // Number of slow hash computations running. CheckLogin keeps it at or below
    // options.concurrentPasswordChecks.
    unsigned hashing = 0;
    // Held answers end early when the service stops.
    std::mutex holdMutex;
    std::condition_variable holdWake;
    // Set by Stop under holdMutex so that every held answer wakes at once. Start clears it again.
    bool stopping = false;

    // For path "laundry" this gives "/laundry/OrvikWebService2". The WSDL URL and every route
    // check are built from it.
    std::string EndpointPath() const { return "/" + options.path + "/OrvikWebService2"; }

    void Log(std::string_view operation, std::string_view plant, std::string_view pda,
             std::string_view status, std::string_view detail, std::uint64_t bytesIn,
             std::uint64_t bytesOut, Clock::time_point start) {
        // The duration is measured from the request's start, so it includes the time spent reading
        // the body and any hold.
        log->Write(operation, plant, pda, status, detail, bytesIn, bytesOut,
                   MillisecondsSince(start));
    }

    // tls: the request came through the TLS front, so clients must use https.
    std::string EndpointUrl(MHD_Connection* connection, bool tls) const {
        // Takes the Host header first, so the WSDL names the address the client actually used.
        // Only without that header does it fall back to the configured host and the bound port.
        std::string host = Header(connection, "Host");
        if (host.empty()) {
            host = options.host + ":" + std::to_string(port);
        }
        return (tls ? "https://" : "http://") + host + EndpointPath() + "?WSDL";
    }

    // Refuses a request whose body is not read to its end: the connection
    // is closed after the answer, so the rest is never taken for requests.
    MHD_Result Refuse(MHD_Connection* connection, Request& request, unsigned status,
                      const std::string& why) {
        // Marking the request answered makes Take ignore the rest of the body and OnRequest skip
        // Answer. The "close" header stops MHD from reading leftover bytes as a new request.
        request.answered = true;
        const MHD_Result queued = QueueText(connection, status, why + "\n", kText, true);
        // Logged as "drop" when MHD would not queue the answer, because the connection then ends
        // without one.
        Log("refused", "", "", queued == MHD_YES ? std::to_string(status) : "drop",
            why + " from " + PeerAddress(connection), request.body.size(), 0, request.start);
        return queued;
    }

    MHD_Result Begin(MHD_Connection* connection, Request& request, std::string_view method,
                     std::string_view url) {
        // Must come first: the login checks, cookies and the WSDL URL below all read
        // request.transport.
        request.transport = SeeTransport(PeerAddress(connection), Header(connection, "X-Forwarded-Proto"),
                                         Header(connection, "X-Forwarded-For"),
                                         options.localAddresses, options.trustedProxies);
        // The handheld allow-list applies only when it is not empty. It covers every method on the
        // endpoint, including the WSDL GET, and checks the socket peer, not a forwarded address.
        if (url == EndpointPath() && !options.handheldAllow.Empty() &&
            !options.handheldAllow.Contains(PeerAddress(connection))) {
            return Refuse(connection, request, 403, "address not allowed for handhelds");
        }
        if (method == "POST" && url == EndpointPath()) {
            request.soap = true;
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
            // A request without Content-Length, such as a chunked one, is limited later by Take as
            // its bytes arrive.
            if (length) {
                // Refused on its Content-Length, before a byte of it is read.
                const auto size = ParseInt(length);
                // ParseInt failing or a negative value both count as unusable. The 413 below
                // compares the size as unsigned against maxRequestBytes.
                if (!size || *size < 0) {
                    return Refuse(connection, request, 400, "bad Content-Length");
                }
                if (static_cast<std::uint64_t>(*size) > options.maxRequestBytes) {
                    return Refuse(connection, request, 413, "request too large");
                }
            }
            // Returning without queueing an answer lets MHD go on to read the body through further
            // OnRequest calls.
            return MHD_YES;
        }
        if (method == "POST" && url == "/login") {
            // The login POST needs no session of course. Its form is collected by Take and handled
            // in LoginPost.
            request.login = true;
            return MHD_YES;
        }
        // Every other request is answered in this first call, so the flag makes later body chunks
        // and the final call do nothing.
        request.answered = true;
        // The service description is public, so handhelds and tools can fetch it without a login.
        if ((method == "GET" || method == "HEAD") && url == EndpointPath()) {
            const std::string text = ServiceDescription(EndpointUrl(connection, request.transport.tls));
            Log("wsdl", "", "", "0", "", 0, text.size(), request.start);
            return QueueText(connection, 200, text, kXml);
        }
        // Everything but the handhelds' endpoint is the office's, and needs
        // a login; so does whatever is not there, so nothing tells a stranger
        // what is.
        if (url == "/login" || url == "/logout") {
            // /login and /logout come before the login check, so someone without a session can
            // still reach the form and end a session.
            return LoginPage(connection, request, method, url);
        }
        if (url != EndpointPath()) {
            // The endpoint is exempt. Any other method on it falls through to the 405 below
            // without asking for a login.
            if (const auto refused = RequireLogin(connection, request, method, url)) {
                return *refused;
            }
        }
        // Only GET and HEAD reach the pages. A POST to "/" gets 405 below, and a POST to the other
        // three gets 404.
        if ((method == "GET" || method == "HEAD") && (url == "/" || url == "/picklist" || url == "/devices" || url == "/par")) {
            return Page(connection, request, url);
        }
        if (url == "/par/accept" || url == "/par/factor") {
            return ParPost(connection, request, method, url);
        }
        if (url.rfind("/api/", 0) == 0) {
            return Api(connection, request, method, url);
        }
        const std::string what = std::string(method) + " " + std::string(url);
        // Example: PUT / gives 405, and GET /nope from a logged-in user gives 404. The text names
        // the endpoint path.
        const unsigned status = url == EndpointPath() || url == "/" ? 405 : 404;
        const std::string text = std::to_string(status) + " for " + what + "; the service is at " +
                                 EndpointPath() + "\n";
        Log("unanswered", "", "", std::to_string(status) + " " + what, "", 0, text.size(),
            request.start);
        return QueueText(connection, status, text, kText);
    }

    // Because emplace keeps the first value, a repeated key keeps its first value. A key without a
    // value maps to "".
    static std::map<std::string, std::string> Arguments(MHD_Connection* connection) {
        std::map<std::string, std::string> args;
        MHD_get_connection_values(
            connection, MHD_GET_ARGUMENT_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                static_cast<std::map<std::string, std::string>*>(cls)->emplace(key,
                                                                               value ? value : "");
                return MHD_YES;
            },
            &args);
        return args;
    }

    MHD_Result SeeOther(MHD_Connection* connection, Request& request, const std::string& location,
                        const std::string& detail) {
        // There is no body, so MHD can point at no memory (size 0, PERSISTENT). The Location
        // header alone sends the browser on.
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (!response) {
            return MHD_NO;
        }
        MHD_add_response_header(response, "Location", location.c_str());
        Log("api", "", "", "303", detail, 0, 0, request.start);
        return Queue(connection, 303, response, kText, false);
    }

    // The office's pages; each reads a bounded part of the history.
    MHD_Result Page(MHD_Connection* connection, Request& request, std::string_view url) {
        // Not const, because the picklist branch uses operator[], which adds empty entries for
        // missing keys.
        std::map<std::string, std::string> args = Arguments(connection);
        try {
            std::string error;
            std::string html;
            if (url == "/") {
                // A filter that cannot be parsed leaves error set and html empty, so the database
                // is not read at all.
                const UploadFilter filter = ParseUploadFilter(args, &error);
                if (error.empty()) {
                    html = storage->Read(
                        [&](Db& db) { return RenderPage(LoadUploadPage(db, filter), filter); });
                }
            } else if (url == "/par") {
                const ParQuery query = ParseParQuery(args, &error);
                if (error.empty()) {
                    html = storage->Read(
                        [&](Db& db) { return RenderParAdvice(LoadParAdvice(db, query)); });
                }
            } else if (url == "/devices") {
                html = storage->Read([](Db& db) { return RenderDevices(LoadDevices(db)); });
            } else {
                const std::string day = args["day"], route = args["route"];
                // An empty day is passed on unchanged. Any other value must parse as a date before
                // the pick list is loaded.
                if (!day.empty() && !ParseSince(day)) {
                    error = "day wants a date like 2026-03-04";
                } else {
                    html = storage->Read(
                        [&](Db& db) { return RenderPickList(LoadPickList(db, day, route)); });
                }
            }
            if (!error.empty()) {
                Log("page", "", "", "400", error, 0, error.size(), request.start);
                return QueueText(connection, 400, error + "\n", kText);
            }
            Log("page", "", "", "200", std::string(url), 0, html.size(), request.start);
            return QueueText(connection, 200, html, "text/html; charset=utf-8");
        } catch (const DbError& e) {
            const std::string text = "the laundry database is not available; try again\n";
            Log("page", "", "", "503", e.message, 0, text.size(), request.start);
            return QueueText(connection, 503, text, kText);
        }
    }

    // The office's interface: GET /api/uploads?since=TIME[&after=ID][&limit=N]
    // and POST /api/uploads/ID/confirm or /reject (with ?page=1 from the
    // page's buttons, answered by going back to the page).
    MHD_Result Api(MHD_Connection* connection, Request& request, std::string_view method,
                   std::string_view url) {
        constexpr const char* kJson = "application/json; charset=utf-8";
        // Every JSON reply goes through here, so each one is logged with its method, URL and a
        // detail.
        auto answer = [&](unsigned status, const std::string& json, const std::string& detail) {
            Log("api", "", "", std::to_string(status),
                std::string(method) + " " + std::string(url) + (detail.empty() ? "" : " " + detail),
                0, json.size(), request.start);
            return QueueText(connection, status, json + "\n", kJson);
        };
        auto error = [&](unsigned status, const std::string& message) {
            return answer(status, "{\"error\":" + JsonText(message) + "}", message);
        };
        auto argument = [&](const char* name) {
            const char* value =
                MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
        try {
            if (url == "/api/uploads") {
                if (method != "GET" && method != "HEAD") {
                    return error(405, "GET only");
                }
                UploadQuery query;
                // The defaults are since 0000-01-01 (everything), after 0 and limit 200.
                const auto since = ParseSince(argument("since").value_or("0000-01-01"));
                const auto after = ParseInt(argument("after").value_or("0"));
                const auto limit = ParseInt(argument("limit").value_or("200"));
                // Rejects a since that does not parse, a negative after, and a limit outside 1 to
                // 1000, with one message covering all three.
                if (!since || !after || *after < 0 || !limit || *limit < 1 || *limit > 1000) {
                    return error(400,
                                 "since wants a day (2026-03-04) or a UTC time "
                                 "(2026-03-04T10:30:00Z), after an upload id, limit 1 to 1000");
                }
                query.since = *since;
                query.afterId = *after;
                query.limit = static_cast<std::size_t>(*limit);
                // A page at a time, so an answer stays small whatever the
                // history holds; "next" asks for the page after it.
                std::string json = "{\"uploads\":[";
                std::int64_t last = 0;
                const std::size_t count = storage->Read([&](Db& db) {
                    return ForEachUpload(db, query, [&](const ReceivedUpload& upload) {
                        // The first element gets no comma, because last is still 0 until the
                        // callback has run once.
                        json += (last ? ",\n" : "\n") + CountsJson(upload);
                        last = upload.id;
                    });
                });
                json += "\n],\"next\":";
                // A full page gets a link that continues after its last id, and a shorter page
                // gets null. Example: limit 200 with 200 rows ending at id 812 gives next
                // "/api/uploads?since=…&after=812&limit=200".
                json += count == query.limit ? JsonText("/api/uploads?since=" + query.since +
                                                        "&after=" + std::to_string(last) +
                                                        "&limit=" + std::to_string(count))
                                             : "null";
                return answer(200, json + "}", "");
            }
            const std::string_view prefix = "/api/uploads/";
            // For "/api/uploads/17/confirm" the slash after the prefix is at index 15, so the id
            // is "17" and the action "confirm". Without a second slash, or with extra segments
            // after the action, the result is 404.
            const size_t slash = url.find('/', prefix.size());
            const auto id = url.rfind(prefix, 0) == 0 && slash != std::string_view::npos
                                ? ParseInt(url.substr(prefix.size(), slash - prefix.size()))
                                : std::nullopt;
            const std::string_view action =
                slash == std::string_view::npos ? "" : url.substr(slash + 1);
            // The resource is checked before the method, so an unknown path is 404 whatever the
            // method.
            if (!id || (action != "confirm" && action != "reject")) {
                return error(404, "no such resource");
            }
            if (method != "POST") {
                return error(405, "POST only");
            }
            // The origin check comes after the method check and before anything is written.
            if (CrossSite(connection, request)) {
                return error(403, "a request from another site");
            }
            std::string status;
            // DecideUpload reports 404 for an unknown id and 409 when the upload is already
            // decided. On success it fills status.
            const int outcome = storage->Write(
                [&](Db& db) { return DecideUpload(db, *id, action == "confirm", &status); });
            if (outcome == 404) {
                return error(404, "no upload " + std::to_string(*id));
            }
            if (outcome == 409) {
                return error(409, "upload " + std::to_string(*id) + " is " + status);
            }
            // The mere presence of page, whatever its value, turns the JSON reply into a 303 back
            // to "/". This is the path taken by the page's own buttons.
            if (argument("page")) {
                return SeeOther(connection, request, "/", std::string(url) + " " + status);
            }
            return answer(
                200, "{\"id\":" + std::to_string(*id) + ",\"status\":" + JsonText(status) + "}",
                status);
        } catch (const DbError& e) {
            const std::string text = "{\"error\":\"the laundry database is not available\"}";
            Log("api", "", "", "503", e.message, 0, text.size(), request.start);
            return QueueText(connection, 503, text + "\n", kJson);
        }
    }

    // --- Office logins ------------------------------------------------------

    // A browser's state-changing request must come from the office's own
    // pages; the session cookie (SameSite=Strict) is the first guard, the
    // Origin or Referer the second.
    bool CrossSite(MHD_Connection* connection, const Request& request) {
        // byCookie is handed on, so the check can tell a browser session from a Basic login.
        return IsCrossSite(Header(connection, "Origin"), Header(connection, "Referer"),
                           Header(connection, "Host"), request.transport.tls, request.byCookie);
    }

    // Checks a password, with the cost of a slow hash for an unknown name
    // too (so timing does not tell which names exist). A wrong one is held
    // per client like a wrong handheld code, and logged.
    bool CheckLogin(const std::string& name, const std::string& password, Request& request,
                    std::string* detail) {
        std::string why;
        // A name that fails validation, or a password over 1024 bytes, skips the database read. It
        // still pays for a hash below, so the timing stays the same.
        const bool validName = IsValidUserName(name, &why) && password.size() <= 1024;
        const auto stored = validName ? storage->Read([&](Db& db) { return PasswordHashOf(db, name); })
                                      : std::nullopt;
        PasswordCheck check = PasswordCheck::Wrong;
        std::string renewed;  // the hash with today's limits, when the stored one is older
        {
            // One of the few slots for checks at once; given back before a
            // wrong password's answer is held.
            std::unique_lock lock(hashMutex);
            // Blocks until one of concurrentPasswordChecks slots is free, then takes it. The lock
            // is released before hashing, so other threads can queue up meanwhile.
            hashWake.wait(lock, [this] { return hashing < options.concurrentPasswordChecks; });
            ++hashing;
            lock.unlock();
            // Returns the slot and wakes one waiter, even if CheckPassword or HashPassword throws.
            struct Release {
                Impl& self;
                ~Release() {
                    {
                        std::lock_guard lock(self.hashMutex);
                        --self.hashing;
                    }
                    self.hashWake.notify_one();
                }
            } release{*this};
            if (stored) {
                check = CheckPassword(*stored, password);
            } else {
                // Built once, on the first unknown name. Checking against it spends the same work
                // as a real check, and its result is thrown away.
                static const std::string unknownHash = HashPassword("no such user");
                CheckPassword(unknownHash, password);
            }
            // The rehash happens while the slot is still held, since it costs as much as a check.
            // It is stored only after success.
            if (check == PasswordCheck::RightButOldHash) {
                renewed = HashPassword(password);
            }
        }
        const std::string client = request.transport.client;
        // A wrong password for an existing user takes the same path as an unknown name: it is
        // logged and counted. A nonzero hold waits here after the slot has been given back, and
        // wakes early when stopping is set.
        if (!stored || check == PasswordCheck::Wrong) {
            *detail = "failed login for " + (validName ? name : std::string("a bad name")) +
                      " from " + client;
            const auto verdict = loginGuesses->Failed(client, Clock::now());
            if (verdict.hold.count() > 0) {
                *detail += ", failure nr " + std::to_string(verdict.failures) + ", answer held " +
                           std::to_string(verdict.hold.count()) + " ms";
                std::unique_lock lock(holdMutex);
                holdWake.wait_for(lock, verdict.hold, [this] { return stopping; });
            }
            return false;
        }
        if (!renewed.empty()) {
            // The renewed hash is written only once the password has been accepted.
            storage->Write([&](Db& db) { SetPasswordHash(db, name, renewed); });
        }
        *detail = "login of " + name + " from " + client;
        return true;
    }

    // Who sent an office request: a session cookie or HTTP Basic. nullopt
    // when the request may go on; otherwise the 401 (or 503) already queued.
    std::optional<MHD_Result> RequireLogin(MHD_Connection* connection, Request& request,
                                           std::string_view method, std::string_view url) {
        std::string detail;
        try {
            // Any Authorization header, Basic or not, takes precedence, so a session cookie sent
            // together with it is never looked at.
            const std::string authorization = Header(connection, "Authorization");
            if (!authorization.empty()) {
                // Basic credentials are refused outright when the transport does not allow
                // passwords, before they are even parsed.
                if (!PasswordsAllowed(request.transport)) {
                    return Unauthorized(connection, request, method, url,
                                        "Basic login over plain HTTP from " +
                                            request.transport.client + " refused");
                }
                const auto credentials = ParseBasicAuthorization(authorization);
                if (!credentials) {
                    return Unauthorized(connection, request, method, url,
                                        "unusable Authorization from " + request.transport.client);
                }
                if (!CheckLogin(credentials->name, credentials->password, request, &detail)) {
                    return Unauthorized(connection, request, method, url, detail);
                }
                return std::nullopt;
            }
            const std::string id = CookieValue(Header(connection, "Cookie"), kSessionCookie);
            // The database holds only SessionKey(id), the hash of the cookie's id. An expired
            // session counts as no session.
            if (!id.empty() && storage->Read([&](Db& db) {
                    return SessionUser(db, SessionKey(id), WallSeconds()).has_value();
                })) {
                request.byCookie = true;
                return std::nullopt;
            }
            return Unauthorized(connection, request, method, url,
                                std::string(id.empty() ? "no login" : "unknown or expired session") +
                                    " from " + request.transport.client);
        } catch (const DbError& e) {
            const std::string text = "the laundry database is not available; try again\n";
            Log("login", "", "", "503", e.message, 0, text.size(), request.start);
            return QueueText(connection, 503, text, kText);
        } catch (const std::exception& e) {
            const std::string text = "the server is short of memory; try again\n";
            Log("login", "", "", "503", e.what(), 0, text.size(), request.start);
            return QueueText(connection, 503, text, kText);
        }
    }

    // 401 and nothing of the office's: a browser asking for a page gets the
    // login form, anything else a line and the Basic challenge.
    MHD_Result Unauthorized(MHD_Connection* connection, Request& request, std::string_view method,
                            std::string_view url, const std::string& why) {
        // A browser asking for a page gets the form with next set to the URL and query it asked
        // for, so a successful login returns it there. API paths get JSON instead.
        const bool page = (method == "GET" || method == "HEAD") &&
                          Header(connection, "Accept").find("text/html") != std::string::npos;
        const std::string text =
            page ? RenderLoginPage(std::string(url) + QueryOf(connection), "", "")
                 : (url.rfind("/api/", 0) == 0 ? "{\"error\":\"login required\"}\n"
                                               : "login required\n");
        Log("login", "", "", "401", std::string(method) + " " + std::string(url) + ": " + why, 0,
            text.size(), request.start);
        MHD_Response* response = MHD_create_response_from_buffer(
            text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) {
            return MHD_NO;
        }
        // The form reply carries no Basic challenge, so the browser shows the page instead of its
        // own password prompt.
        if (!page) {
            MHD_add_response_header(response, "WWW-Authenticate",
                                    "Basic realm=\"laundry office\", charset=\"UTF-8\"");
        }
        return Queue(connection, 401, response,
                     page ? "text/html; charset=utf-8"
                          : (url.rfind("/api/", 0) == 0 ? "application/json; charset=utf-8" : kText),
                     false);
    }

    // A 303 to target, setting or clearing the session cookie.
    MHD_Result Redirect(MHD_Connection* connection, const Request& request,
                        const std::string& target, const std::string& sessionId) {
        // Logs nothing itself: both callers log before they call it.
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (!response) {
            return MHD_NO;
        }
        // Strict: a link from elsewhere (a mail, another site) arrives
        // without the session, so no other site can act with it.
        std::string cookie = std::string(kSessionCookie) + "=" + sessionId +
                             "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                             std::to_string(sessionId.empty() ? 0 : options.sessionSeconds);
        // Secure is added only when the request came over TLS, since otherwise the browser would
        // not store the cookie.
        if (request.transport.tls) {
            cookie += "; Secure";
        }
        MHD_add_response_header(response, "Set-Cookie", cookie.c_str());
        MHD_add_response_header(response, "Location", target.c_str());
        MHD_add_response_header(response, "Cache-Control", "no-store");
        return Queue(connection, 303, response, kText, false);
    }

    MHD_Result LoginAnswer(MHD_Connection* connection, Request& request, unsigned status,
                           const std::string& next, const std::string& name,
                           const std::string& problem, const std::string& detail) {
        const std::string html = RenderLoginPage(next, name, problem);
        Log("login", "", "", std::to_string(status), detail, request.body.size(), html.size(),
            request.start);
        return QueueText(connection, status, html, "text/html; charset=utf-8");
    }

    // GET /login shows the form; POST /logout ends the session.
    MHD_Result LoginPage(MHD_Connection* connection, Request& request, std::string_view method,
                         std::string_view url) {
        // Shows the form for GET or HEAD, passing the next query value on to it. Any other method
        // gets the form with 405.
        if (url == "/login") {
            if (method != "GET" && method != "HEAD") {
                return LoginAnswer(connection, request, 405, "/", "", "", "login: " + std::string(method));
            }
            const char* next = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "next");
            return LoginAnswer(connection, request, 200, next ? next : "/", "", "", "login form");
        }
        // Logout only by POST, so a plain link or image cannot end a session.
        if (method != "POST") {
            return QueueText(connection, 405, "POST only\n", kText);
        }
        const std::string id = CookieValue(Header(connection, "Cookie"), kSessionCookie);
        // Tells the origin check that the request carries a session cookie.
        request.byCookie = !id.empty();
        if (CrossSite(connection, request)) {
            return LoginAnswer(connection, request, 403, "/", "", "", "logout from another site");
        }
        try {
            // Without a cookie there is no session to end, but the reply still redirects to the
            // login form and clears the cookie.
            if (!id.empty()) {
                storage->Write([&](Db& db) { EndSession(db, SessionKey(id)); });
            }
        } catch (const DbError& e) {
            return LoginAnswer(connection, request, 503, "/", "",
                               "The laundry database is not available; try again.", e.message);
        }
        Log("login", "", "", "303", "logout from " + request.transport.client, 0, 0, request.start);
        return Redirect(connection, request, "/login", "");
    }

    // POST /login: name, password and where to go next, from the form.
    MHD_Result LoginPost(MHD_Connection* connection, Request& request) {
        const auto form = ParseForm(request.body);
        // Returns "" for every field when the form is unreadable, so next and name can be computed
        // before that case is reported.
        const auto field = [&](const char* key) -> std::string {
            if (!form) {
                return "";
            }
            const auto it = form->find(key);
            return it == form->end() ? "" : it->second;
        };
        // next passes through LocalTarget before it is used in any reply or redirect.
        const std::string next = LocalTarget(field("next")), name = field("name");
        // The origin and HTTPS checks come before the form check, so even an unreadable form from
        // another site is answered 403.
        if (CrossSite(connection, request)) {
            return LoginAnswer(connection, request, 403, next, "", "",
                               "login form from another site, from " + request.transport.client);
        }
        if (!PasswordsAllowed(request.transport)) {
            return LoginAnswer(connection, request, 403, next, "",
                               "Passwords are taken over HTTPS only.",
                               "login over plain HTTP from " + request.transport.client + " refused");
        }
        if (!form) {
            return LoginAnswer(connection, request, 400, "/", "", "", "unreadable login form");
        }
        std::string detail;
        try {
            if (!CheckLogin(name, field("password"), request, &detail)) {
                std::string why;
                // why is only needed by IsValidUserName. The name is put back into the form only
                // when it is valid.
                return LoginAnswer(connection, request, 401, next,
                                   IsValidUserName(name, &why) ? name : "",
                                   "Wrong name or password.", detail);
            }
            const std::string id = NewSessionId();
            const std::int64_t now = WallSeconds();
            // Expired sessions are purged and the new one stored in the same write. Every login
            // therefore prunes the table.
            storage->Write([&](Db& db) {
                DropExpiredSessions(db, now);
                StoreSession(db, SessionKey(id), name, now, now + options.sessionSeconds);
            });
            Log("login", "", "", "303", detail, request.body.size(), 0, request.start);
            return Redirect(connection, request, next, id);
        } catch (const DbError& e) {
            return LoginAnswer(connection, request, 503, next, name,
                               "The laundry database is not available; try again.", e.message);
        } catch (const std::exception& e) {
            return LoginAnswer(connection, request, 503, next, name,
                               "The server is short of memory; try again.", e.what());
        }
    }

    // The PAR advice's buttons: POST /par/accept (one line with cp and
    // product, else all shown) and POST /par/factor, answered by going back
    // to the advice.
    MHD_Result ParPost(MHD_Connection* connection, Request& request, std::string_view method,
                       std::string_view url) {
        auto refuse = [&](unsigned status, const std::string& why) {
            Log("page", "", "", std::to_string(status), std::string(url) + " " + why, 0,
                why.size(), request.start);
            return QueueText(connection, status, why + "\n", kText);
        };
        if (method != "POST") {
            return refuse(405, "POST only");
        }
        if (CrossSite(connection, request)) {
            return refuse(403, "a request from another site");
        }
        std::string error;
        ParQuery query = ParseParQuery(Arguments(connection), &error);
        // Accepting needs both customer and factor. The factor route needs only the factor.
        if (error.empty() && url == "/par/accept" && (!query.customer || !query.factor)) {
            error = "accepting wants the customer and the factor shown";
        }
        if (error.empty() && url == "/par/factor" && !query.factor) {
            error = "factor wants a number from 1.00 to 3.00, like 1.25";
        }
        if (!error.empty()) {
            return refuse(400, error);
        }
        try {
            std::string detail;
            if (url == "/par/accept") {
                // A negative count means no suggestion matched. Otherwise it is the number of PAR
                // levels set.
                const int changed =
                    storage->Write([&](Db& db) { return AcceptParAdvice(db, query); });
                if (changed < 0) {
                    return refuse(409, "no suggestion for that line");
                }
                detail = std::to_string(changed) + " PAR levels set";
            } else {
                storage->Write([&](Db& db) { SetParFactor(db, *query.factor); });
                detail = "factor set";
            }
            // The redirect back to the advice is built from the same query, but with upto set to
            // 0.
            query.upto = 0;
            return SeeOther(connection, request, ParPath(query), std::string(url) + " " + detail);
        } catch (const DbError& e) {
            const std::string text = "the laundry database is not available; try again";
            Log("page", "", "", "503", e.message, 0, text.size(), request.start);
            return QueueText(connection, 503, text + "\n", kText);
        }
    }

    // A piece of a body; false when the connection is to be dropped.
    MHD_Result Take(MHD_Connection* connection, Request& request, const char* data,
                    std::size_t size) {
        // Chunks arriving after an answer, or for a request that has no body to collect, are
        // thrown away.
        if (request.answered || (!request.soap && !request.login)) {
            return MHD_YES;  // the rest of a refused or body-less request
        }
        // A login form gets the 8 KiB cap before the general request limit is applied.
        if (request.login && request.body.size() + size > kMaxLoginBytes) {
            return Refuse(connection, request, 413, "login form too large");
        }
        if (request.body.size() + size > options.maxRequestBytes) {
            return Refuse(connection, request, 413, "request too large");
        }
        request.body.append(data, size);
        // Time counts from the request's start, head included. The deadline applies when a chunk
        // arrives, not between chunks.
        const double seconds = std::chrono::duration<double>(Clock::now() - request.start).count();
        if (seconds > options.requestDeadlineSec) {
            return Refuse(connection, request, 408, "request took too long");
        }
        // After the grace period the body must keep up an average rate. With minBodyBytesPerSec
        // 1000, at 10 s at least 10,000 bytes must have arrived. MHD_NO drops the connection
        // without any answer.
        if (seconds > options.bodyGraceSec &&
            static_cast<double>(request.body.size()) <
                seconds * static_cast<double>(options.minBodyBytesPerSec)) {
            // A client this slow would not read an answer either.
            Log("refused", "", "", "drop",
                "body slower than " + std::to_string(options.minBodyBytesPerSec) +
                    " bytes/s from " + PeerAddress(connection),
                request.body.size(), 0, request.start);
            return MHD_NO;
        }
        return MHD_YES;
    }

    // Reached on the final call, once the body is complete and nothing has been answered yet.
    MHD_Result Answer(MHD_Connection* connection, Request& request) {
        request.answered = true;
        if (request.login) {
            return LoginPost(connection, request);
        }
        SoapAnswer answer = soap->Handle(Unquote(Header(connection, "SOAPAction")), request.body,
                                         EndpointUrl(connection, request.transport.tls));
        if (answer.status == "1" || answer.status == "2") {
            // Statuses 1 and 2 are the wrong-code answers. The hold delays this connection's
            // thread before anything is queued.
            HoldFailedCode(connection, answer);
        }
        request.deviceEvent = std::move(answer.event);
        request.deviceEventRecorded = answer.eventRecorded;
        if (answer.file) {
            const std::uint64_t size = answer.file->size;
            // After Release the descriptor belongs to whoever holds it. Once MHD has a response it
            // closes it; if creating the response fails, it is closed here.
            const int fd = answer.file->Release();
            MHD_Response* response = MHD_create_response_from_fd64(size, fd);
            if (!response) {
                ::close(fd);
                Log(answer.operation, answer.plant, answer.pda, "not sent", "no memory",
                    request.body.size(), 0, request.start);
                return MHD_NO;
            }
            // The log line waits for OnCompleted, which knows whether the whole file went out.
            request.logWhenSent = true;
            request.operation = answer.operation;
            request.plant = answer.plant;
            request.pda = answer.pda;
            request.status = answer.status;
            request.bytesOut = size;
            return Queue(connection, static_cast<unsigned>(answer.httpStatus), response, kXml,
                         false);
        }
        Log(answer.operation, answer.plant, answer.pda, answer.status, answer.detail,
            request.body.size(), answer.text.size(), request.start);
        return QueueText(connection, static_cast<unsigned>(answer.httpStatus), answer.text, kXml);
    }

    // A wrong plant or PDA code: its answer (still 1 or 2, which the device
    // needs) waits as the guess limiter says; the log line tells how long.
    void HoldFailedCode(MHD_Connection* connection, SoapAnswer& answer) {
        // Keyed by the socket peer, not a forwarded client, so a proxy's handhelds share one
        // count.
        const std::string peer = PeerAddress(connection);
        const auto verdict = guesses->Failed(peer, Clock::now());
        if (verdict.hold.count() == 0) {
            return;
        }
        answer.detail += (answer.detail.empty() ? "" : "; ") + std::string("wrong code nr ") +
                         std::to_string(verdict.failures) + " from " + peer + ", answer held " +
                         std::to_string(verdict.hold.count()) + " ms";
        std::unique_lock lock(holdMutex);
        // Waits out the hold unless Stop sets stopping first. The answer's content is unchanged;
        // only its detail grows.
        holdWake.wait_for(lock, verdict.hold, [this] { return stopping; });
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char* /*version*/, const char* uploadData,
                                std::size_t* uploadDataSize, void** context) {
        auto* self = static_cast<Impl*>(cls);
        // A null context marks the first call for a request, made once its head is complete.
        auto* request = static_cast<Request*>(*context);
        if (!request) {
            request = new Request;
            *context = request;
            self->HeadArrived(connection);
            return self->Begin(connection, *request, method, url);
        }
        if (*uploadDataSize > 0) {
            const std::size_t size = *uploadDataSize;
            *uploadDataSize = 0;
            return self->Take(connection, *request, uploadData, size);
        }
        // Requests answered earlier, or refused, need nothing more once the body has ended.
        if (request->answered) {
            return MHD_YES;
        }
        return self->Answer(connection, *request);
    }

    static void OnCompleted(void* cls, MHD_Connection* connection, void** context,
                            MHD_RequestTerminationCode how) {
        auto* self = static_cast<Impl*>(cls);
        auto* request = static_cast<Request*>(*context);
        // A download is logged here with its final outcome, adding "(not sent whole)" when MHD
        // ended it early.
        if (request && request->logWhenSent) {
            const bool whole = how == MHD_REQUEST_TERMINATED_COMPLETED_OK;
            self->Log(request->operation, request->plant, request->pda,
                      request->status + (whole ? "" : " (not sent whole)"), "",
                      request->body.size(), request->bytesOut, request->start);
        }
        std::string error;
        // The device event is reported whether or not the answer went out whole. Only a failure to
        // record it is logged.
        if (request && request->deviceEvent &&
            !self->soap->NoteSent(*request->deviceEvent, request->deviceEventRecorded,
                                  how == MHD_REQUEST_TERMINATED_COMPLETED_OK, &error)) {
            const auto& e = *request->deviceEvent;
            self->Log(e.operation, e.plant, e.pda, "not noted", "devices page: " + error, 0, 0,
                      request->start);
        }
        delete request;
        *context = nullptr;
        // On a kept-alive connection the next request's head is now awaited, so the head deadline
        // starts again.
        self->AwaitHead(connection);
    }

    // Head deadlines: a connection is watched from its start, and again from
    // each answer, until the next request's head is whole.
    static void OnConnection(void* cls, MHD_Connection* connection, void** /*socketContext*/,
                             MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        std::lock_guard lock(self->watchMutex);
        // Starts watching with awaitingHead set. If MHD cannot give the socket, the connection
        // goes unwatched.
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const auto* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info) {
                self->watched[connection] =
                    Watched{info->connect_fd, Clock::now(), true, PeerAddress(connection)};
            }
        } else {
            // Closed: MHD closes the socket only after this returns, so the
            // watcher never touches a descriptor that was reused.
            self->watched.erase(connection);
        }
    }

    // Called from OnRequest's first call, when the head is complete, so the watcher leaves the
    // connection alone.
    void HeadArrived(MHD_Connection* connection) {
        std::lock_guard lock(watchMutex);
        const auto it = watched.find(connection);
        if (it != watched.end()) {
            it->second.awaitingHead = false;
        }
    }

    void AwaitHead(MHD_Connection* connection) {
        std::lock_guard lock(watchMutex);
        const auto it = watched.find(connection);
        if (it != watched.end()) {
            it->second.awaitingHead = true;
            it->second.since = Clock::now();
        }
    }

    void Watch() {
        const auto deadline = std::chrono::milliseconds(options.headerTimeoutMs);
        // Checks four times per deadline, but no more often than every 10 ms and no less often
        // than every second. 10,000 ms gives 1000 ms; 20 ms gives 10 ms.
        const auto period = std::clamp(deadline / 4, std::chrono::milliseconds(10),
                                       std::chrono::milliseconds(1000));
        std::unique_lock lock(watchMutex);
        // The lock is held during the scan and released while waiting. The wait ends early only
        // when watchStop is set.
        while (!watchWake.wait_for(lock, period, [this] { return watchStop; })) {
            const auto now = Clock::now();
            for (auto& [connection, w] : watched) {
                if (w.awaitingHead && now - w.since > deadline) {
                    // The connection's own thread sees the end of the stream
                    // and closes it.
                    ::shutdown(w.fd, SHUT_RDWR);
                    w.awaitingHead = false;
                    // Written directly to the log: the elapsed time logged is the deadline itself.
                    log->Write("refused", "", "", "drop",
                               "no whole request head within " +
                                   std::to_string(options.headerTimeoutMs) + " ms from " + w.peer,
                               0, 0, options.headerTimeoutMs);
                }
            }
        }
    }

    bool CheckDatabase(std::string* error) {
        try {
            // Opens its own connection for the checks; Storage is created only after they pass.
            Db db(options.dbPath, Db::Mode::ReadWrite, options.busyTimeoutMs, options.sqliteVfs);
            // A laundry database from an older program is brought up to
            // date before anything reads it; any other file is left alone.
            if (db.HasTable("meta")) {
                // Migrates only files that already have a meta table. Anything else falls through
                // to the plants query, whose missing table is reported below as "not a laundry
                // database".
                CreateSchema(db);
            }
            Stmt check(db, "SELECT count(*) FROM plants");
            check.Step();
            // Uploads must be storable; find out now, not at the first count.
            // (PostgreSQL refuses a write only when it is tried: a standby.)
            db.BeginWrite();
            // Touches no row, but needs write access, so a read-only file or a standby server
            // fails here.
            db.Exec("UPDATE plants SET code = code WHERE 1 = 0");
            db.Rollback();
            if (check.Int(0) == 0) {
                *error = ShownLocation(options.dbPath) +
                         " holds no plant; load its master data first (masterdata import)";
                return false;
            }
        } catch (const DbError& e) {
            // Turns the usual causes into messages naming the database location. Anything else
            // passes its message through unchanged.
            if (e.IsReadOnly()) {
                *error =
                    ShownLocation(options.dbPath) + " is read-only: uploads could not be stored";
            } else if (e.IsBusy()) {
                *error = ShownLocation(options.dbPath) + " is locked by another program";
            } else if (e.message.find("no such table") != std::string::npos ||
                       e.state == "42P01") {  // PostgreSQL's undefined_table
                *error = ShownLocation(options.dbPath) +
                         " is not a laundry database; make one with init";
            } else {
                *error = e.message;
            }
            return false;
        }
        return true;
    }

    bool Listen(std::string* error) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(options.port);
        // Of everything getaddrinfo finds, only the first address is used.
        if (::getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
            *error = "cannot listen on " + options.host + ": no such address";
            return false;
        }
        sockaddr_storage address{};
        // The address is copied before freeaddrinfo, because MHD reads it only during start.
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        const bool ipv6 = found->ai_family == AF_INET6;
        ::freeaddrinfo(found);

        // One thread per connection: holds and slow password checks block only their own
        // connection.
        unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD;
        if (ipv6) {
            flags |= MHD_USE_IPv6;
        }
        daemon = MHD_start_daemon(
            flags, static_cast<std::uint16_t>(options.port), nullptr, nullptr, &OnRequest, this,
            MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
            MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options.readTimeoutSec),
            MHD_OPTION_CONNECTION_LIMIT, options.maxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
            options.maxConnectionsPerAddress, MHD_OPTION_LISTEN_BACKLOG_SIZE, options.listenBacklog,
            MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION,
            &OnConnection, this, MHD_OPTION_THREAD_STACK_SIZE, static_cast<std::size_t>(1) << 20,
            MHD_OPTION_END);
        if (!daemon) {
            *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
            return false;
        }
        // The port actually bound. It can differ from options.port, for example when that asks for
        // 0.
        const auto* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
        port = info ? info->port : options.port;
        return true;
    }
};

Service::Service(ServiceOptions options) : m(std::make_unique<Impl>()) {
    // Uses the given sink when there is one; otherwise it wraps the given stream; otherwise
    // RequestLog gets a null sink.
    m->options = std::move(options);
    std::shared_ptr<LogSink> sink = m->options.logSink;
    if (!sink && m->options.log) {
        sink = std::make_shared<StreamLogSink>(*m->options.log);
    }
    m->log = std::make_unique<RequestLog>(sink);
}

Service::~Service() {
    // Stop tolerates repeated calls: a second call finds no daemon and no joinable watcher.
    Stop();
}

// The database is checked before anything is built. Each Start makes new guess limiters, so
// earlier failure counts are gone.
bool Service::Start(std::string* error) {
    if (!m->CheckDatabase(error)) {
        return false;
    }
    try {
        m->storage = std::make_unique<Storage>(
            StorageOptions{m->options.dbPath, m->options.busyTimeoutMs, m->options.sqliteVfs});
    } catch (const DbError& e) {
        *error = e.message;
        return false;
    }
    m->soap = std::make_unique<SoapService>(*m->storage);
    m->guesses = std::make_unique<GuessLimiter>(m->options.guessPolicy);
    m->loginGuesses = std::make_unique<GuessLimiter>(m->options.guessPolicy);
    {
        std::lock_guard lock(m->holdMutex);
        m->stopping = false;
    }
    // If listening fails, the pieces already built are dropped and the object is back as it was
    // before Start.
    if (!m->Listen(error)) {
        m->soap.reset();
        m->storage.reset();
        return false;
    }
    // Set before the thread starts, so the unlocked write is seen by it.
    m->watchStop = false;
    m->watcher = std::thread([this] { m->Watch(); });
    return true;
}

// Stopping is set first, so held answers end and MHD_stop_daemon does not wait for them. The
// daemon goes before the watcher, and soap before storage, since soap was built on that storage.
void Service::Stop() {
    {
        std::lock_guard lock(m->holdMutex);
        m->stopping = true;
    }
    m->holdWake.notify_all();
    if (m->daemon) {
        // Waits for every connection's thread: each one's write is stored.
        MHD_stop_daemon(m->daemon);
        m->daemon = nullptr;
    }
    if (m->watcher.joinable()) {
        {
            std::lock_guard lock(m->watchMutex);
            m->watchStop = true;
        }
        m->watchWake.notify_all();
        m->watcher.join();
    }
    m->soap.reset();
    m->storage.reset();
}

int Service::Port() const {
    return m->port;
}

std::string Service::EndpointPath() const {
    return m->EndpointPath();
}

// Null before Start, after a failed Start, and after Stop.
Storage* Service::Store() const {
    return m->storage.get();
}

}  // namespace laundry
