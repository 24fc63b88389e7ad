/*
 * Copies a SQLite database into a file with SQLite's online backup API. BackupDatabase refuses
 * PostgreSQL locations and a target that resolves to the database itself. It copies into OUT.part
 * in a single step and runs an integrity check on the copy. It then closes the copy, renames it
 * over OUT and fsyncs the folder. On any failure the .part file is removed and OUT is not touched.
 * RunBackup reads the backup subcommand's arguments and maps the result to exit code 0, 1 (failed)
 * or 2 (usage).
 */
#include "Backup.h"

#include "Db.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace laundry {
namespace {

// The read lock is refused only briefly (WAL recovery, a checkpoint
// resetting the log); this many tries of 100 ms cover that with room.
constexpr int kBusyTries = 100;

// Makes a rename in folder durable.
bool SyncFolder(const std::filesystem::path& folder) {
    // An output path without a folder part means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The copy: everything in one step, so it is one read transaction.
bool Copy(Db& source, sqlite3* target, std::string* error) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.Handle(), "main");
    if (!backup) {
        *error = sqlite3_errmsg(target);
        return false;
    }
    int rc = SQLITE_OK;
    for (int tries = 0; tries < kBusyTries; ++tries) {
        // A count of -1 copies every page in one step; only busy or locked results are retried, up
        // to 100 times 100 ms, about 10 s.
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    }
    // Finish releases the backup object in every case; its outcome is read from the target
    // connection below.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = std::string("the copy failed: ") + sqlite3_errstr(rc);
        return false;
    }
    const int finished = sqlite3_errcode(target);
    if (finished != SQLITE_OK) {
        *error = std::string("the copy failed: ") + sqlite3_errmsg(target);
        return false;
    }
    return true;
}

// integrity_check on the copy: "ok", or its first complaint.
bool Intact(sqlite3* target, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    // The argument 1 limits the check to its first complaint.
    if (sqlite3_prepare_v2(target, "PRAGMA integrity_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
        *error = std::string("the copy cannot be checked: ") + sqlite3_errmsg(target);
        return false;
    }
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        // A null text becomes empty and so fails the comparison with "ok".
        result = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        // No row means the step failed; its message becomes the complaint.
        result = sqlite3_errmsg(target);
    }
    sqlite3_finalize(stmt);
    if (result != "ok") {
        *error = "the copy failed its integrity check: " + result;
        return false;
    }
    return true;
}

}  // namespace

bool BackupDatabase(const std::string& dbPath, const std::string& outPath, std::string* error) {
    namespace fs = std::filesystem;
    if (IsPostgresLocation(dbPath)) {
        *error = "backup copies a SQLite file; back up a PostgreSQL database with pg_dump";
        return false;
    }
    std::error_code ec;
    // Compares resolved paths, so "./a.db" and "a.db" count as the same file.
    if (fs::weakly_canonical(dbPath, ec) == fs::weakly_canonical(outPath, ec)) {
        *error = "the backup cannot replace the database itself";
        return false;
    }
    const fs::path out(outPath);
    // The .part file lies beside OUT in the same folder, so the rename replaces OUT in one step.
    const fs::path part = out.string() + ".part";
    // A .part file left by an earlier run is removed first.
    fs::remove(part, ec);
    bool ok = false;
    try {
        // Read-write only so that a database whose log has no shared-memory
        // file yet can still be opened; nothing is written to it.
        Db source(dbPath, Db::Mode::ReadWrite);
        sqlite3* target = nullptr;
        const int rc = sqlite3_open_v2(part.c_str(), &target,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            *error = part.string() + ": " + (target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
        } else {
            // The copy is a single file: no journal of its own left beside it.
            sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            // The integrity check runs only if the copy succeeded.
            ok = Copy(source, target, error) && Intact(target, error);
        }
        // A close failure counts only while everything else succeeded, so an earlier error message
        // is kept.
        if (target && sqlite3_close(target) != SQLITE_OK && ok) {
            *error = part.string() + ": the copy could not be closed";
            ok = false;
        }
    } catch (const DbError& e) {
        *error = dbPath + ": " + e.message;
        ok = false;
    }
    if (ok) {
        fs::rename(part, out, ec);
        if (ec) {
            *error = out.string() + ": " + ec.message();
            ok = false;
        } else if (!SyncFolder(out.parent_path())) {
            *error = out.parent_path().string() + ": the backup's name could not be synced";
            ok = false;
        }
    }
    // This also covers a failed rename, so no .part file is left behind.
    if (!ok)
        fs::remove(part, ec);
    return ok;
}

int RunBackup(int argc, char** argv) {
    constexpr const char* kUsage = "usage: laundry-server backup --db FILE OUT\n";
    std::string db;
    std::string out;
    // Starts at 2, past the program name and the subcommand.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // A second --db, or --db as the last argument, falls through to the error branch.
        if (arg == "--db" && i + 1 < argc && db.empty()) {
            db = argv[++i];
        } else if (arg.rfind("--", 0) != 0 && out.empty()) {
            out = arg;
        } else {
            std::cerr << "laundry-server: unexpected argument " << arg << "\n" << kUsage;
            return 2;
        }
    }
    // A missing --db or OUT is a usage error, exit code 2.
    if (db.empty() || out.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string error;
    if (!BackupDatabase(db, out, &error)) {
        std::cerr << "laundry-server: backup failed: " << error << "\n";
        return 1;
    }
    std::cerr << "laundry-server: " << db << " backed up to " << out << "\n";
    return 0;
}

}  // namespace laundry
