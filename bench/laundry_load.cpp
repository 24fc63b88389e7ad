// Uploads per second and their latency against the laundry server, with as
// many handhelds at once as asked, each sending the handheld's own upload
// over HTTP/1.0 on a connection of its own, every answer checked and the
// database checked at the end.
//
//   bench_laundry_load [--server PATH] [--clients 1,20,100] [--uploads N]
//                      [--slow-fsync-ms MS] [--keep DIR]
//
// --server runs another laundry-server build (an older one, to compare);
// --slow-fsync-ms preloads a library that makes every fsync that much slower.
#include "Db.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// St. Mary's linen cupboard and theatre store, as a handheld uploads them.
std::string UploadBody(const std::string& countDate) {
    auto prd = [](int i, const char* o, const char* q, long a = -1) {
        return "<PrdU>" + Element("a", std::to_string(a)) + Element("h", "N") +
               Element("i", std::to_string(i)) + Element("o", o) + Element("q", q) +
               Element("x", "N") + "</PrdU>";
    };
    const std::string arr = " xsi:type=\"soap-enc:Array\" soap-enc:arrayType=";
    std::string up = Element("countDate", countDate) + Element("custID", "501") +
                     Element("dayNr", "3");
    up += "<depts" + arr + "\"ns0:DeptU[]\"><DeptU><cps" + arr + "\"ns0:CPU[]\">";
    up += "<CPU>" + Element("cpID", "40") + "<prds" + arr + "\"ns0:PrdU[]\">" +
          prd(101, "N", "12") + prd(102, "N", "60") + prd(103, "N", "30") + prd(104, "Y", "4") +
          prd(105, "N", "0", 70) + "</prds></CPU>";
    up += "<CPU>" + Element("cpID", "41") + "<prds" + arr + "\"ns0:PrdU[]\">" +
          prd(201, "N", "5") + "</prds></CPU>";
    up += "</cps>" + Element("deptID", "3012") + Element("occ", "85") + "</DeptU></depts>" +
          Element("routeID", "801");
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<soap:Body><ns0:mervoTransferCounts5 xmlns:ns0=\"urn:Orvik\">" +
           Element("String_1", "NSL") + Element("String_2", "HH01") + Element("String_3", "7.03") +
           Element("String_4", "Y") + "<Upload_5>" + up +
           "</Upload_5></ns0:mervoTransferCounts5></soap:Body></soap:Envelope>";
}

// A count date of its own for every upload, so that none is a repeat.
std::string CountDate(int n) {
    using namespace std::chrono;
    const year_month_day day{sys_days{2000y / January / 1} + days{n}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

enum class Outcome { Stored, Refused, Failed };

// One upload on a connection of its own; the answer's result must be 0.
Outcome Upload(int port, const std::string& body, std::string* why) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval guard{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *why = std::string("connect: ") + std::strerror(errno);
        ::close(fd);
        return Outcome::Failed;
    }
    const std::string request =
        "POST /webservice2/OrvikWebService2?WSDL HTTP/1.0\r\nAccept: text/xml\r\n"
        "Host: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
        "SOAPAction: \"mervoTransferCounts5\"\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string answer;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buffer[8192];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<size_t>(n));
        }
        if (n < 0) {
            *why = std::string("recv: ") + std::strerror(errno);
        }
    } else {
        *why = std::string("send: ") + std::strerror(errno);
    }
    ::close(fd);
    if (answer.rfind("HTTP/1.", 0) != 0) {
        if (why->empty()) {
            *why = "no answer";
        }
        return Outcome::Failed;
    }
    const auto at = answer.find("<result");
    const auto value = at == std::string::npos ? at : answer.find('>', at);
    if (answer.compare(9, 3, "200") != 0 || value == std::string::npos) {
        const auto fault = answer.find("<faultstring>");
        *why = "HTTP " + answer.substr(9, 3) +
               (fault == std::string::npos ? "" : ": " + answer.substr(fault + 13, 60));
        return Outcome::Failed;
    }
    if (answer.compare(value + 1, 2, "0<") != 0) {
        *why = "result " + answer.substr(value + 1, 3);
        return Outcome::Refused;
    }
    return Outcome::Stored;
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

Server StartServer(const std::string& binary, const std::string& dir, int slowFsyncMs,
                   const std::string& preload) {
    Server server;
    const std::string out = dir + "/serve.out";
    server.pid = ::fork();
    if (server.pid == 0) {
        if (slowFsyncMs > 0) {
            ::setenv("LD_PRELOAD", preload.c_str(), 1);
            ::setenv("SLOW_FSYNC_MS", std::to_string(slowFsyncMs).c_str(), 1);
        }
        std::freopen(out.c_str(), "w", stdout);
        std::freopen((dir + "/serve.err").c_str(), "w", stderr);
        ::execl(binary.c_str(), binary.c_str(), "serve", "--db", (dir + "/laundry.db").c_str(),
                "--port", "0", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // The serving line names the port; give the server at most 30 s.
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("serving");
            const auto colon = line.find("127.0.0.1:", at == std::string::npos ? 0 : at);
            if (at != std::string::npos && colon != std::string::npos) {
                server.port = std::stoi(line.substr(colon + 10));
                return server;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

// The server's CPU time so far, in seconds (user + system).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        values.push_back(std::stoi(item));
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server = LAUNDRY_SERVER_PATH;
    std::string preload = SLOW_FSYNC_PATH;
    std::vector<int> levels = {1, 20, 100};
    int uploads = 2000;
    int slowFsyncMs = 0;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--server") {
            server = value;
        } else if (name == "--clients") {
            levels = ParseList(value);
        } else if (name == "--uploads") {
            uploads = std::stoi(value);
        } else if (name == "--slow-fsync-ms") {
            slowFsyncMs = std::stoi(value);
        } else if (name == "--keep") {
            keep = value;
        } else {
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    const std::string dir =
        keep.empty() ? (std::filesystem::temp_directory_path() /
                        ("laundry-load-" + std::to_string(::getpid())))
                           .string()
                     : keep;
    std::filesystem::create_directories(dir);
    if (std::system(("'" + server + "' seed --demo --db '" + dir + "/laundry.db' >/dev/null")
                        .c_str()) != 0) {
        std::cerr << "cannot seed " << dir << "\n";
        return 1;
    }
    const Server running = StartServer(server, dir, slowFsyncMs, preload);
    if (running.port <= 0) {
        std::cerr << "the server did not start; see " << dir << "/serve.err\n";
        return 1;
    }

    std::printf("server %s, fsync %s\n", server.c_str(),
                slowFsyncMs ? ("+" + std::to_string(slowFsyncMs) + " ms").c_str() : "as the disk");
    std::printf("%8s %8s %10s %8s %8s %8s %7s %7s %9s\n", "clients", "uploads", "uploads/s",
                "p50 ms", "p99 ms", "max ms", "errors", "refused", "cpu %");
    int nextDate = 0;
    long stored = 0;
    std::vector<std::string> reasons;
    for (const int clients : levels) {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::vector<double> latencies;
        long failed = 0, refused = 0;
        const int base = nextDate;
        nextDate += uploads;
        const double cpuBefore = CpuSeconds(running.pid);
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&] {
                for (int n; (n = next++) < uploads;) {
                    const std::string body = UploadBody(CountDate(base + n));
                    std::string why;
                    const auto sent = Clock::now();
                    const Outcome outcome = Upload(running.port, body, &why);
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    std::lock_guard lock(mutex);
                    latencies.push_back(ms);
                    if (outcome == Outcome::Stored) {
                        ++stored;
                    } else {
                        (outcome == Outcome::Failed ? failed : refused)++;
                        if (reasons.size() < 5) {
                            reasons.push_back(why);
                        }
                    }
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds(running.pid) - cpuBefore;
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double q) {
            return latencies[std::min(latencies.size() - 1,
                                      static_cast<size_t>(q * static_cast<double>(latencies.size())))];
        };
        std::printf("%8d %8d %10.0f %8.1f %8.1f %8.1f %7ld %7ld %9.0f\n", clients, uploads,
                    uploads / seconds, at(0.5), at(0.99), latencies.back(), failed, refused,
                    100.0 * cpu / seconds);
        std::fflush(stdout);
    }
    ::kill(running.pid, SIGTERM);
    ::waitpid(running.pid, nullptr, 0);
    for (const auto& why : reasons) {
        std::printf("  e.g. %s\n", why.c_str());
    }

    laundry::Db db(dir + "/laundry.db", laundry::Db::Mode::ReadWrite);
    laundry::Stmt count(db, "SELECT count(*) FROM uploads");
    count.Step();
    laundry::Stmt integrity(db, "PRAGMA integrity_check");
    integrity.Step();
    std::printf("stored %lld uploads for %ld answered 0; integrity_check %s\n",
                static_cast<long long>(count.Int(0)), stored, integrity.Text(0).c_str());
    if (keep.empty()) {
        std::filesystem::remove_all(dir);
    }
    return count.Int(0) == stored && integrity.Text(0) == "ok" ? 0 : 1;
}
