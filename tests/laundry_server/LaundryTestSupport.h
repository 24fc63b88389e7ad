#pragma once

#include "Db.h"
#include "Logins.h"
#include "Seed.h"
#include "Service.h"
#include "SoapRequest.h"
#include "Storage.h"
#include "UploadStore.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace laundry::test {

// The PostgreSQL server the tests run on as well as on SQLite: a location
// from LAUNDRY_TEST_PG, or null when the tests run on SQLite only.
const char* TestPostgres();

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // A new, empty database for the test: the file name in this folder, or on
    // the test PostgreSQL server a schema of its own, dropped afterwards.
    std::string Database(const std::string& name);

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_schemas;
};

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// A bare TCP client, to send what no HTTP library would. from picks the
// loopback address it connects from.
class RawClient {
public:
    explicit RawClient(int port, const char* from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Connected() const { return m_connected; }
    void Send(const std::string& bytes);
    // Everything until the server closes the connection (then Closed() is
    // true) or, for a server that never does, until a 30 s guard ends it.
    std::string ReadAll();
    bool Closed() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

// A SQLite VFS ("gated") whose syncs wait while the gate is shut, for tests
// that need writes to pile up behind a slow disk without a clock.
class SyncGate {
public:
    SyncGate();   // registers the VFS once, with the gate open
    ~SyncGate();  // opens the gate
    void Shut();
    void Open();
    // Syncs that have begun waiting since the gate was last shut.
    int Waiting() const;
    static constexpr const char* kVfs = "gated";
};

struct CommandRun {
    int status = -1;
    std::string out;
};
// Runs the laundry-server program with the arguments (shell words) and
// returns its exit status and standard output, with standard error too
// unless withErrors is false.
CommandRun Command(const std::string& arguments, bool withErrors = true);

// The device's request texts, built the way the handheld builds them.
std::string HandshakeRequest();
std::string DownloadRequest(const std::string& plant, const std::string& pda);

struct PrdLine {
    std::int64_t i;
    std::string o, q, x = "N", h = "N";
    std::int64_t a = -1;
};
struct CpLines {
    std::int64_t cpId;
    std::vector<PrdLine> prds;
};
struct DeptLines {
    std::int64_t deptId;
    int occ;
    std::vector<CpLines> cps;
};
struct UploadLines {
    std::string plant = "NSL", pda = "HH01", confirmation = "Y";
    std::string countDate = "20260304";
    std::string custId = "501", routeId = "801";
    int dayNr = 3;
    std::vector<DeptLines> depts;
};
std::string UploadRequest(const UploadLines& upload);
// A count of St. Mary's linen cupboard and theatre store, both kinds of item.
UploadLines HospitalCount();

// The upload answer's result, or -1000 when there is none.
int ResultOf(const std::string& answer);

// A demo laundry in a temporary database, served on 127.0.0.1 on a free port.
class DemoServer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts with changed options (the database stays).
    void Restart(ServiceOptions options);
    ServiceOptions DefaultOptions() const;

    HttpAnswer Post(const std::string& action, const std::string& body);
    // An office page or API, logged in as the user "office".
    HttpAnswer Get(const std::string& path);
    // The office user (made on first use, password kOfficePassword) and a
    // session of theirs as a Cookie header; the login itself has tests of
    // its own.
    httplib::Headers OfficeCookie();
    static constexpr const char* kOfficeUser = "office";
    static constexpr const char* kOfficePassword = "linen cupboard 7";
    std::unique_ptr<Db> OpenDb() const;
    std::int64_t Count(const std::string& sql) const;

    TempDir dir;
    std::string dbPath;
    std::unique_ptr<Service> service;
    std::ostringstream log;
    std::string officeSession;
};

}  // namespace laundry::test
