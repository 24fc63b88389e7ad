#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace laundry {

// The one error type of the storage layer: what failed and SQLite's code, so
// callers can tell a busy or read-only database from a broken one.
struct DbError {
    int code = SQLITE_OK;
    std::string message;
    bool IsBusy() const { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }
    bool IsReadOnly() const { return (code & 0xff) == SQLITE_READONLY; }
};

class Db;

// A prepared statement; binds count from 1, columns from 0. Statements are
// kept by their connection when done and handed out again for the same text:
// a connection kept open for many requests prepares each text once.
class Stmt {
public:
    Stmt(Db& db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int index, std::int64_t value);
    Stmt& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Stmt& Bind(int index, std::string_view text);
    Stmt& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Stmt& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Stmt& Bind(int index, std::optional<std::int64_t> value);
    Stmt& BindNull(int index);

    // True while a row is available; throws DbError on failure.
    bool Step();
    // Runs a statement that returns no rows, then resets it for the next use.
    void Run();
    void Reset();

    std::int64_t Int(int column) const;
    std::optional<std::int64_t> OptInt(int column) const;
    std::string Text(int column) const;

private:
    Db& m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

// One connection. Opening never creates a database unless asked to, so a
// mistyped --db path is an error instead of an empty laundry.
class Db {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    // vfs names a registered SQLite VFS; empty for the default.
    Db(const std::string& path, Mode mode, int busyTimeoutMs = 5000, const std::string& vfs = {});
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(std::string_view sql);
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return m_db; }
    [[noreturn]] void Fail(int code, std::string_view what) const;

private:
    friend class Stmt;
    sqlite3* m_db = nullptr;
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> m_idle;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when not committed: a writer takes
// the write lock before it reads what it decides on.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void Commit();

private:
    Db& m_db;
    bool m_done = false;
};

}  // namespace laundry
