#pragma once

#include "Guard.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace laundry {

class LogSink;
class Storage;

struct ServiceOptions {
    std::string dbPath = "laundry.db";
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (see Service::Port)
    std::string path = "webservice2";
    std::size_t maxRequestBytes = std::size_t{16} << 20;

    // What a slow or hostile client may take, so that it never delays an
    // honest handheld: each connection is served on its own, its request
    // head must be complete within headerTimeoutMs, and once the body has
    // had bodyGraceSec it must have come at minBodyBytesPerSec on average.
    int readTimeoutSec = 5;        // a connection with no traffic at all is closed
    int headerTimeoutMs = 10'000;  // from the connection (or the last answer) to a whole head
    int bodyGraceSec = 10;
    std::size_t minBodyBytesPerSec = 64;
    int requestDeadlineSec = 600;  // the whole body of one request
    unsigned maxConnections = 1000;
    unsigned maxConnectionsPerAddress = 128;  // a site's handhelds may share one address
    unsigned listenBacklog = 4096;            // a burst of handhelds waits, never reset

    // Who may reach the handhelds' endpoint (empty: everyone), and how
    // failed plant and PDA codes are held per address.
    AddressList handheldAllow;
    GuessLimiter::Policy guessPolicy;

    // Office logins. A password is taken only over TLS or from one of
    // localAddresses (this machine: it crossed no network). X-Forwarded-Proto
    // and -For are believed from those and from trustedProxies alone.
    AddressList localAddresses = AddressList::Loopback();
    AddressList trustedProxies;
    int sessionSeconds = 12 * 3600;  // a browser's login lasts a working day
    unsigned concurrentPasswordChecks = 2;  // each takes 64 MiB for a moment

    int busyTimeoutMs = 5000;     // only another program can hold the write lock
    std::string sqliteVfs;        // tests and benches may slow the disk down
    std::ostream* log = nullptr;  // one line per request (see logSink); none when both null
    std::shared_ptr<LogSink> logSink;
};

// The laundry's web service and its page on one HTTP server (libmicrohttpd,
// a thread per connection). Answers carry a Content-Length (the device speaks
// HTTP/1.0), never chunked encoding, and never internal detail.
class Service {
public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Checks that the database exists, holds a laundry and can be written,
    // binds and starts answering. False with *error when it cannot serve.
    bool Start(std::string* error);
    // Stops answering; what was accepted is stored first.
    void Stop();
    int Port() const;
    // "/" + path + "/OrvikWebService2"
    std::string EndpointPath() const;
    // The storage behind the service, while it runs (tests watch its queue).
    Storage* Store() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace laundry
