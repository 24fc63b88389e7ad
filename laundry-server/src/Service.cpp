#include "Service.h"

#include "Db.h"
#include "Download.h"
#include "Received.h"
#include "Schema.h"
#include "SoapRequest.h"
#include "SoapText.h"
#include "Text.h"
#include "UploadStore.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace laundry {

namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kHandshake = "OrvikServerConnect";
constexpr const char* kDownload = "mervoTransferFixedInfo5";
constexpr const char* kUpload = "mervoTransferCounts5";

using Clock = std::chrono::steady_clock;

std::string RegexEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

std::string Unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A download answer written to an unlinked temporary file: a large laundry's
// answer is far more than we want to hold in memory, and its size must be
// known for the Content-Length.
struct AnswerFile {
    int fd = -1;
    std::uint64_t size = 0;
    ~AnswerFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::shared_ptr<AnswerFile> NewAnswerFile(std::FILE** stream) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/laundry-answer-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return nullptr;
    }
    ::unlink(pattern.c_str());
    auto file = std::make_shared<AnswerFile>();
    file->fd = ::dup(fd);
    *stream = ::fdopen(fd, "w");
    if (file->fd < 0 || !*stream) {
        if (*stream) {
            std::fclose(*stream);
        } else {
            ::close(fd);
        }
        return nullptr;
    }
    return file;
}

}  // namespace

struct Service::Impl {
    ServiceOptions options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> finished{false};
    std::mutex logMutex;

    void Log(std::string_view operation, std::string_view plant, std::string_view pda,
             std::string_view status, std::size_t bytesIn, std::uint64_t bytesOut,
             Clock::time_point start) {
        if (!options.log) {
            return;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::string line = UtcTimestamp() + " " + std::string(operation);
        line += " plant=" + std::string(plant.empty() ? "-" : plant);
        line += " pda=" + std::string(pda.empty() ? "-" : pda);
        line += " status=" + std::string(status);
        line += " in=" + std::to_string(bytesIn) + " out=" + std::to_string(bytesOut);
        line += " ms=" + std::to_string(ms) + "\n";
        std::lock_guard lock(logMutex);
        *options.log << line << std::flush;
    }

    std::unique_ptr<Db> OpenDb(Db::Mode mode = Db::Mode::ReadWrite) {
        return std::make_unique<Db>(options.dbPath, mode, options.busyTimeoutMs);
    }

    void Fault(httplib::Response& res, std::string_view code, const std::string& message,
               std::string_view operation, const SoapCall& call, std::size_t bytesIn,
               Clock::time_point start) {
        const std::string text = FaultAnswer(code, message);
        res.status = 500;
        res.set_content(text, kXml);
        Log(operation.empty() ? "fault" : operation, call.plant, call.pda, "fault(" + message + ")",
            bytesIn, text.size(), start);
    }

    void Answer(httplib::Response& res, const std::string& text) {
        res.status = 200;
        res.set_content(text, kXml);
    }

    void HandleSoap(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) {
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::seconds(options.requestDeadlineSec);
        std::string body;
        bool tooLarge = false, tooSlow = false;
        reader([&](const char* data, std::size_t length) {
            if (body.size() + length > options.maxRequestBytes) {
                tooLarge = true;
                return false;
            }
            if (Clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge || tooSlow) {
            res.status = tooLarge ? 413 : 408;
            res.set_header("Connection", "close");
            res.set_content(tooLarge ? "request too large\n" : "request took too long\n",
                            "text/plain");
            Log("refused", "", "", std::to_string(res.status), body.size(), 0, start);
            return;
        }

        const std::string action = Unquote(req.get_header_value("SOAPAction"));
        SoapCall call;
        if (IsBlank(body)) {
            // The device's probe: an empty body without an action. It only
            // needs an XML text back.
            if (!action.empty()) {
                return Fault(res, "Client", "empty request for " + action, action, call,
                             body.size(), start);
            }
            const std::string text = ServiceDescription(EndpointUrl(req));
            Answer(res, text);
            Log("probe", "", "", "0", body.size(), text.size(), start);
            return;
        }
        std::string fault;
        if (!ParseSoapCall(body, &call, &fault)) {
            return Fault(res, "Client", fault, action, call, body.size(), start);
        }
        if (!action.empty() && action != call.operation) {
            return Fault(res, "Client",
                         "SOAPAction " + action + " does not match the operation " + call.operation,
                         action, call, body.size(), start);
        }
        try {
            if (call.operation == kHandshake) {
                auto db = OpenDb();
                Stmt check(*db, "SELECT count(*) FROM plants");
                check.Step();
                const std::string text = ResultAnswer("OrvikServerConnectResponse", 0);
                Answer(res, text);
                Log("handshake", "", "", "0", body.size(), text.size(), start);
            } else if (call.operation == kDownload) {
                Download(res, call, body.size(), start);
            } else if (call.operation == kUpload) {
                auto db = OpenDb();
                const auto outcome = StoreUpload(*db, call, UtcTimestamp());
                const std::string text =
                    ResultAnswer("mervoTransferCounts5Response", outcome.status);
                Answer(res, text);
                std::string status = std::to_string(outcome.status);
                if (outcome.uploadId) {
                    status += " upload=" + std::to_string(outcome.uploadId) +
                              " lines=" + std::to_string(outcome.lines);
                }
                if (!outcome.problem.empty()) {
                    status += " (" + outcome.problem + ")";
                }
                Log("upload", call.plant, call.pda, status, body.size(), text.size(), start);
            } else {
                Fault(res, "Client", "unknown operation " + call.operation, call.operation, call,
                      body.size(), start);
            }
        } catch (const DbError& e) {
            Fault(res, "Server", "laundry database: " + e.message, call.operation, call,
                  body.size(), start);
        }
    }

    void Download(httplib::Response& res, const SoapCall& call, std::size_t bytesIn,
                  Clock::time_point start) {
        auto db = OpenDb();
        const int status = AccessStatus(*db, call.plant, call.pda);
        std::FILE* stream = nullptr;
        auto file = NewAnswerFile(&stream);
        if (!file) {
            return Fault(res, "Server", "cannot create a temporary file for the answer",
                         call.operation, call, bytesIn, start);
        }
        bool written = false;
        {
            FileSink sink(stream);
            WriteDownloadAnswer(*db, call.plant, status, sink);
            written = sink.Flush();
            file->size = sink.Written();
        }
        std::fclose(stream);
        if (!written) {
            return Fault(res, "Server", "cannot write the answer to a temporary file",
                         call.operation, call, bytesIn, start);
        }
        res.status = 200;
        const std::string plant = call.plant, pda = call.pda;
        res.set_content_provider(
            static_cast<std::size_t>(file->size), kXml,
            [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char buffer[1 << 16];
                const std::size_t n = std::min(length, sizeof buffer);
                const ssize_t got = ::pread(file->fd, buffer, n, static_cast<off_t>(offset));
                if (got <= 0) {
                    return false;
                }
                return sink.write(buffer, static_cast<std::size_t>(got));
            },
            [this, file, plant, pda, status, bytesIn, start](bool success) {
                Log("download", plant, pda,
                    std::to_string(status) + (success ? "" : " (not sent whole)"), bytesIn,
                    file->size, start);
            });
    }

    std::string EndpointUrl(const httplib::Request& req) const {
        std::string host = req.get_header_value("Host");
        if (host.empty()) {
            host = options.host + ":" + std::to_string(port);
        }
        return "http://" + host + EndpointPath() + "?WSDL";
    }

    std::string EndpointPath() const { return "/" + options.path + "/OrvikWebService2"; }

    bool CheckDatabase(std::string* error) {
        try {
            auto db = OpenDb();
            Stmt check(*db, "SELECT count(*) FROM plants");
            check.Step();
            // Uploads must be storable; find out now, not at the first count.
            db->Exec("BEGIN IMMEDIATE");
            db->Exec("ROLLBACK");
            if (check.Int(0) == 0) {
                *error = options.dbPath + " holds no plant; seed it first";
                return false;
            }
        } catch (const DbError& e) {
            if (e.IsReadOnly()) {
                *error = options.dbPath + " is read-only: uploads could not be stored";
            } else if (e.IsBusy()) {
                *error = options.dbPath + " is locked by another program";
            } else if (e.message.find("no such table") != std::string::npos) {
                *error = options.dbPath + " is not a laundry database; seed it first";
            } else {
                *error = e.message;
            }
            return false;
        }
        return true;
    }

    void Routes() {
        server.set_read_timeout(options.readTimeoutSec, 0);
        server.set_write_timeout(options.writeTimeoutSec, 0);
        server.set_keep_alive_timeout(options.readTimeoutSec);
        server.set_payload_max_length(options.maxRequestBytes);
        // Refuse an oversized body on its Content-Length, before reading it.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.method != "POST" || !req.has_header("Content-Length")) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            const auto length = ParseInt(req.get_header_value("Content-Length"));
            if (length && *length >= 0 &&
                static_cast<std::uint64_t>(*length) <= options.maxRequestBytes) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            res.status = length ? 413 : 400;
            res.set_header("Connection", "close");
            res.set_content(length ? "request too large\n" : "bad Content-Length\n", "text/plain");
            Log("refused", "", "", std::to_string(res.status), 0, 0, Clock::now());
            return httplib::Server::HandlerResponse::Handled;
        });
        // What no route answered (a wrong path, a request httplib could not
        // read) is logged too, with a word on what was asked.
        server.set_error_handler(httplib::Server::HandlerWithResponse(
            [this](const httplib::Request& req, httplib::Response& res) {
                if (!res.body.empty()) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                const std::string what =
                    req.method.empty() ? std::string("request") : req.method + " " + req.path;
                res.set_content(std::to_string(res.status) + " for " + what +
                                    "; the service is at " + EndpointPath() + "\n",
                                "text/plain");
                Log("unanswered", "", "", std::to_string(res.status) + " " + what, 0,
                    res.body.size(), Clock::now());
                return httplib::Server::HandlerResponse::Handled;
            }));
        const std::string endpoint = RegexEscape(EndpointPath());
        server.Post(endpoint,
                    [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) { HandleSoap(req, res, reader); });
        server.Get(endpoint, [this](const httplib::Request& req, httplib::Response& res) {
            const auto start = Clock::now();
            const std::string text = ServiceDescription(EndpointUrl(req));
            Answer(res, text);
            Log("wsdl", "", "", "0", 0, text.size(), start);
        });
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            const auto start = Clock::now();
            try {
                auto db = OpenDb();
                res.set_content(RenderPage(LoadReceived(*db)), "text/html; charset=utf-8");
                res.status = 200;
            } catch (const DbError& e) {
                res.status = 503;
                res.set_content("laundry database: " + e.message + "\n", "text/plain");
            }
            Log("page", "", "", std::to_string(res.status), 0, res.body.size(), start);
        });
    }
};

Service::Service(ServiceOptions options) : m(std::make_unique<Impl>()) {
    m->options = std::move(options);
}

Service::~Service() {
    Stop();
}

bool Service::Start(std::string* error) {
    if (!m->CheckDatabase(error)) {
        return false;
    }
    m->Routes();
    if (m->options.port == 0) {
        m->port = m->server.bind_to_any_port(m->options.host);
    } else if (m->server.bind_to_port(m->options.host, m->options.port)) {
        m->port = m->options.port;
    } else {
        m->port = -1;
    }
    if (m->port <= 0) {
        *error = "cannot listen on " + m->options.host + ":" + std::to_string(m->options.port);
        return false;
    }
    m->thread = std::thread([this] {
        m->server.listen_after_bind();
        m->finished = true;
    });
    return true;
}

void Service::Stop() {
    if (m->thread.joinable()) {
        // stop() only acts on a running server: let the thread get there.
        while (!m->server.is_running() && !m->finished) {
            std::this_thread::yield();
        }
        m->server.stop();
        m->thread.join();
    }
}

int Service::Port() const {
    return m->port;
}

std::string Service::EndpointPath() const {
    return m->EndpointPath();
}

}  // namespace laundry
