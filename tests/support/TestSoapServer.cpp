/*
 * Runs an HTTP server on a background thread that records every POST and answers it by its
 * SOAPAction from a shared map. One mutex guards the map, the recorded requests, the client's
 * reported byte count and the stop flag. An answer goes out whole, or in pieces paced by
 * clientReceived through a condition variable, or cut short after a prefix by a close or reset, or
 * held back until destruction. The destructor sets the stop flag and wakes every waiter before
 * stopping the server, so held handlers return and the thread can be joined.
 */
#include "support/TestSoapServer.h"

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// The connection of a request: the socket whose local port is the server's
// and whose peer port is the request's (the server keeps no handle we can reach).
int FindConnection(int serverPort, int peerPort) {
    // Scans descriptors 3 to 4095. Sockets that are not IPv4, or that have no peer (such as the
    // listener), fail a check and are skipped.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t len = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 ||
            local.sin_family != AF_INET)
            continue;
        len = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
            continue;
        // Ports are compared in host order. The first descriptor matching both ports is returned,
        // and -1 when none matches.
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == peerPort)
            return fd;
    }
    return -1;
}

// Resets the connection now. The server would shut the socket down in order
// before closing it, so its descriptor is swapped for a fresh socket: the
// connection's last descriptor closes with lingering off (a reset), and the
// server later closes the stand-in.
void ResetConnection(int fd) {
    // When the lookup failed, nothing is reset.
    if (fd < 0)
        return;
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    // Lingering on with a zero timeout makes the socket's final close send a reset instead of an
    // orderly FIN.
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    const int standIn = socket(AF_INET, SOCK_STREAM, 0);
    if (standIn >= 0) {
        // dup2 closes the connection's descriptor, its last reference, so the reset goes out now.
        // fd then names an unconnected socket, which the server's later shutdown and close act on
        // without touching the connection.
        dup2(standIn, fd);
        close(standIn);
    }
}

// Strips one pair of surrounding double quotes, so a quoted "" becomes empty. A missing header
// also yields an empty value, so both map to the probe's "" key, and hasSoapAction tells them
// apart.
std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

TestSoapServer::TestSoapServer() : m_server(std::make_unique<httplib::Server>()) {
    // Every POST to any path goes through this one handler, which runs on the server's threads,
    // not the test's.
    m_server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Request seen;
        seen.method = req.method;
        seen.path = req.target;
        seen.version = req.version;
        for (const auto& [name, value] : req.headers) seen.headers.emplace(name, value);
        seen.body = req.body;
        seen.hasSoapAction = req.has_header("SOAPAction");
        seen.soapAction = Unquoted(req.get_header_value("SOAPAction"));
        Answer answer;
        bool found = false;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(seen);
            // The answer is copied under the lock, so a setAnswer during the reply cannot change
            // it.
            const auto it = m_answers.find(seen.soapAction);
            if (it != m_answers.end()) {
                answer = it->second;
                found = true;
            }
            // Each new request clears the client's reported progress, so paced pieces wait for
            // fresh clientReceived calls.
            m_clientBytes = 0;
        }
        if (!found) {
            res.status = 404;
            return;
        }
        res.status = answer.status;
        const std::string body = answer.body.toStdString();
        switch (answer.mode) {
            case Mode::Whole:
                res.set_content(body, answer.contentType.c_str());
                return;
            case Mode::NoAnswer: {
                std::unique_lock lock(m_mutex);
                // Blocks this handler until the destructor sets m_stopping and notifies.
                m_changed.wait(lock, [this] { return m_stopping; });
                res.status = 503;
                return;
            }
            case Mode::Reset:
            case Mode::CloseMidAnswer: {
                const bool reset = answer.mode == Mode::Reset;
                // Ports are captured by value because the provider runs after this handler has
                // returned.
                const int serverPort = m_port;
                const int peerPort = req.remote_port;
                // closeAfter is clamped to 0 through the body's size: on a 100-byte body, 150
                // sends all 100 bytes and -5 sends none.
                const size_t first = std::min(
                    body.size(), static_cast<size_t>(std::max<qsizetype>(0, answer.closeAfter)));
                // The headers announce the whole body's length, so the client receives a shorter
                // body than announced.
                res.set_content_provider(
                    body.size(), answer.contentType,
                    [body, first, reset, serverPort, peerPort](size_t offset, size_t,
                                                               httplib::DataSink& sink) {
                        if (offset == 0 && first > 0)
                            sink.write(body.data(), first);
                        // The reset comes after the prefix is written, so the client loses the
                        // connection part-way through the body.
                        if (reset)
                            ResetConnection(FindConnection(serverPort, peerPort));
                        return false;  // the server closes the connection here
                    });
                return;
            }
            case Mode::Pieces: {
                // Keeps only split offsets strictly inside the body and strictly rising. Splits
                // {5, 3, 0, 200} on a 100-byte body give starts {0, 5}.
                std::vector<size_t> starts{0};
                for (qsizetype s : answer.splits) {
                    if (s > 0 && static_cast<size_t>(s) < body.size() &&
                        static_cast<size_t>(s) > starts.back())
                        starts.push_back(static_cast<size_t>(s));
                }
                res.set_content_provider(
                    body.size(), answer.contentType,
                    [this, body, starts](size_t offset, size_t, httplib::DataSink& sink) {
                        // One piece per call, each once the client has the bytes before it.
                        size_t k = 0;
                        while (k + 1 < starts.size() && starts[k + 1] <= offset) ++k;
                        // Every piece after the first waits until the client reports at least
                        // offset bytes, and a timeout or stop ends the answer. With starts {0, 5},
                        // bytes 0 to 4 go at once and bytes 5 to 99 go after clientReceived(5).
                        if (offset > 0 && !waitForClient(static_cast<long long>(offset)))
                            return false;
                        const size_t end = k + 1 < starts.size() ? starts[k + 1] : body.size();
                        return sink.write(body.data() + offset, end - offset);
                    });
                return;
            }
        }
    });
    // The port is bound before the thread starts, so port() is valid as soon as the constructor
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The socket listens once bound: connections queue until the thread accepts them.
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        // This is set however listening ends, so the destructor's wait also ends when listening
        // failed at once.
        m_listenEnded = true;
    });
}

TestSoapServer::~TestSoapServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // A stop before the thread has begun to accept is lost, and the accept
    // would then wait for ever: a server no test talked to ends here.
    while (!m_server->is_running() && !m_listenEnded) std::this_thread::yield();
    // stop ends the accept loop, and the join then waits for the thread to leave listen.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

// A later answer for the same action replaces the earlier one.
void TestSoapServer::setAnswer(const QString& soapAction, const Answer& answer) {
    std::lock_guard lock(m_mutex);
    m_answers[soapAction.toStdString()] = answer;
}

void TestSoapServer::setAnswer(const QString& soapAction, const QByteArray& body) {
    Answer answer;
    answer.body = body;
    setAnswer(soapAction, answer);
}

// The probe's answer under the empty action also answers requests that carry no SOAPAction header.
void TestSoapServer::answerProbeAndHandshake(int handshakeResult) {
    setAnswer(QString(), QByteArray());
    setAnswer(QStringLiteral("OrvikServerConnect"), HandshakeAnswer(handshakeResult));
}

void TestSoapServer::clientReceived(long long bytes) {
    {
        std::lock_guard lock(m_mutex);
        // This overwrites rather than adds, because the value is the client's running total.
        m_clientBytes = bytes;
    }
    m_changed.notify_all();
}

bool TestSoapServer::waitForClient(long long bytes) {
    // Bounded so that a client that stopped reading cannot hang the test run.
    std::unique_lock lock(m_mutex);
    // Returns true only when the client reached the count within 30 seconds while the server was
    // not stopping. A stop wakes the wait but still gives false.
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
        return m_stopping || m_clientBytes >= bytes;
    }) && !m_stopping;
}

std::vector<TestSoapServer::Request> TestSoapServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<TestSoapServer::Request> TestSoapServer::requestsFor(const QString& soapAction) const {
    std::vector<Request> out;
    const std::string action = soapAction.toStdString();
    // Filters a copy taken under the lock, so the mutex is not held during the scan.
    for (const Request& r : requests()) {
        if (r.soapAction == action)
            out.push_back(r);
    }
    return out;
}

// Binding to port 0 lets the kernel choose a free loopback port, which is read back and then
// released by the close.
int TestSoapServer::closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Port 0, left by zero-initialising addr, makes bind choose an ephemeral port.
UnansweredPort::UnansweredPort() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // A backlog of 0 holds one pending connection; the filler takes it.
    listen(m_listener, 0);
    socklen_t len = sizeof(addr);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_filler = socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes this connect against the backlog without any accept, and that queued
    // connection fills the backlog.
    connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
}

UnansweredPort::~UnansweredPort() {
    close(m_filler);
    close(m_listener);
}

// The XML declaration and the envelope's namespace and encoding-style attributes come first, then
// the content is placed between the Body tags.
QByteArray ServerEnvelope(const QByteArray& bodyContent) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:Orvik\" "
           "env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<env:Body>" +
           bodyContent + "</env:Body></env:Envelope>";
}

QByteArray HandshakeAnswer(int result) {
    // The result is written as a typed int element, so 0 gives <result
    // xsi:type="xsd:int">0</result> inside the handshake response.
    return ServerEnvelope("<ns0:OrvikServerConnectResponse><result xsi:type=\"xsd:int\">" +
                          QByteArray::number(result) +
                          "</result></ns0:OrvikServerConnectResponse>");
}

QByteArray UploadAnswer(int result) {
    return ServerEnvelope("<ns0:mervoTransferCounts5Response><result xsi:type=\"xsd:int\">" +
                          QByteArray::number(result) +
                          "</result></ns0:mervoTransferCounts5Response>");
}

// The fault's code and string are fixed, and the HTTP status comes from whichever Answer carries
// this body.
QByteArray FaultAnswer() {
    return ServerEnvelope(
        "<env:Fault><faultcode>env:Server</faultcode><faultstring>Internal Server "
        "Error</faultstring></env:Fault>");
}
