// The storage layer: what both engines must do alike for the code above it.
#include "LaundryTestSupport.h"
#include "Schema.h"

#include <climits>
#include <thread>

namespace laundry::test {
namespace {

TEST(DbTest, ValuesGoInAndComeBackAlikeOnEitherEngine) {
    TempDir dir;
    Db db(dir.Database("values.db"), Db::Mode::Create);
    db.Exec("CREATE TABLE t(id BIGINT PRIMARY KEY, n BIGINT, s TEXT NOT NULL)");
    Stmt insert(db, "INSERT INTO t(id, n, s) VALUES(?, ?, ?)");
    insert.Bind(1, 1).Bind(2, std::int64_t{LLONG_MAX}).Bind(3, "it's ? and ?1").Run();
    insert.Bind(1, 2).BindNull(2).Bind(3, "plain").Run();

    // ?N and ? mixed as SQLite numbers them; a ? inside quotes is text.
    Stmt read(db, "SELECT n, s, '?' FROM t WHERE id = ?1 OR s = ? ORDER BY id");
    read.Bind(1, 1).Bind(2, "plain");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.OptInt(0), LLONG_MAX);
    EXPECT_EQ(read.Text(1), "it's ? and ?1");
    EXPECT_EQ(read.Text(2), "?");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.OptInt(0), std::nullopt);
    EXPECT_FALSE(read.Step());

    // A code a client made up of any bytes finds nothing, and is no error.
    Stmt find(db, "SELECT count(*) FROM t WHERE s = ?");
    ASSERT_TRUE(find.Bind(1, std::string_view("pla\0in\xff", 7)).Step());
    EXPECT_EQ(find.Int(0), 0);
}

TEST(DbTest, AWriteThatFailedIsNeverCommitted) {
    TempDir dir;
    Db db(dir.Database("failed.db"), Db::Mode::Create);
    db.Exec("CREATE TABLE t(id BIGINT PRIMARY KEY)");
    {
        Transaction tx(db);
        Stmt(db, "INSERT INTO t(id) VALUES(1)").Run();
        EXPECT_THROW(Stmt(db, "INSERT INTO t(id) VALUES(1)").Run(), DbError);
        if (db.IsPostgres()) {
            // The transaction is spoiled there: its COMMIT must not pass.
            EXPECT_THROW(tx.Commit(), DbError);
        }
    }
    EXPECT_FALSE(db.InTransaction());
    Stmt count(db, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 0);
}

// Several servers starting at once on a new database: each brings the schema
// up to date, and the migrations run once.
TEST(DbTest, ProgramsStartingAtOnceMigrateOnce) {
    TempDir dir;
    const std::string location = dir.Database("new.db");
    { Db create(location, Db::Mode::Create); }
    std::vector<std::string> errors(4);
    std::vector<std::thread> starting;
    for (auto& error : errors) {
        starting.emplace_back([&] {
            try {
                Db db(location, Db::Mode::ReadWrite);
                CreateSchema(db);
            } catch (const DbError& e) {
                error = e.message;
            }
        });
    }
    for (auto& t : starting) {
        t.join();
    }
    EXPECT_EQ(errors, std::vector<std::string>(4));
    Db db(location, Db::Mode::ReadWrite);
    EXPECT_EQ(DataRevision(db), 0);
    Stmt tables(db, "SELECT count(*) FROM meta WHERE key = 'data_revision'");
    ASSERT_TRUE(tables.Step());
    EXPECT_EQ(tables.Int(0), 1);
    CreateSchema(db);  // nothing left to do, no error
}

}  // namespace
}  // namespace laundry::test
