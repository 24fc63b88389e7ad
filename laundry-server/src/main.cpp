// laundry-server: a small laundry's side of the handheld exchange.
//   laundry-server serve [--db FILE] [--host 127.0.0.1] [--port N] [--path P] [limits]
//                        [--log FILE|-] [--log-max-mib N]
//   laundry-server init --db FILE
//   laundry-server masterdata import --db FILE [--dry-run] DIR
//   laundry-server masterdata export --db FILE DIR
//   laundry-server counts export --db FILE [--since TIME] [--format csv|json]
//   laundry-server counts confirm|reject --db FILE UPLOAD
//   laundry-server par factor --db FILE [FACTOR]
//   laundry-server seed --demo | --synthetic N [--db FILE]
//   laundry-server report [--db FILE]
//   laundry-server backup --db FILE OUT
//   laundry-server user add NAME | remove NAME | list [--db FILE]
//   laundry-server --version
#include "Backup.h"
#include "Db.h"
#include "Logins.h"
#include "OfficeCommands.h"
#include "Received.h"
#include "RequestLog.h"
#include "Schema.h"
#include "Seed.h"
#include "Service.h"
#include "Text.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace laundry;

namespace {

// Printed to standard error with exit code 2 for a missing or unknown command. It is also appended
// to option errors, which exit with 1, and printed to standard output when help is asked for.
constexpr const char* kUsage =
    "usage:\n"
    "  laundry-server serve [--db FILE] [--host ADDRESS] [--port N] [--path P]\n"
    "                       [--max-request-mib N] [--read-timeout SECONDS]\n"
    "                       [--header-timeout SECONDS] [--min-body-rate BYTES_PER_SECOND]\n"
    "                       [--max-connections N] [--max-connections-per-address N]\n"
    "                       [--log FILE | --log -] [--log-max-mib N]\n"
    "                       [--handheld-allow ADDRESSES]\n"
    "                       [--trusted-proxy ADDRESSES] [--session-hours N]\n"
    "  laundry-server init --db FILE\n"
    "  laundry-server masterdata import --db FILE [--dry-run] DIR\n"
    "  laundry-server masterdata export --db FILE DIR\n"
    "  laundry-server counts export --db FILE [--since TIME] [--format csv|json]\n"
    "  laundry-server counts confirm|reject --db FILE UPLOAD\n"
    "  laundry-server par factor --db FILE [FACTOR]\n"
    "  laundry-server seed (--demo | --synthetic N) [--db FILE]\n"
    "  laundry-server report [--db FILE]\n"
    "  laundry-server backup --db FILE OUT\n"
    "  laundry-server user add NAME --db FILE   (the password on standard input)\n"
    "  laundry-server user remove NAME --db FILE\n"
    "  laundry-server user list --db FILE\n"
    "  laundry-server --version\n"
    "The database defaults to laundry.db; serve listens on 127.0.0.1:8080 under\n"
    "/webservice2/OrvikWebService2 and shows what came in at / to the office's\n"
    "users (user add), with a login. It logs one line\n"
    "per request: to the journal under systemd, otherwise to laundry-requests.log\n"
    "beside the database (or --log FILE), renamed to FILE.1 .. FILE.3 as it\n"
    "reaches --log-max-mib (16); --log - writes to standard output.\n";

// --name value pairs and bare flags after the command.
struct Args {
    // Options given with a value. When an option is repeated, the last value wins, because the map
    // entry is overwritten.
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    // Set by ParseArgs and by Number; each new problem overwrites the one before.
    std::string error;

    std::string Get(const std::string& name, const std::string& fallback) const {
        const auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    // An absent option yields fallback without any range check. A present one must be a whole
    // integer from low to high: --port 70000 sets error to "--port wants a number from 0 to 65535"
    // and yields nullopt.
    std::optional<long> Number(const std::string& name, long fallback, long low, long high) {
        const auto it = values.find(name);
        if (it == values.end()) {
            return fallback;
        }
        const auto value = ParseInt(it->second);
        if (!value || *value < low || *value > high) {
            error = "--" + name + " wants a number from " + std::to_string(low) + " to " +
                    std::to_string(high);
            return std::nullopt;
        }
        return static_cast<long>(*value);
    }
    bool Has(const std::string& flag) const {
        for (const auto& f : flags) {
            if (f == flag) {
                return true;
            }
        }
        return false;
    }
};

Args ParseArgs(int argc, char** argv, const std::vector<std::string>& withValue,
               const std::vector<std::string>& bare) {
    Args args;
    // Starts at 2 because argv[1] is the command. Every argument must be an option, so a bare word
    // is an error. An option listed in withValue takes the next argument, whatever that argument
    // looks like.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            args.error = "unexpected argument " + arg;
            return args;
        }
        arg = arg.substr(2);
        if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
            if (i + 1 >= argc) {
                args.error = "--" + arg + " needs a value";
                return args;
            }
            args.values[arg] = argv[++i];
        } else if (std::find(bare.begin(), bare.end(), arg) != bare.end()) {
            args.flags.push_back(arg);
        } else {
            args.error = "unknown option --" + arg;
            return args;
        }
    }
    return args;
}

// Every failure reported through here exits with 1, after the message goes to standard error.
int Fail(const std::string& message) {
    std::cerr << "laundry-server: " << message << "\n";
    return 1;
}

int Seed(int argc, char** argv) {
    Args args = ParseArgs(argc, argv, {"db", "synthetic"}, {"demo"});
    if (!args.error.empty()) {
        return Fail(args.error + "\n" + kUsage);
    }
    const bool demo = args.Has("demo");
    const bool synthetic = args.values.count("synthetic") > 0;
    // Equal values mean both or neither were given; exactly one is required.
    if (demo == synthetic) {
        return Fail(std::string("seed wants either --demo or --synthetic N\n") + kUsage);
    }
    // With --demo there is no --synthetic, so this yields the fallback 0 without a range check and
    // cannot fail.
    const auto customers = args.Number("synthetic", 0, 1, 1'000'000);
    if (!customers) {
        return Fail(args.error);
    }
    const std::string path = args.Get("db", "laundry.db");
    try {
        Db db(path, Db::Mode::Create);
        const SeedResult result =
            demo ? SeedDemo(db) : SeedSynthetic(db, static_cast<int>(*customers));
        std::cerr << "laundry-server: seeded " << ShownLocation(path) << "\n";
        // The codes go to standard output and the progress note to standard error, so the codes
        // can be captured on their own.
        std::cout << "PlantCode=" << result.plantCode << "\nPDA=" << result.pdaCode << "\n";
    } catch (const DbError& e) {
        return Fail(ShownLocation(path) + ": " + e.message);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int Report(int argc, char** argv) {
    Args args = ParseArgs(argc, argv, {"db"}, {});
    if (!args.error.empty()) {
        return Fail(args.error + "\n" + kUsage);
    }
    const std::string path = args.Get("db", "laundry.db");
    try {
        Db db(path, Db::Mode::ReadWrite);
        std::cout << RenderReport(LoadReceived(db));
    } catch (const DbError& e) {
        return Fail(ShownLocation(path) + ": " + e.message);
    }
    return 0;
}

int Serve(int argc, char** argv) {
    Args args = ParseArgs(
        argc, argv,
        {"db", "host", "port", "path", "max-request-mib", "read-timeout", "header-timeout",
         "min-body-rate", "max-connections", "max-connections-per-address", "log", "log-max-mib",
         "handheld-allow", "trusted-proxy", "session-hours"},
        {});
    ServiceOptions options;
    // All numbers are read first and checked together below. When several are wrong, only the
    // message of the last one survives in args.error.
    const auto port = args.Number("port", 8080, 0, 65535);
    const auto mib = args.Number("max-request-mib", 16, 1, 4096);
    const auto readTimeout = args.Number("read-timeout", 5, 1, 3600);
    const auto headerTimeout = args.Number("header-timeout", 10, 1, 3600);
    const auto minBodyRate = args.Number("min-body-rate", 64, 0, 1 << 30);
    const auto maxConnections = args.Number("max-connections", 1000, 1, 100'000);
    const auto perAddress = args.Number("max-connections-per-address", 128, 1, 100'000);
    const auto logMib = args.Number("log-max-mib", 16, 1, 1 << 20);
    const auto sessionHours = args.Number("session-hours", 12, 1, 24 * 366);
    if (!args.error.empty() || !port || !mib || !readTimeout || !headerTimeout || !minBodyRate ||
        !maxConnections || !perAddress || !logMib || !sessionHours) {
        return Fail(args.error + "\n" + kUsage);
    }
    options.dbPath = args.Get("db", "laundry.db");
    options.host = args.Get("host", "127.0.0.1");
    options.port = static_cast<int>(*port);
    options.path = args.Get("path", "webservice2");
    // MiB to bytes: 16 << 20 = 16,777,216. The cast to size_t comes before the shift.
    options.maxRequestBytes = static_cast<std::size_t>(*mib) << 20;
    options.readTimeoutSec = static_cast<int>(*readTimeout);
    // Seconds to milliseconds, at most 3,600,000.
    options.headerTimeoutMs = static_cast<int>(*headerTimeout) * 1000;
    options.minBodyBytesPerSec = static_cast<std::size_t>(*minBodyRate);
    options.maxConnections = static_cast<unsigned>(*maxConnections);
    options.maxConnectionsPerAddress = static_cast<unsigned>(*perAddress);
    std::string allowError;
    // allowError is shared by both lists; at most one message is shown, because the first failure
    // returns.
    if (!options.handheldAllow.Parse(args.Get("handheld-allow", ""), &allowError)) {
        return Fail("--handheld-allow: " + allowError);
    }
    if (!options.trustedProxies.Parse(args.Get("trusted-proxy", ""), &allowError)) {
        return Fail("--trusted-proxy: " + allowError);
    }
    // At most 24 * 366 = 8784 hours, which is 31,622,400 seconds and well within int.
    options.sessionSeconds = static_cast<int>(*sessionHours) * 3600;

    // The request log: the journal keeps and rotates what a service unit
    // writes; anywhere else a file of bounded size.
    std::string logPath = args.Get("log", "");
    // Without --log under the journal, logPath stays empty and requests go to standard output.
    // Otherwise the file lies beside the SQLite database: --db /srv/laundry.db gives
    // /srv/laundry-requests.log. A PostgreSQL location or a bare file name gives
    // laundry-requests.log in the working directory.
    if (logPath.empty() && !StdoutIsJournal()) {
        // Beside a SQLite file; a PostgreSQL database has no folder here.
        const auto folder = IsPostgresLocation(options.dbPath)
                                ? std::filesystem::path()
                                : std::filesystem::path(options.dbPath).parent_path();
        logPath = (folder / "laundry-requests.log").string();
    }
    // An empty path (the journal case) and "-" both send the log to std::cout; any other path
    // becomes a rotating file sink.
    if (logPath.empty() || logPath == "-") {
        options.log = &std::cout;
    } else {
        try {
            // The size limit is shifted as a 64-bit value, so the largest --log-max-mib, 1 << 20,
            // gives 2^40 bytes without overflow. A sink that throws ends the command with its
            // message.
            options.logSink = std::make_shared<RotatingFileLogSink>(
                logPath, static_cast<std::uint64_t>(*logMib) << 20, 3);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }

    // Stop cleanly on Ctrl-C or kill: the signals are taken by this thread
    // alone, the server's threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the Service is made, so each thread it starts inherits it. The two
    // signals then stay pending until sigwait below takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Ignored so that writing to a peer that has closed its socket returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    Service service(options);
    std::string error;
    if (!service.Start(&error)) {
        return Fail(error);
    }
    // logSink is set only for a file. Without one, an empty logPath means the journal and "-"
    // means standard output.
    std::cout << "laundry-server: serving " << ShownLocation(options.dbPath) << " at http://"
              << options.host << ":" << service.Port() << service.EndpointPath()
              << "?WSDL, page at http://" << options.host << ":" << service.Port()
              << "/; requests logged "
              << (options.logSink
                      ? "to " + logPath
                      : std::string(logPath.empty() ? "to the journal" : "to standard output"))
              << std::endl;
    try {
        // A separate read-only connection, opened after Start, used only to warn when no office
        // user exists yet.
        Db db(options.dbPath, Db::Mode::ReadOnly);
        if (ListUsers(db).empty()) {
            std::cout << "laundry-server: no office user yet, so nobody can open the office "
                         "pages; add one with: laundry-server user add NAME --db "
                      << ShownLocation(options.dbPath) << std::endl;
        }
    } catch (const DbError&) {
        // The service has the database open; a look that fails changes nothing.
    }
    int received = 0;
    // Blocks this thread until SIGINT or SIGTERM arrives; only then is the service stopped.
    sigwait(&signals, &received);
    service.Stop();
    std::cout << "laundry-server: stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No command at all gets the usage on standard error and exit code 2, the same as an unknown
    // command at the end.
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    if (command == "serve") {
        return Serve(argc, argv);
    }
    if (command == "init") {
        return RunInit(argc, argv);
    }
    if (command == "masterdata") {
        return RunMasterData(argc, argv);
    }
    if (command == "counts") {
        return RunCounts(argc, argv);
    }
    if (command == "par") {
        return RunPar(argc, argv);
    }
    if (command == "seed") {
        return Seed(argc, argv);
    }
    if (command == "report") {
        return Report(argc, argv);
    }
    if (command == "user") {
        return RunUser(argc, argv);
    }
    if (command == "backup") {
        return RunBackup(argc, argv);
    }
    if (command == "--version") {
        std::cout << "laundry-server " << LAUNDRY_SERVER_VERSION << "\n";
        return 0;
    }
    // Help that is asked for goes to standard output and succeeds.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
