#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace laundry {

struct ServiceOptions {
    std::string dbPath = "laundry.db";
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (see Service::Port)
    std::string path = "webservice2";
    std::size_t maxRequestBytes = std::size_t{16} << 20;
    int readTimeoutSec = 5;        // each read from a client
    int writeTimeoutSec = 60;      // each write to a client
    int requestDeadlineSec = 600;  // the whole body of one request
    int busyTimeoutMs = 5000;      // waiting for another writer of the database
    std::ostream* log = nullptr;   // one line per request; none when null
};

// The laundry's web service and its page on one HTTP server. Answers carry a
// Content-Length (the device speaks HTTP/1.0), never chunked encoding.
class Service {
public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Checks that the database exists, holds a laundry and can be written,
    // binds and starts answering on a thread of its own. False with *error
    // when it cannot serve.
    bool Start(std::string* error);
    // Stops answering and waits for the server thread.
    void Stop();
    int Port() const;
    // "/" + path + "/OrvikWebService2"
    std::string EndpointPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace laundry
