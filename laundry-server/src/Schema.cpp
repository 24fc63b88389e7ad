#include "Schema.h"

#include <iterator>
#include <string>
#include <string_view>

namespace laundry {

namespace {

// Migration 1, the first schema. Master data: what a download carries.
// Received data: what uploads carry, kept whole (a repeat is stored too,
// pointing at the first upload). Written with IF NOT EXISTS because
// databases made before the schema had a version hold it already.
constexpr const char* kSchema1 = R"SQL(
CREATE TABLE IF NOT EXISTS meta(
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS plants(
    code TEXT PRIMARY KEY,
    number TEXT NOT NULL,
    name TEXT NOT NULL,
    address TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '',
    zip TEXT NOT NULL DEFAULT '',
    file_version TEXT NOT NULL DEFAULT '7.03');
CREATE TABLE IF NOT EXISTS pdas(
    plant_code TEXT NOT NULL REFERENCES plants(code),
    code TEXT NOT NULL,
    application TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    PRIMARY KEY(plant_code, code));
CREATE TABLE IF NOT EXISTS customers(
    id INTEGER PRIMARY KEY,
    plant_code TEXT NOT NULL REFERENCES plants(code),
    nr INTEGER NOT NULL,
    name TEXT NOT NULL,
    occ_yn TEXT NOT NULL DEFAULT 'N',
    neg_stock_yn TEXT NOT NULL DEFAULT 'N');
CREATE INDEX IF NOT EXISTS customers_plant ON customers(plant_code, nr);
CREATE TABLE IF NOT EXISTS days(
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    day_nr INTEGER NOT NULL CHECK(day_nr BETWEEN 1 AND 7),
    description TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS days_customer ON days(customer_id, day_nr);
CREATE TABLE IF NOT EXISTS routes(
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    code TEXT NOT NULL,
    description TEXT NOT NULL,
    repl_type INTEGER NOT NULL,
    del_flag TEXT NOT NULL DEFAULT 'N');
CREATE TABLE IF NOT EXISTS route_days(
    day_id INTEGER NOT NULL REFERENCES days(id),
    route_id INTEGER NOT NULL REFERENCES routes(id),
    PRIMARY KEY(day_id, route_id));
CREATE TABLE IF NOT EXISTS departments(
    id INTEGER PRIMARY KEY,
    route_id INTEGER NOT NULL REFERENCES routes(id),
    nr INTEGER NOT NULL,
    name TEXT NOT NULL,
    occ INTEGER NOT NULL DEFAULT 0,
    sort INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS departments_route ON departments(route_id, sort);
CREATE TABLE IF NOT EXISTS cps(
    id INTEGER PRIMARY KEY,
    department_id INTEGER NOT NULL REFERENCES departments(id),
    nr INTEGER NOT NULL,
    name TEXT NOT NULL,
    sort INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS cps_department ON cps(department_id, sort);
CREATE TABLE IF NOT EXISTS products(
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL,
    description TEXT NOT NULL,
    size TEXT NOT NULL DEFAULT '',
    finishing TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS cp_products(
    cp_id INTEGER NOT NULL REFERENCES cps(id),
    seq INTEGER NOT NULL,
    product_id INTEGER NOT NULL REFERENCES products(id),
    order_item TEXT NOT NULL CHECK(order_item IN ('Y', 'N')),
    norm_level INTEGER NOT NULL DEFAULT 0,
    server_qty INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(cp_id, seq));

CREATE TABLE IF NOT EXISTS uploads(
    id INTEGER PRIMARY KEY,
    received_at TEXT NOT NULL,
    plant_code TEXT NOT NULL,
    pda_code TEXT NOT NULL,
    app_version TEXT NOT NULL,
    customer_id INTEGER NOT NULL,
    day_nr INTEGER NOT NULL,
    route_id INTEGER NOT NULL,
    count_date TEXT NOT NULL,
    confirmation TEXT NOT NULL,
    repeat_of INTEGER REFERENCES uploads(id));
CREATE INDEX IF NOT EXISTS uploads_key
    ON uploads(plant_code, customer_id, route_id, count_date);
CREATE TABLE IF NOT EXISTS upload_departments(
    upload_id INTEGER NOT NULL REFERENCES uploads(id),
    department_id INTEGER NOT NULL,
    occ INTEGER NOT NULL,
    PRIMARY KEY(upload_id, department_id));
CREATE TABLE IF NOT EXISTS upload_lines(
    upload_id INTEGER NOT NULL REFERENCES uploads(id),
    department_id INTEGER NOT NULL,
    cp_id INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    product_id INTEGER NOT NULL,
    order_item TEXT NOT NULL,
    entered TEXT NOT NULL,
    count INTEGER,
    norm_level INTEGER,
    order_qty INTEGER,
    fixed_order TEXT NOT NULL,
    allocated INTEGER NOT NULL,
    sequence_changed TEXT NOT NULL,
    PRIMARY KEY(upload_id, cp_id, seq));
)SQL";

// Migration 2: what the office keeps beyond the download: customers'
// addresses, and the customers each PDA may download (none: all).
constexpr const char* kSchema2 = R"SQL(
ALTER TABLE customers ADD COLUMN address_1 TEXT NOT NULL DEFAULT '';
ALTER TABLE customers ADD COLUMN address_2 TEXT NOT NULL DEFAULT '';
ALTER TABLE customers ADD COLUMN city TEXT NOT NULL DEFAULT '';
ALTER TABLE customers ADD COLUMN zip TEXT NOT NULL DEFAULT '';
CREATE TABLE pda_customers(
    plant_code TEXT NOT NULL,
    pda_code TEXT NOT NULL,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    PRIMARY KEY(plant_code, pda_code, customer_id));
)SQL";

// Migration 3: the office's decision on an upload sent with confirmation
// "N" (to be confirmed later): '' undecided, 'confirmed' or 'rejected'.
constexpr const char* kSchema3 = R"SQL(
ALTER TABLE uploads ADD COLUMN decision TEXT NOT NULL DEFAULT '';
ALTER TABLE uploads ADD COLUMN decided_at TEXT NOT NULL DEFAULT '';
CREATE INDEX uploads_received ON uploads(received_at, id);
)SQL";

// Migration 4: the pick list finds a day's uploads by count date.
constexpr const char* kSchema4 = R"SQL(
CREATE INDEX uploads_count_date ON uploads(count_date, route_id, customer_id);
)SQL";

// Migration 5: per PDA the last request of each kind, for the office's
// list of devices; one row per PDA, updated in place.
constexpr const char* kSchema5 = R"SQL(
CREATE TABLE pda_activity(
    plant_code TEXT NOT NULL,
    pda_code TEXT NOT NULL,
    contact_at TEXT NOT NULL DEFAULT '',
    contact TEXT NOT NULL DEFAULT '',
    import_at TEXT NOT NULL DEFAULT '',
    export_at TEXT NOT NULL DEFAULT '',
    export_upload INTEGER NOT NULL DEFAULT 0,
    failure_at TEXT NOT NULL DEFAULT '',
    failure TEXT NOT NULL DEFAULT '',
    PRIMARY KEY(plant_code, pda_code));
)SQL";

// Migration 6: the office's users (a password hash each, never the
// password) and their browser sessions (the session id's hash, and when it
// ends in seconds since the epoch).
constexpr const char* kSchema6 = R"SQL(
CREATE TABLE office_users(
    name TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL);
CREATE TABLE office_sessions(
    session_key TEXT PRIMARY KEY,
    user_name TEXT NOT NULL REFERENCES office_users(name),
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX office_sessions_user ON office_sessions(user_name);
)SQL";

// Applied in order; the number of migrations a database holds is its
// schema version (SQLite's PRAGMA user_version; on PostgreSQL the meta row
// schema_version). Append only: a released migration never changes. They
// are written for both engines; Portable() makes the few words that differ.
constexpr const char* kMigrations[] = {kSchema1, kSchema2, kSchema3, kSchema4,
                                         kSchema5, kSchema6};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// On PostgreSQL, every integer is 64-bit as in SQLite, and a row id the
// insert leaves out comes from an identity column.
std::string Portable(const Db& db, std::string sql) {
    if (db.IsPostgres()) {
        ReplaceAll(sql, "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER PRIMARY KEY");
        ReplaceAll(sql, "INTEGER PRIMARY KEY",
                   "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        ReplaceAll(sql, "INTEGER", "BIGINT");
    }
    return sql;
}

int UserVersion(Db& db) {
    if (!db.IsPostgres()) {
        Stmt stmt(db, "PRAGMA user_version");
        return stmt.Step() ? static_cast<int>(stmt.Int(0)) : 0;
    }
    if (!db.HasTable("meta")) {
        return 0;
    }
    Stmt stmt(db, "SELECT CAST(value AS BIGINT) FROM meta WHERE key = 'schema_version'");
    return stmt.Step() ? static_cast<int>(stmt.Int(0)) : 0;
}

void SetUserVersion(Db& db, int version) {
    if (!db.IsPostgres()) {
        db.Exec("PRAGMA user_version = " + std::to_string(version));
        return;
    }
    Stmt(db,
         "INSERT INTO meta(key, value) VALUES('schema_version', ?) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .Bind(1, std::to_string(version))
        .Run();
}

}  // namespace

int SchemaVersion() {
    return kSchemaVersion;
}

void CreateSchema(Db& db) {
    if (!db.IsPostgres()) {
        db.Exec("PRAGMA journal_mode=WAL");
    }
    if (UserVersion(db) == kSchemaVersion) {
        return;
    }
    // Under a lock, so that programs starting at once migrate once.
    Transaction tx(db, Transaction::Kind::Schema);
    const int version = UserVersion(db);
    if (version > kSchemaVersion) {
        throw DbError{SQLITE_ERROR,
                      "the database has schema version " + std::to_string(version) +
                          ", newer than this laundry-server knows (" +
                          std::to_string(kSchemaVersion) + ")",
                      {}};
    }
    for (int k = version; k < kSchemaVersion; ++k) {
        db.Exec(Portable(db, kMigrations[k]));
    }
    db.Exec(
        "INSERT INTO meta(key, value) VALUES('data_revision', '0') "
        "ON CONFLICT(key) DO NOTHING");
    SetUserVersion(db, kSchemaVersion);
    tx.Commit();
}

void ClearMasterData(Db& db) {
    db.Exec(
        "DELETE FROM pda_customers; DELETE FROM cp_products; DELETE FROM products; "
        "DELETE FROM cps; DELETE FROM departments; DELETE FROM route_days; DELETE FROM routes; "
        "DELETE FROM days; DELETE FROM customers; DELETE FROM pdas; DELETE FROM plants;");
}

std::int64_t DataRevision(Db& db) {
    Stmt stmt(db, "SELECT CAST(value AS BIGINT) FROM meta WHERE key = 'data_revision'");
    return stmt.Step() ? stmt.Int(0) : 0;
}

void BumpDataRevision(Db& db) {
    db.Exec(
        "UPDATE meta SET value = CAST(CAST(value AS BIGINT) + 1 AS TEXT) "
        "WHERE key = 'data_revision'");
}

}  // namespace laundry
