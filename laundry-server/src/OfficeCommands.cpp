/*
 * Runs the office's command-line subcommands (init, masterdata, counts, user, par), each returning
 * the process exit status: 0 on success, 1 after printing a message. Every Run function reads its
 * options with ParseWords, answers any mismatch with its usage text through Fail, and opens the
 * database named by --db, or laundry.db when the option is absent. Changes are made inside a
 * Transaction that is committed only once the step has succeeded. Command results go to standard
 * output; progress and error messages go to standard error.
 */
#include "OfficeCommands.h"

#include "CountsOut.h"
#include "Db.h"
#include "Logins.h"
#include "MasterData.h"
#include "ParAdvice.h"
#include "Schema.h"
#include "Text.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace laundry {

namespace {

// --name value options, bare --flags and plain words after the first
// `skip` arguments.
struct Words {
    // Option values keyed by the name without its leading dashes; when an option is repeated, the
    // last value wins.
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    // Every argument not starting with "--", kept in command-line order, so a lone "-" also lands
    // here.
    std::vector<std::string> plain;
    // The first problem found; once it is set, ParseWords stops reading further arguments.
    std::string error;
};

// Arguments before index skip are the program and subcommand words. For example, "laundry-server
// masterdata import --db x.db --dry-run dir" with skip 3 gives values {db: x.db}, flags {dry-run}
// and plain {dir}.
Words ParseWords(int argc, char** argv, int skip, const std::set<std::string>& withValue,
                 const std::set<std::string>& bare) {
    Words words;
    for (int i = skip; i < argc && words.error.empty(); ++i) {
        const std::string arg = argv[i];
        // rfind from position 0 tests only whether the argument begins with "--".
        if (arg.rfind("--", 0) != 0) {
            words.plain.push_back(arg);
        } else if (withValue.count(arg.substr(2))) {
            if (i + 1 >= argc) {
                words.error = arg + " needs a value";
            } else {
                // The next argument is always taken as the value, so "--db --dry-run" makes
                // "--dry-run" the database path.
                words.values[arg.substr(2)] = argv[++i];
            }
        } else if (bare.count(arg.substr(2))) {
            words.flags.insert(arg.substr(2));
        } else {
            words.error = "unknown option " + arg;
        }
    }
    return words;
}

// Returns 1 so that callers can write "return Fail(...)" as their exit status.
int Fail(const std::string& message) {
    std::cerr << "laundry-server: " << message << "\n";
    return 1;
}

std::string DbPath(const Words& words) {
    const auto it = words.values.find("db");
    return it == words.values.end() ? "laundry.db" : it->second;
}

// Printing stops at the last change, then a summary follows. counts[] inserts a zero for a kind
// that never occurred, so all three numbers always appear. For example, two '+' changes and one
// '-' change print "added 2, changed 0, removed 1 rows".
void PrintChanges(const std::vector<MasterChange>& changes, bool dryRun) {
    std::map<char, int> counts;
    for (const auto& change : changes) {
        std::cout << change.Text() << "\n";
        ++counts[change.what];
    }
    std::cout << (dryRun ? "would add " : "added ") << counts['+'] << ", "
              << (dryRun ? "change " : "changed ") << counts['~'] << ", "
              << (dryRun ? "remove " : "removed ") << counts['-'] << " rows"
              << (counts['^'] ? ", rows reordered" : "") << (dryRun ? "; nothing written" : "")
              << "\n";
}

// One line of standard input; from a terminal asked for without echo.
std::optional<std::string> ReadPassword(const std::string& prompt) {
    termios saved{};
    // The prompt and echo handling apply only when standard input is a terminal whose settings
    // could be read; piped input is read silently and unchanged.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << prompt << std::flush;
        termios quiet = saved;
        // Only the ECHO bit is cleared. TCSAFLUSH also discards any input typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // This is false only when end of input comes before any character. An empty line yields an
    // empty string, which RunUser rejects.
    const bool read = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The newline replaces the Enter key press that was not echoed.
        std::cerr << "\n";
    }
    // A trailing carriage return from CRLF input would otherwise become part of the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return read ? std::optional<std::string>(line) : std::nullopt;
}

}  // namespace

int RunInit(int argc, char** argv) {
    const Words words = ParseWords(argc, argv, 2, {"db"}, {});
    if (!words.error.empty() || !words.plain.empty()) {
        return Fail("usage: laundry-server init --db FILE");
    }
    const std::string path = DbPath(words);
    std::error_code error;
    // init never opens an existing path, so it cannot alter a file that is already there.
    if (std::filesystem::exists(path, error)) {
        return Fail(ShownLocation(path) + " exists already; init makes a new database only");
    }
    try {
        Db db(path, Db::Mode::Create);
        // A database that already holds a meta table is reported and left without a schema change.
        if (db.HasTable("meta")) {
            return Fail(ShownLocation(path) +
                        " holds a laundry already; init makes a new database only");
        }
        CreateSchema(db);
    } catch (const DbError& e) {
        return Fail(ShownLocation(path) + ": " + e.message);
    }
    std::cerr << "laundry-server: created " << ShownLocation(path) << " (schema version "
              << SchemaVersion()
              << "); load master data with: laundry-server masterdata import --db "
              << ShownLocation(path) << " DIR\n";
    return 0;
}

int RunMasterData(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: laundry-server masterdata import --db FILE [--dry-run] DIR\n"
        "       laundry-server masterdata export --db FILE DIR";
    // argv[2] is the action; ParseWords reads options and the directory from argv[3] onward.
    const std::string action = argc > 2 ? argv[2] : "";
    const Words words = ParseWords(argc, argv, 3, {"db"}, {"dry-run"});
    if ((action != "import" && action != "export") || !words.error.empty() ||
        words.plain.size() != 1 || (action == "export" && words.flags.count("dry-run"))) {
        return Fail((words.error.empty() ? "" : words.error + "\n") + kUsage);
    }
    const std::string path = DbPath(words);
    const std::string dir = words.plain.front();
    try {
        Db db(path, Db::Mode::ReadWrite);
        if (action == "export") {
            CreateSchema(db);
            const MasterData data = LoadMasterData(db);
            // The plant file holds a single row, so a database with zero plants or several plants
            // cannot be exported.
            if (data[MasterKind::Plant].size() != 1) {
                return Fail(ShownLocation(path) + " holds " +
                            std::to_string(data[MasterKind::Plant].size()) +
                            " plants; the files describe exactly one");
            }
            WriteMasterDataDir(data, dir);
            std::cerr << "laundry-server: master data of " << ShownLocation(path) << " written to "
                      << dir << "\n";
            return 0;
        }
        std::vector<MasterProblem> problems;
        // Every problem in the folder is collected first. Any problem at all stops the command
        // before the database is touched.
        const MasterData data = ReadMasterDataDir(dir, &problems);
        if (!problems.empty()) {
            for (const auto& problem : problems) {
                std::cerr << problem.Text() << "\n";
            }
            return Fail(std::to_string(problems.size()) + " problem(s) in " + dir +
                        "; nothing changed");
        }
        const bool dryRun = words.flags.count("dry-run") > 0;
        // With --dry-run, the same changes are listed but nothing is written.
        PrintChanges(ImportMasterData(db, data, dryRun), dryRun);
    } catch (const DbError& e) {
        // An import runs as one transaction, so a database error there leaves the data as it was.
        return Fail(ShownLocation(path) + ": " + e.message +
                    (action == "import" ? "; nothing changed" : ""));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int RunCounts(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: laundry-server counts export --db FILE [--since TIME] [--format csv|json]\n"
        "       laundry-server counts confirm|reject --db FILE UPLOAD";
    const std::string action = argc > 2 ? argv[2] : "";
    const Words words = ParseWords(argc, argv, 3, {"db", "since", "format"}, {});
    const bool exporting = action == "export";
    // export takes no plain words. confirm and reject take exactly one UPLOAD number and accept
    // neither --since nor --format.
    if ((!exporting && action != "confirm" && action != "reject") || !words.error.empty() ||
        words.plain.size() != (exporting ? 0u : 1u) ||
        (!exporting && (words.values.count("since") || words.values.count("format")))) {
        return Fail((words.error.empty() ? "" : words.error + "\n") + kUsage);
    }
    const std::string path = DbPath(words);
    try {
        Db db(path, Db::Mode::ReadWrite);
        CreateSchema(db);
        if (!exporting) {
            const auto id = ParseInt(words.plain.front());
            if (!id) {
                return Fail("UPLOAD is the number of an upload, not '" + words.plain.front() + "'");
            }
            std::string status;
            Transaction tx(db);
            // The returned outcome reads like an HTTP status: 404 when no such upload exists, 409
            // when the upload's current status, filled into status, does not allow the decision.
            const int outcome = DecideUpload(db, *id, action == "confirm", &status);
            // The commit happens before the outcome is examined, so it runs in every case,
            // including 404 and 409.
            tx.Commit();
            if (outcome == 404) {
                return Fail("there is no upload " + words.plain.front());
            }
            if (outcome == 409) {
                return Fail("upload " + words.plain.front() + " is " + status +
                            "; only an upload sent to be confirmed later can be " + action + "ed");
            }
            std::cout << "upload " << *id << " " << status << "\n";
            return 0;
        }
        UploadQuery query;
        if (words.values.count("since")) {
            const auto since = ParseSince(words.values.at("since"));
            if (!since) {
                return Fail(
                    "--since wants a day (2026-03-04) or a UTC time "
                    "(2026-03-04T10:30:00Z)");
            }
            query.since = *since;
        }
        const std::string format = words.values.count("format") ? words.values.at("format") : "csv";
        if (format != "csv" && format != "json") {
            return Fail("--format wants csv or json");
        }
        // first puts the separator before each JSON element except the first. With no uploads the
        // output is {"uploads":[ followed by a newline and ]}.
        bool first = true;
        std::cout << (format == "csv" ? CountsCsvHeader() : "{\"uploads\":[");
        ForEachUpload(db, query, [&](const ReceivedUpload& upload) {
            if (format == "csv") {
                std::cout << CountsCsv(upload);
            } else {
                std::cout << (first ? "\n" : ",\n") << CountsJson(upload);
            }
            first = false;
        });
        if (format == "json") {
            std::cout << "\n]}\n";
        }
        // Flushing before checking the stream means a failed write to standard output ends with
        // exit status 1.
        std::cout.flush();
        if (!std::cout) {
            return Fail("standard output could not be written");
        }
    } catch (const DbError& e) {
        return Fail(ShownLocation(path) + ": " + e.message);
    }
    return 0;
}

int RunUser(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: laundry-server user add NAME --db FILE   (the password on standard input)\n"
        "       laundry-server user remove NAME --db FILE\n"
        "       laundry-server user list --db FILE";
    const std::string action = argc > 2 ? argv[2] : "";
    const Words words = ParseWords(argc, argv, 3, {"db"}, {});
    // add and remove need exactly one NAME; list takes none.
    const bool named = action == "add" || action == "remove";
    if ((!named && action != "list") || !words.error.empty() ||
        words.plain.size() != (named ? 1u : 0u)) {
        return Fail((words.error.empty() ? "" : words.error + "\n") + kUsage);
    }
    const std::string path = DbPath(words);
    const std::string name = named ? words.plain.front() : "";
    std::string why;
    // The name is checked before the database is opened, so an invalid name never touches the
    // file.
    if (named && !IsValidUserName(name, &why)) {
        return Fail(why);
    }
    try {
        Db db(path, Db::Mode::ReadWrite);
        CreateSchema(db);
        if (action == "list") {
            for (const OfficeUser& user : ListUsers(db)) {
                std::cout << user.name << "\t" << user.createdAt << "\n";
            }
            return 0;
        }
        if (action == "remove") {
            Transaction tx(db);
            // A false result means no such user exists. The function returns before Commit, so
            // nothing is committed.
            if (!RemoveUser(db, name)) {
                return Fail("there is no user " + name);
            }
            tx.Commit();
            std::cerr << "laundry-server: removed " << name << " and ended their sessions\n";
            return 0;
        }
        // An existing user is caught before the password prompt appears. AddUser still reports a
        // duplicate inside the transaction.
        if (PasswordHashOf(db, name)) {
            return Fail("user " + name + " exists already; to change the password, remove it first");
        }
        const auto password = ReadPassword("Password for " + name + ": ");
        if (!password || password->empty()) {
            return Fail("no password given (one line on standard input); nothing changed");
        }
        // The limit counts bytes of the line as read, not characters.
        if (password->size() > 1024) {
            return Fail("a password has at most 1024 bytes; nothing changed");
        }
        // The hash is computed before the transaction starts, so the transaction covers only the
        // insert.
        const std::string hash = HashPassword(*password);
        Transaction tx(db);
        if (!AddUser(db, name, hash)) {
            return Fail("user " + name + " exists already");
        }
        tx.Commit();
        std::cerr << "laundry-server: added " << name << "\n";
    } catch (const DbError& e) {
        return Fail(ShownLocation(path) + ": " + e.message);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int RunPar(int argc, char** argv) {
    constexpr const char* kUsage = "usage: laundry-server par factor --db FILE [FACTOR]";
    const Words words = ParseWords(argc, argv, 3, {"db"}, {});
    // argc is checked first so argv[2] is read only when it exists.
    if (argc < 3 || std::string(argv[2]) != "factor" || !words.error.empty() ||
        words.plain.size() > 1) {
        return Fail((words.error.empty() ? "" : words.error + "\n") + kUsage);
    }
    std::optional<double> factor;
    // Without FACTOR, the command only prints the value currently stored.
    if (!words.plain.empty()) {
        factor = ParseParFactor(words.plain.front());
        if (!factor) {
            return Fail("FACTOR wants a number from 1.00 to 3.00, like 1.25");
        }
    }
    const std::string path = DbPath(words);
    try {
        Db db(path, Db::Mode::ReadWrite);
        CreateSchema(db);
        if (factor) {
            Transaction tx(db);
            SetParFactor(db, *factor);
            tx.Commit();
        }
        char text[16];
        // "%.2f" prints 1.25 as "1.25"; the 16-byte buffer holds that width with room to spare.
        std::snprintf(text, sizeof text, "%.2f", ParFactor(db));
        std::cout << "PAR safety factor " << text << "\n";
    } catch (const DbError& e) {
        return Fail(path + ": " + e.message);
    }
    return 0;
}

}  // namespace laundry
