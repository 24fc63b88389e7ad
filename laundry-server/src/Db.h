#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace laundry {

// The one error type of the storage layer: what failed, with SQLite's result
// code or PostgreSQL's SQLSTATE, so callers can tell a busy or read-only
// database, or a transaction worth running again, from a broken one.
struct DbError {
    int code = SQLITE_OK;  // SQLite's extended result code; SQLITE_ERROR from PostgreSQL
    std::string message;
    std::string state;  // PostgreSQL's SQLSTATE; empty from SQLite
    bool IsBusy() const;
    bool IsReadOnly() const;
    // A serialization failure or deadlock: nothing is wrong with the work,
    // it lost a race with another writer and succeeds when run again.
    bool IsRetryable() const;
};

// True for a --db that names a PostgreSQL database (postgresql:// or
// postgres://) rather than a SQLite file.
bool IsPostgresLocation(std::string_view location);
// The location as it may be shown: a password in it is replaced by ***.
std::string ShownLocation(const std::string& location);

class Db;

// A prepared statement; binds count from 1, columns from 0. Placeholders are
// ? or ?N in either engine. SQLite statements are kept by their connection
// when done and handed out again for the same text: a connection kept open
// for many requests prepares each text once, on PostgreSQL too (there at its
// first Step, with the types of its first values: integers as bigint, text
// for the server to read as its column needs). On PostgreSQL the values go
// with the first Step and the rows are read from the answer.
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
    struct PgParam {
        std::optional<std::string> value;
        bool integer = false;
    };
    PgParam& Param(int index);
    void ClearResult();

    Db& m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    // PostgreSQL: the text with $N placeholders, the values, the answer.
    std::vector<PgParam> m_params;
    pg_result* m_result = nullptr;
    int m_row = -1;
};

// One connection to a SQLite file or a PostgreSQL database. Opening never
// creates a SQLite database unless asked to, so a mistyped --db path is an
// error instead of an empty laundry; a PostgreSQL database is always made
// by its administrator.
class Db {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    // vfs names a registered SQLite VFS; empty for the default. busyTimeoutMs
    // is how long a statement waits for another writer's lock.
    Db(const std::string& location, Mode mode, int busyTimeoutMs = 5000,
       const std::string& vfs = {});
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool IsPostgres() const { return m_pg != nullptr; }
    // The connection to PostgreSQL is lost (also found out while idle, when
    // the server closed it) and will not come back; a new Db is needed.
    // Never for SQLite.
    bool IsBroken();
    void Exec(std::string_view sql);
    // Begins a transaction that sees one moment of the database throughout.
    void BeginSnapshot();
    // Begins a transaction that reads what it decides on and then writes,
    // with the database's one write lock taken first, as SQLite's BEGIN
    // IMMEDIATE takes it: on PostgreSQL a lock that every server process and
    // command on the database shares, so no two writers ever decide on the
    // same old state. Waiting longer than busyTimeoutMs for it is busy.
    void BeginWrite();
    bool InTransaction() const;
    // Ends any open transaction without its changes; never throws.
    void Rollback() noexcept;
    bool HasTable(std::string_view name);
    // SQLite only; null on PostgreSQL.
    sqlite3* Handle() const { return m_db; }
    [[noreturn]] void Fail(int code, std::string_view what) const;

private:
    friend class Stmt;
    [[noreturn]] void FailPg(pg_result* result, std::string_view what) const;
    sqlite3* m_db = nullptr;
    pg_conn* m_pg = nullptr;
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> m_idle;
    std::map<std::string, std::string, std::less<>> m_prepared;  // PostgreSQL: text -> name
};

// A write transaction (see BeginWrite), rolled back when not committed.
// Schema changes take a transaction of their own kind: on PostgreSQL they
// hold a lock that every server process starting at once waits for, and each
// statement sees what the one before it committed.
class Transaction {
public:
    enum class Kind { Write, Schema };
    explicit Transaction(Db& db, Kind kind = Kind::Write);
    ~Transaction();
    void Commit();

private:
    Db& m_db;
    bool m_done = false;
};

}  // namespace laundry
