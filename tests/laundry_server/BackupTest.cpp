// laundry-server backup: a consistent, checked copy taken while uploads are
// being written, which a server can run on again.
#include "Backup.h"
#include "LaundryTestSupport.h"

#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace laundry::test {
namespace {

// Each backup test runs against a demo server on its own SQLite file. Under a PostgreSQL test run
// the whole fixture is skipped, because BackupDatabase copies database files.
class BackupTest : public DemoServer {
protected:
    void SetUp() override {
        if (TestPostgres()) {
            GTEST_SKIP() << "the backup command copies SQLite files";
        }
        DemoServer::SetUp();
    }
};

TEST(BackupCommand, APostgresqlDatabaseIsLeftToPgDump) {
    std::string error;
    EXPECT_FALSE(BackupDatabase("postgresql://laundry@db.example/laundry", "out.db", &error));
    EXPECT_NE(error.find("pg_dump"), std::string::npos) << error;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so it can
// always be printed in a failure message.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BackupTest, TakenUnderLoadItOpensPassesTheCheckAndServes) {
    // Two handhelds upload without pause until the backup is done.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable stored;
    int done = 0;
    std::vector<std::thread> handhelds;
    for (int h = 0; h < 2; ++h) {
        // Each thread posts the hospital count until stop is set. Results 0 and 6 both count as a
        // stored upload; 6 is also what the restored server answers below for the same count.
        handhelds.emplace_back([&] {
            while (!stop.load()) {
                const int result =
                    ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body);
                std::lock_guard lock(mutex);
                if (result == 0 || result == 6)
                    ++done;
                stored.notify_all();
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        // Waits until at least four uploads are stored, so the backup is sure to hold some, as the
        // check that it holds at least 4 requires.
        stored.wait(lock, [&] { return done >= 4; });
    }

    // The command as a laundry runs it, from another process.
    const std::string out = dir.File("backup.db");
    const std::string said = dir.File("backup.out");
    // Runs the real binary through the shell, with paths in single quotes and both output streams
    // sent to backup.out. The copy is therefore taken by another process while both threads keep
    // writing.
    const int status = std::system(("'" + std::string(LAUNDRY_SERVER_PATH) + "' backup --db '" +
                                    dbPath + "' '" + out + "' >'" + said + "' 2>&1")
                                       .c_str());
    // The writers stop only after the command has returned, so the load lasts through the whole
    // copy. The threads are joined before any ASSERT, because they use locals of this test.
    stop = true;
    for (auto& t : handhelds) t.join();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(said);
    EXPECT_NE(ReadFile(said).find("backed up to"), std::string::npos) << ReadFile(said);
    // No .part file means the finished copy was moved into place. No -wal file means the backup is
    // a single file.
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    EXPECT_FALSE(std::filesystem::exists(out + "-wal"));

    std::int64_t inBackup = 0;
    {
        Db backup(out, Db::Mode::ReadOnly);
        Stmt check(backup, "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.Text(0), "ok");
        Stmt uploads(backup, "SELECT COUNT(*) FROM uploads");
        ASSERT_TRUE(uploads.Step());
        inBackup = uploads.Int(0);
        // One moment of the database: every upload with all of its lines.
        Stmt partial(backup,
                     "SELECT COUNT(*) FROM uploads u WHERE (SELECT COUNT(*) FROM upload_lines l "
                     "WHERE l.upload_id = u.id) != 6");
        ASSERT_TRUE(partial.Step());
        EXPECT_EQ(partial.Int(0), 0);
    }
    EXPECT_GE(inBackup, 4);
    // The backup is one moment of the live database, so it holds at most what the server holds
    // now.
    EXPECT_LE(inBackup, Count("SELECT COUNT(*) FROM uploads"));

    // Restored, it is the laundry's database again.
    ServiceOptions options = DefaultOptions();
    options.dbPath = out;
    // The server restarts on the backup file. dbPath is pointed there too, so Count reads the
    // restored database.
    Restart(options);
    dbPath = out;
    // The same hospital count answers 6 and still adds one upload row, giving inBackup + 1.
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM uploads"), inBackup + 1);
}

TEST_F(BackupTest, AFailedBackupLeavesTheEarlierOneAndNoPart) {
    const std::string out = dir.File("backup.db");
    {
        std::ofstream earlier(out, std::ios::binary);
        earlier << "last night's backup";
    }
    std::string error;
    // Neither failure may touch the earlier file or leave a .part behind. A missing source is
    // named in the error, and writing the backup over the database itself is refused.
    EXPECT_FALSE(BackupDatabase(dir.File("missing.db"), out, &error));
    EXPECT_NE(error.find("missing.db"), std::string::npos) << error;
    EXPECT_FALSE(BackupDatabase(dbPath, dbPath, &error));
    EXPECT_EQ(error, "the backup cannot replace the database itself");
    EXPECT_EQ(ReadFile(out), "last night's backup");
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));

    // A real backup then replaces the earlier file. The demo seed holds one plant.
    ASSERT_TRUE(BackupDatabase(dbPath, out, &error)) << error;
    Db backup(out, Db::Mode::ReadOnly);
    Stmt plants(backup, "SELECT COUNT(*) FROM plants");
    ASSERT_TRUE(plants.Step());
    EXPECT_EQ(plants.Int(0), 1);
}

}  // namespace
}  // namespace laundry::test
