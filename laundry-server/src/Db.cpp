#include "Db.h"

#include "Text.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace laundry {

namespace {

// PostgreSQL's type id for bigint: integers are sent as such, so a value
// compared with both a literal 0 and a bigint column is never taken for a
// 32-bit one. Text goes untyped, for the server to read as its column needs.
constexpr Oid kInt8Oid = 20;

// Numbers of the locks every server process and command on one database
// takes: to bring the schema up to date, and to write.
constexpr long long kSchemaLockKey = 730'301'177;
constexpr long long kWriterLockKey = 730'301'178;

// A transaction under one of those locks, read committed: once the lock is
// held, each statement sees what the one who held it before committed.
void BeginLocked(Db& db, long long key) {
    try {
        db.Exec("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(key) + ")");
    } catch (...) {
        db.Rollback();
        throw;
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// ? and ?N become $N, outside quoted text; *count is the highest N. A bare ?
// is numbered as SQLite numbers it: one above the highest so far.
std::string PgPlaceholders(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 8);
    *count = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char ch = sql[i];
        if (quote) {
            quote = ch == quote ? 0 : quote;  // a doubled quote reopens at once
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?') {
            std::size_t end = i + 1;
            while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') {
                ++end;
            }
            const int n = end > i + 1
                              ? std::atoi(std::string(sql.substr(i + 1, end - i - 1)).c_str())
                              : *count + 1;
            *count = std::max(*count, n);
            out += '$' + std::to_string(n);
            i = end - 1;
        } else {
            out += ch;
        }
    }
    return out;
}

// PostgreSQL takes text as well-formed UTF-8 without NUL, and refuses the
// statement otherwise. What a client sent may be anything: such bytes become
// U+FFFD, so that a lookup of a malformed code finds nothing, as on SQLite,
// instead of failing.
std::string PgText(std::string_view text) {
    if (IsUtf8(text) && text.find('\0') == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t n = byte >= 0x80 ? Utf8Length(text, i) : byte ? 1 : 0;
        if (n) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool DbError::IsBusy() const {
    if (!state.empty()) {
        // lock_not_available (lock_timeout), query_canceled (statement_timeout)
        return state == "55P03" || state == "57014";
    }
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool DbError::IsReadOnly() const {
    if (!state.empty()) {
        return state == "25006";  // read_only_sql_transaction: a standby, or read-only mode
    }
    return (code & 0xff) == SQLITE_READONLY;
}

bool DbError::IsRetryable() const {
    return state == "40001" || state == "40P01";  // serialization_failure, deadlock_detected
}

bool IsPostgresLocation(std::string_view location) {
    return StartsWith(location, "postgresql://") || StartsWith(location, "postgres://");
}

std::string ShownLocation(const std::string& location) {
    if (!IsPostgresLocation(location)) {
        return location;
    }
    std::string shown = location;
    // user:password@host
    const std::size_t scheme = shown.find("://") + 3;
    const std::size_t at = shown.find('@', scheme);
    const std::size_t colon = shown.find(':', scheme);
    if (at != std::string::npos && colon != std::string::npos && colon < at &&
        shown.find('/', scheme) > at) {
        shown.replace(colon + 1, at - colon - 1, "***");
    }
    // ...?password=secret&...
    for (std::size_t p = shown.find("password="); p != std::string::npos;
         p = shown.find("password=", p + 1)) {
        const std::size_t start = p + std::strlen("password=");
        const std::size_t end = shown.find('&', start);
        shown.replace(start, (end == std::string::npos ? shown.size() : end) - start, "***");
    }
    return shown;
}

Db::Db(const std::string& location, Mode mode, int busyTimeoutMs, const std::string& vfs) {
    if (IsPostgresLocation(location)) {
        m_pg = PQconnectdb(location.c_str());
        if (PQstatus(m_pg) != CONNECTION_OK) {
            DbError error{
                SQLITE_CANTOPEN,
                "cannot open " + ShownLocation(location) + ": " + Trimmed(PQerrorMessage(m_pg)),
                "08006"};
            PQfinish(m_pg);
            m_pg = nullptr;
            throw error;
        }
        // "already exists, skipping" and the like are not for the user.
        PQsetNoticeProcessor(
            m_pg, [](void*, const char*) {}, nullptr);
        Exec("SET client_encoding = 'UTF8'; SET lock_timeout = " + std::to_string(busyTimeoutMs));
        if (mode == Mode::ReadOnly) {
            Exec("SET default_transaction_read_only = on");
        }
        return;
    }
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    const int rc =
        sqlite3_open_v2(location.c_str(), &m_db, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        DbError error{
            rc,
            "cannot open " + location + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)),
            {}};
        sqlite3_close(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
}

Db::~Db() {
    for (auto& [sql, statements] : m_idle) {
        for (sqlite3_stmt* stmt : statements) {
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close_v2(m_db);
    if (m_pg) {
        PQfinish(m_pg);
    }
}

void Db::Fail(int code, std::string_view what) const {
    if (m_pg) {
        throw DbError{code, std::string(what) + ": " + Trimmed(PQerrorMessage(m_pg)), "08000"};
    }
    throw DbError{code, std::string(what) + ": " + sqlite3_errmsg(m_db), {}};
}

void Db::FailPg(PGresult* result, std::string_view what) const {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    DbError error{SQLITE_ERROR,
                  std::string(what) + ": " +
                      Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(m_pg)),
                  state ? state : "08000"};
    PQclear(result);
    throw error;
}

void Db::Exec(std::string_view sql) {
    const std::string text(sql);
    if (m_pg) {
        PGresult* result = PQexec(m_pg, text.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            FailPg(result, "exec");
        }
        // COMMIT of a transaction that failed earlier answers ROLLBACK, not
        // an error: it must not pass for a commit.
        const bool rolledBack =
            std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0 && !StartsWith(text, "ROLLBACK");
        PQclear(result);
        if (rolledBack) {
            throw DbError{SQLITE_ERROR, "the transaction failed earlier and was rolled back",
                          "25P02"};
        }
        return;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        DbError error{rc, message ? message : sqlite3_errstr(rc), {}};
        sqlite3_free(message);
        throw error;
    }
}

void Db::BeginSnapshot() {
    Exec(m_pg ? "BEGIN ISOLATION LEVEL REPEATABLE READ" : "BEGIN");
}

void Db::BeginWrite() {
    if (m_pg) {
        BeginLocked(*this, kWriterLockKey);
        return;
    }
    Exec("BEGIN IMMEDIATE");
}

bool Db::IsBroken() {
    if (!m_pg) {
        return false;
    }
    // Reads what the server sent meanwhile without waiting: a server that
    // ended the connection sent its reason, then closed it.
    for (int i = 0; i < 2 && PQstatus(m_pg) == CONNECTION_OK; ++i) {
        PQconsumeInput(m_pg);
    }
    return PQstatus(m_pg) == CONNECTION_BAD;
}

bool Db::InTransaction() const {
    if (m_pg) {
        return PQtransactionStatus(m_pg) != PQTRANS_IDLE;
    }
    return !sqlite3_get_autocommit(m_db);
}

void Db::Rollback() noexcept {
    if (m_pg) {
        PQclear(PQexec(m_pg, "ROLLBACK"));
    } else {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool Db::HasTable(std::string_view name) {
    // On PostgreSQL the catalog as of this statement: a lookup by name
    // (to_regclass) may answer from a cache that a table created meanwhile
    // by another process, under the migrations' lock, has not reached yet.
    Stmt stmt(*this, m_pg ? "SELECT 1 FROM pg_catalog.pg_tables "
                            "WHERE schemaname = current_schema() AND tablename = ?"
                          : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    return stmt.Bind(1, name).Step();
}

Stmt::Stmt(Db& db, std::string_view sql) : m_db(db), m_sql(sql) {
    if (db.m_pg) {
        int count = 0;
        m_sql = PgPlaceholders(sql, &count);
        m_params.resize(static_cast<std::size_t>(count));
        return;
    }
    const auto idle = db.m_idle.find(sql);
    if (idle != db.m_idle.end() && !idle->second.empty()) {
        m_stmt = idle->second.back();
        idle->second.pop_back();
        return;
    }
    const int rc = sqlite3_prepare_v3(db.Handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        db.Fail(rc, "prepare");
    }
}

Stmt::~Stmt() {
    ClearResult();
    if (!m_stmt) {
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_db.m_idle[m_sql].push_back(m_stmt);
}

void Stmt::ClearResult() {
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
}

Stmt::PgParam& Stmt::Param(int index) {
    ClearResult();  // a new value makes a new run
    if (index < 1 || static_cast<std::size_t>(index) > m_params.size()) {
        throw DbError{SQLITE_RANGE,
                      "bind: no placeholder " + std::to_string(index) + " in " + m_sql, "42P02"};
    }
    return m_params[static_cast<std::size_t>(index - 1)];
}

Stmt& Stmt::Bind(int index, std::int64_t value) {
    if (!m_stmt) {
        Param(index) = {std::to_string(value), true};
        return *this;
    }
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Stmt& Stmt::Bind(int index, std::string_view text) {
    if (!m_stmt) {
        Param(index) = {PgText(text), false};
        return *this;
    }
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::Bind(int index, std::optional<std::int64_t> value) {
    return value ? Bind(index, *value) : BindNull(index);
}

Stmt& Stmt::BindNull(int index) {
    if (!m_stmt) {
        Param(index) = {std::nullopt, false};
        return *this;
    }
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Stmt::Step() {
    if (!m_stmt) {
        if (!m_result) {
            std::vector<const char*> values;
            std::vector<Oid> types;
            for (const auto& p : m_params) {
                values.push_back(p.value ? p.value->c_str() : nullptr);
                types.push_back(p.integer ? kInt8Oid : 0);
            }
            // Prepared once per connection, on its first use (with the
            // types of its first values), as on SQLite.
            auto prepared = m_db.m_prepared.find(m_sql);
            if (prepared == m_db.m_prepared.end()) {
                const std::string name = "s" + std::to_string(m_db.m_prepared.size());
                PGresult* made = PQprepare(m_db.m_pg, name.c_str(), m_sql.c_str(),
                                           static_cast<int>(types.size()), types.data());
                if (PQresultStatus(made) != PGRES_COMMAND_OK) {
                    m_db.FailPg(made, "prepare");
                }
                PQclear(made);
                prepared = m_db.m_prepared.emplace(m_sql, name).first;
            }
            PGresult* result =
                PQexecPrepared(m_db.m_pg, prepared->second.c_str(), static_cast<int>(values.size()),
                               values.data(), nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                m_db.FailPg(result, "step");
            }
            m_result = result;
            m_row = -1;
        }
        return ++m_row < PQntuples(m_result);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(m_stmt);
    m_db.Fail(rc, "step");
}

void Stmt::Run() {
    Step();
    Reset();
}

void Stmt::Reset() {
    if (!m_stmt) {
        ClearResult();
        for (auto& p : m_params) {
            p = {};
        }
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Stmt::Int(int column) const {
    if (!m_stmt) {
        const char* text = PQgetvalue(m_result, m_row, column);
        if (text[0] == 't' || text[0] == 'f') {
            return text[0] == 't';  // a boolean
        }
        return std::strtoll(text, nullptr, 10);
    }
    return sqlite3_column_int64(m_stmt, column);
}

std::optional<std::int64_t> Stmt::OptInt(int column) const {
    if (!m_stmt) {
        if (PQgetisnull(m_result, m_row, column)) {
            return std::nullopt;
        }
        return Int(column);
    }
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Int(column);
}

std::string Stmt::Text(int column) const {
    if (!m_stmt) {
        return std::string(PQgetvalue(m_result, m_row, column),
                           static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
    }
    const auto* text = sqlite3_column_text(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string();
}

Transaction::Transaction(Db& db, Kind kind) : m_db(db) {
    if (kind == Kind::Write) {
        m_db.BeginWrite();
    } else if (!m_db.IsPostgres()) {
        m_db.Exec("BEGIN IMMEDIATE");
    } else {
        BeginLocked(m_db, kSchemaLockKey);
    }
}

Transaction::~Transaction() {
    if (!m_done) {
        m_db.Rollback();
    }
}

void Transaction::Commit() {
    m_db.Exec("COMMIT");
    m_done = true;
}

}  // namespace laundry
