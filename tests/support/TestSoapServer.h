#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A laundry server for tests: cpp-httplib on 127.0.0.1 and an ephemeral
// port, answering each SOAPAction with a canned answer. An answer can come
// in chosen pieces (each piece sent only once the client has reported the
// bytes before it, so the pieces reach the client as separate reads), or the
// connection can be reset, closed part-way or left without an answer.
class TestSoapServer {
public:
    enum class Mode {
        Whole,           // the answer in one write
        Pieces,          // split at the offsets in splits
        Reset,           // the status line and headers, then a reset after closeAfter bytes
        CloseMidAnswer,  // closeAfter bytes of the body, then an orderly close
        NoAnswer,        // the request is read and never answered (until the server stops)
    };
    struct Answer {
        QByteArray body;
        Mode mode = Mode::Whole;
        int status = 200;
        std::string contentType = "text/xml; charset=utf-8";
        std::vector<qsizetype> splits;  // Pieces: body offsets where a new piece starts
        qsizetype closeAfter = 0;       // Reset, CloseMidAnswer: body bytes sent first
    };
    struct Request {
        std::string method;
        std::string path;     // with the query
        std::string version;  // "HTTP/1.0"
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::string soapAction;  // the header's value without its quotes
        bool hasSoapAction = false;
    };

    TestSoapServer();
    ~TestSoapServer();
    TestSoapServer(const TestSoapServer&) = delete;
    TestSoapServer& operator=(const TestSoapServer&) = delete;

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }

    // The answer to a SOAPAction ("" for the probe). Without one the server
    // answers 404 with an empty body.
    void setAnswer(const QString& soapAction, const Answer& answer);
    void setAnswer(const QString& soapAction, const QByteArray& body);
    // The usual conversation up to the main request: an empty probe answer
    // and a handshake with result 0.
    void answerProbeAndHandshake(int handshakeResult = 0);

    // The client's progress (bytes of the answer body received); Pieces waits for it.
    void clientReceived(long long bytes);

    std::vector<Request> requests() const;
    // The requests with this SOAPAction, in order.
    std::vector<Request> requestsFor(const QString& soapAction) const;

    // A port on 127.0.0.1 nobody listens on (bound and closed again).
    static int closedPort();

private:
    bool waitForClient(long long bytes);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Answer> m_answers;
    std::vector<Request> m_requests;
    long long m_clientBytes = 0;
    bool m_stopping = false;
};

// A port on 127.0.0.1 where a connect never completes: the listener's accept
// queue is held full by one connection nobody accepts, so the kernel drops
// every further handshake (a plain listener would complete it at once).
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

// A SOAP envelope in the server's style around the body's content, with the
// XML declaration the server writes.
QByteArray ServerEnvelope(const QByteArray& bodyContent);
// The handshake's answer with that result.
QByteArray HandshakeAnswer(int result);
// The upload's answer with that result.
QByteArray UploadAnswer(int result);
// A SOAP fault answer.
QByteArray FaultAnswer();
