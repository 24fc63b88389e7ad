// Uploads per second and their latency against the laundry server, with as
// many handhelds at once as asked, each sending the handheld's own upload
// over HTTP/1.0 on a connection of its own, every answer checked and the
// database checked at the end.
//
//   bench_laundry_load [--server PATH] [--clients 1,20,100] [--uploads N]
//                      [--slow-fsync-ms MS] [--keep DIR]
//                      [--engines sqlite,postgresql] [--postgres LOCATION]
//                      [--servers N]
//
// --server runs another laundry-server build (an older one, to compare);
// --slow-fsync-ms preloads a library that makes every fsync that much slower
// (the laundry server's own, so SQLite's; PostgreSQL syncs in its server).
// Each engine is measured in turn: SQLite in a file of its own, PostgreSQL
// in the database at --postgres (seeded again: its master data is replaced)
// or else on a throw-away server the bench starts (scripts/test-postgres.sh,
// durable as a real one: fsync on). --servers runs that many server
// processes on the one database, the handhelds spread over them.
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

// Wraps text in an element with no escaping, so callers pass only digits and plain letters.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// St. Mary's linen cupboard and theatre store, as a handheld uploads them.
std::string UploadBody(const std::string& countDate) {
    // One product line with children a, h, i, o, q and x in that order; a defaults to -1, so of
    // the products below only 105 carries a real value (70).
    auto prd = [](int i, const char* o, const char* q, long a = -1) {
        return "<PrdU>" + Element("a", std::to_string(a)) + Element("h", "N") +
               Element("i", std::to_string(i)) + Element("o", o) + Element("q", q) +
               Element("x", "N") + "</PrdU>";
    };
    // Shared SOAP-encoding attribute for every array element; each use appends the quoted item
    // type, such as "ns0:CPU[]".
    const std::string arr = " xsi:type=\"soap-enc:Array\" soap-enc:arrayType=";
    // Header fields of the upload, then one department holding two CPs; only countDate changes
    // from one upload to the next.
    std::string up = Element("countDate", countDate) + Element("custID", "501") +
                     Element("dayNr", "3");
    // Opens the depts array and the cps array of its single DeptU; both close again, in reverse
    // order, where deptID is appended.
    up += "<depts" + arr + "\"ns0:DeptU[]\"><DeptU><cps" + arr + "\"ns0:CPU[]\">";
    // CP 40 holds five products, and product 104 is the only one with o set to "Y".
    up += "<CPU>" + Element("cpID", "40") + "<prds" + arr + "\"ns0:PrdU[]\">" +
          prd(101, "N", "12") + prd(102, "N", "60") + prd(103, "N", "30") + prd(104, "Y", "4") +
          prd(105, "N", "0", 70) + "</prds></CPU>";
    up += "<CPU>" + Element("cpID", "41") + "<prds" + arr + "\"ns0:PrdU[]\">" +
          prd(201, "N", "5") + "</prds></CPU>";
    // deptID and occ follow the cps array inside DeptU, and routeID follows the depts array inside
    // the upload.
    up += "</cps>" + Element("deptID", "3012") + Element("occ", "85") + "</DeptU></depts>" +
          Element("routeID", "801");
    // The envelope's String_1 to String_4 are fixed, so the whole body depends on the count date
    // alone.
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
    // Adds n days to one fixed base day, so every n from 0 up gives a different calendar day and a
    // different count date.
    const year_month_day day{sys_days{2000y / January / 1} + days{n}};
    // The format writes eight digits (year, then month, then day) plus the terminator, well inside
    // 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// Stored means the server answered 200 with result 0, Refused means 200 with another result, and
// Failed covers connect, send, receive and HTTP errors.
enum class Outcome { Stored, Refused, Failed };

// One upload on a connection of its own; the answer's result must be 0.
Outcome Upload(int port, const std::string& body, std::string* why) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A 120 s receive timeout makes a stalled server end recv with an error instead of holding the
    // client thread forever.
    timeval guard{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connects to the loopback address on the given port; each upload opens and closes its own
    // connection.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *why = std::string("connect: ") + std::strerror(errno);
        ::close(fd);
        return Outcome::Failed;
    }
    // HTTP/1.0 with Content-Length; the read loop below stops only when the peer closes the
    // connection, on a receive error, or when the timeout fires.
    const std::string request =
        "POST /webservice2/OrvikWebService2?WSDL HTTP/1.0\r\nAccept: text/xml\r\n"
        "Host: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
        "SOAPAction: \"mervoTransferCounts5\"\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string answer;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE; a short send is
    // counted as a failure and is not retried.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buffer[8192];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<size_t>(n));
        }
        // A receive error keeps whatever already arrived, and the checks below still judge it.
        if (n < 0) {
            *why = std::string("recv: ") + std::strerror(errno);
        }
    } else {
        *why = std::string("send: ") + std::strerror(errno);
    }
    ::close(fd);
    // rfind with position 0 tests for a prefix: the answer must open with an HTTP status line.
    if (answer.rfind("HTTP/1.", 0) != 0) {
        if (why->empty()) {
            *why = "no answer";
        }
        return Outcome::Failed;
    }
    // value is the position of the '>' that closes the result tag, or npos when the answer has no
    // result element.
    const auto at = answer.find("<result");
    const auto value = at == std::string::npos ? at : answer.find('>', at);
    // Characters 9 to 11 of "HTTP/1.0 200 OK" are the status code; the reason shows up to 60
    // characters after the 13-character faultstring tag.
    if (answer.compare(9, 3, "200") != 0 || value == std::string::npos) {
        const auto fault = answer.find("<faultstring>");
        *why = "HTTP " + answer.substr(9, 3) +
               (fault == std::string::npos ? "" : ": " + answer.substr(fault + 13, 60));
        return Outcome::Failed;
    }
    // Result 0 means the text after '>' starts with "0<"; "<result>10</result>" is Refused and is
    // reported as "result 10<".
    if (answer.compare(value + 1, 2, "0<") != 0) {
        *why = "result " + answer.substr(value + 1, 3);
        return Outcome::Refused;
    }
    return Outcome::Stored;
}

// pid -1 means the fork was never reached, and port 0 means no port was read from the server's
// output.
struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Forks the server with its output sent to files.out and files.err, then polls the .out file for
// the line that names the port.
Server StartServer(const std::string& binary, const std::string& db, const std::string& files,
                   int slowFsyncMs, const std::string& preload) {
    Server server;
    const std::string out = files + ".out";
    std::filesystem::remove(out);  // a kept folder's last run named another port
    std::fflush(nullptr);          // or the child would write it out again
    server.pid = ::fork();
    if (server.pid == 0) {
        // The preload and the fsync delay are set in the child's environment only, and only when a
        // delay was asked for.
        if (slowFsyncMs > 0) {
            ::setenv("LD_PRELOAD", preload.c_str(), 1);
            ::setenv("SLOW_FSYNC_MS", std::to_string(slowFsyncMs).c_str(), 1);
        }
        // Standard output goes to a file the parent can read while the child runs, because the
        // port is only known from what the server prints.
        std::freopen(out.c_str(), "w", stdout);
        std::freopen((files + ".err").c_str(), "w", stderr);
        ::execl(binary.c_str(), binary.c_str(), "serve", "--db", db.c_str(), "--port", "0", "--log",
                (files + ".log").c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; the parent then waits out the 30 s and returns port 0.
        std::_Exit(127);
    }
    // The serving line names the port; give the server at most 30 s.
    const auto until = Clock::now() + std::chrono::seconds(30);
    // Each pass reopens the file and reads it from the start, retrying every 20 ms until a
    // complete serving line appears.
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
    // On timeout the port stays 0, which the caller treats as a failed start.
    return server;
}

// The server's CPU time so far, in seconds (user + system).
double CpuSeconds(pid_t pid) {
    // The command name in /proc/pid/stat sits in parentheses and may hold spaces, so fields are
    // counted from after the last ')', starting at field 3.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        // Fields 14 and 15 are user and system time in clock ticks, which are then divided by
        // ticks per second.
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Splits on commas; an empty string gives no words, and "a,,b" keeps an empty middle word.
std::vector<std::string> ParseWords(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        words.push_back(item);
    }
    return words;
}

// std::stoi throws on a word that does not start with a number, which ends the program during
// option parsing.
std::vector<int> ParseList(const std::string& text) {
    std::vector<int> values;
    for (const auto& word : ParseWords(text)) {
        values.push_back(std::stoi(word));
    }
    return values;
}

// Row count of the uploads table, or -1 when the query returns no row.
std::int64_t Uploads(const std::string& db) {
    laundry::Db connection(db, laundry::Db::Mode::ReadWrite);
    laundry::Stmt count(connection, "SELECT count(*) FROM uploads");
    return count.Step() ? count.Int(0) : -1;
}

// The server binary and preload library, the client counts to run, uploads per level, the fsync
// delay and the number of server processes.
struct Run {
    std::string server, preload;
    std::vector<int> levels;
    int uploads = 0, slowFsyncMs = 0, servers = 1;
};

// Seeds db, serves it, sends every level's uploads and checks what was
// stored. True when every upload answered 0 was stored.
bool Measure(const Run& run, const std::string& engine, const std::string& db,
             const std::string& dir) {
    // Seeds through the server binary under test, so the schema is the one that binary expects.
    if (std::system(("'" + run.server + "' seed --demo --db '" + db + "' >/dev/null").c_str()) !=
        0) {
        std::cerr << "cannot seed " << laundry::ShownLocation(db) << "\n";
        return false;
    }
    // Counting before the run keeps uploads already in a kept or shared database out of the
    // comparison at the end.
    const std::int64_t before = Uploads(db);
    std::vector<Server> running;
    for (int k = 0; k < run.servers; ++k) {
        // Each server process gets its own output, error and log files; all of them serve the same
        // database.
        const std::string files = dir + "/serve-" + engine + "-" + std::to_string(k);
        running.push_back(StartServer(run.server, db, files, run.slowFsyncMs, run.preload));
        if (running.back().port <= 0) {
            std::cerr << "the server did not start; see " << files << ".err\n";
            return false;
        }
    }

    std::printf(
        "\n%s, %d server process%s, server %s, fsync %s\n", engine.c_str(), run.servers,
        run.servers == 1 ? "" : "es", run.server.c_str(),
        run.slowFsyncMs ? ("+" + std::to_string(run.slowFsyncMs) + " ms").c_str() : "as the disk");
    std::printf("%8s %8s %10s %8s %8s %8s %7s %7s %9s\n", "clients", "uploads", "uploads/s",
                "p50 ms", "p99 ms", "max ms", "errors", "refused", "cpu %");
    // Dates continue across levels, so with 2000 uploads per level the second level starts at date
    // 2000 and no date is sent twice; stored adds up over all levels.
    int nextDate = 0;
    long stored = 0;
    std::vector<std::string> reasons;
    for (const int clients : run.levels) {
        const int uploads = run.uploads;
        // A shared counter hands out upload numbers, so exactly uploads uploads are sent per level
        // whatever the number of clients.
        std::atomic<int> next{0};
        std::mutex mutex;
        std::vector<double> latencies;
        long failed = 0, refused = 0;
        const int base = nextDate;
        nextDate += uploads;
        // CPU use is the difference of the servers' summed CPU time before and after the level.
        double cpuBefore = 0;
        for (const auto& r : running) {
            cpuBefore += CpuSeconds(r.pid);
        }
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                // Client c uses server c mod servers, so 20 clients on 3 servers give 7, 7 and 6
                // clients.
                const int port = running[static_cast<size_t>(c) % running.size()].port;
                for (int n; (n = next++) < uploads;) {
                    // The body is built before the clock starts, so latency covers only connect,
                    // send and the full answer.
                    const std::string body = UploadBody(CountDate(base + n));
                    std::string why;
                    const auto sent = Clock::now();
                    const Outcome outcome = Upload(port, body, &why);
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    // One mutex guards the latencies, the counters and the sample reasons shared
                    // by all threads.
                    std::lock_guard lock(mutex);
                    latencies.push_back(ms);
                    if (outcome == Outcome::Stored) {
                        ++stored;
                    } else {
                        (outcome == Outcome::Failed ? failed : refused)++;
                        // Keeps only the first five failure reasons over the whole run, to print
                        // as examples.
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
        double cpu = -cpuBefore;
        for (const auto& r : running) {
            cpu += CpuSeconds(r.pid);
        }
        std::sort(latencies.begin(), latencies.end());
        // Nearest-rank quantile: index q times count, capped at the last; with 2000 samples p99 is
        // index 1980.
        auto at = [&](double q) {
            return latencies[std::min(latencies.size() - 1,
                                      static_cast<size_t>(q * static_cast<double>(latencies.size())))];
        };
        // CPU percent is server CPU seconds per wall second, so it can go above 100 when servers
        // use several cores.
        std::printf("%8d %8d %10.0f %8.1f %8.1f %8.1f %7ld %7ld %9.0f\n", clients, uploads,
                    uploads / seconds, at(0.5), at(0.99), latencies.back(), failed, refused,
                    100.0 * cpu / seconds);
        std::fflush(stdout);
    }
    // The servers are stopped before the database is counted and checked.
    for (const auto& r : running) {
        ::kill(r.pid, SIGTERM);
        ::waitpid(r.pid, nullptr, 0);
    }
    for (const auto& why : reasons) {
        std::printf("  e.g. %s\n", why.c_str());
    }

    // Every upload answered with result 0 must appear as exactly one new row.
    const std::int64_t added = Uploads(db) - before;
    std::string integrity = "not run (PostgreSQL)";
    if (!laundry::IsPostgresLocation(db)) {
        laundry::Db connection(db, laundry::Db::Mode::ReadWrite);
        laundry::Stmt check(connection, "PRAGMA integrity_check");
        check.Step();
        integrity = check.Text(0);
    }
    std::printf("stored %lld uploads for %ld answered 0; integrity_check %s\n",
                static_cast<long long>(added), stored, integrity.c_str());
    // PostgreSQL passes on the count alone; SQLite also needs integrity_check to answer "ok".
    return added == stored && (integrity == "ok" || laundry::IsPostgresLocation(db));
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults are the built server and slow-fsync library, levels of 1, 20 and 100 clients, 2000
    // uploads per level and one server.
    Run run{LAUNDRY_SERVER_PATH, SLOW_FSYNC_PATH, {1, 20, 100}, 2000};
    std::vector<std::string> engines = {"sqlite", "postgresql"};
    std::string keep, postgres;
    // Options come as name and value pairs; a last argument without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--server") {
            run.server = value;
        } else if (name == "--clients") {
            run.levels = ParseList(value);
        } else if (name == "--uploads") {
            run.uploads = std::stoi(value);
        } else if (name == "--slow-fsync-ms") {
            run.slowFsyncMs = std::stoi(value);
        } else if (name == "--servers") {
            run.servers = std::max(1, std::stoi(value));
        } else if (name == "--engines") {
            engines = ParseWords(value);
        } else if (name == "--postgres") {
            postgres = value;
        } else if (name == "--keep") {
            keep = value;
        } else {
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    // Without --keep, a folder named after this process id is used and removed at the end.
    const std::string dir = keep.empty() ? (std::filesystem::temp_directory_path() /
                                            ("laundry-load-" + std::to_string(::getpid())))
                                               .string()
                                         : keep;
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (const auto& engine : engines) {
        if (engine == "sqlite") {
            // Measure comes before && ok, so every engine is measured even after an earlier one
            // failed.
            ok = Measure(run, engine, dir + "/laundry.db", dir) && ok;
        } else if (engine == "postgresql" && !postgres.empty()) {
            ok = Measure(run, engine, postgres, dir) && ok;
        } else if (engine == "postgresql") {
            // A server of the bench's own, with a socket path short enough.
            const std::string pgDir = "/tmp/laundry-load-pg-" + std::to_string(::getpid());
            const std::string script = LAUNDRY_SOURCE_DIR "/scripts/test-postgres.sh";
            // PG_FSYNC=on keeps the throw-away server as durable as a real one; if it cannot
            // start, the remaining engines still run.
            if (std::system(("PG_FSYNC=on '" + script + "' start " + pgDir).c_str()) != 0) {
                std::cerr << "no PostgreSQL server could be started; give one with --postgres\n";
                ok = false;
                continue;
            }
            ok = Measure(run, engine, "postgresql:///postgres?host=" + pgDir + "&user=postgres",
                         dir) &&
                 ok;
            // The stop result is not checked, and the run's outcome comes only from Measure.
            std::system(("'" + script + "' stop " + pgDir).c_str());
        } else {
            std::cerr << "unknown engine " << engine << " (sqlite, postgresql)\n";
            return 2;
        }
    }
    // A --keep folder stays, with the server output, error and log files in it.
    if (keep.empty()) {
        std::filesystem::remove_all(dir);
    }
    return ok ? 0 : 1;
}
