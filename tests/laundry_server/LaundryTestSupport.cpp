/*
 * Helpers for the server tests. TempDir gives each test a file or a fresh Postgres schema, and
 * DemoServer seeds that database, starts a Service on it and talks to it over HTTP with SOAP
 * envelopes built here. RawClient sends raw bytes from a chosen loopback source address. SyncGate
 * registers a SQLite VFS that forwards every file call, but can hold syncs while it is shut, so a
 * test can keep a write from finishing and count how many are waiting. Restart replaces the
 * service and must run before any request.
 */
#include "LaundryTestSupport.h"

#include <sys/wait.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>

namespace laundry::test {

// Two random numbers give the directory a name unlikely to clash with another run.
TempDir::TempDir() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("laundry-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

// File removal errors are ignored. Each schema made by Database is dropped on the test server, and
// a failed drop is reported as a test failure.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    for (const auto& schema : m_schemas) {
        try {
            Db(TestPostgres(), Db::Mode::ReadWrite).Exec("DROP SCHEMA " + schema + " CASCADE");
        } catch (const DbError& e) {
            ADD_FAILURE() << "cannot drop " << schema << ": " << e.message;
        }
    }
}

const char* TestPostgres() {
    const char* location = std::getenv("LAUNDRY_TEST_PG");
    // An empty variable counts as unset, so tests fall back to a SQLite file.
    return location && *location ? location : nullptr;
}

std::string TempDir::Database(const std::string& name) {
    const char* server = TestPostgres();
    if (!server) {
        return File(name);
    }
    // Unique among the test processes running at once.
    static int made = 0;
    // The process id plus a per-process counter keeps names apart between test processes running
    // at once and between calls within one process.
    const std::string schema = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    Db(server, Db::Mode::ReadWrite)
        .Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
    m_schemas.push_back(schema);
    const std::string base = server;
    // Its connections carry its name, for a test to find them.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
           schema + "&application_name=" + schema;
}

// Binding the source address before connecting makes the server see the connection as coming from
// `from`.
RawClient::RawClient(int port, const char* from) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval guard{30, 0};  // only so that a broken server cannot hang the test
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

RawClient::~RawClient() {
    ::close(m_fd);
}

void RawClient::Send(const std::string& bytes) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE. The
    // whole buffer must go in one call.
    ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// Reads until the server closes, an error occurs, or the 30-second receive timeout runs out.
// m_closed is true only for an orderly close or a reset, so a timeout leaves it false.
std::string RawClient::ReadAll() {
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // 0: the server closed; a reset counts as closed too.
            m_closed = n == 0 || errno == ECONNRESET;
            break;
        }
        all.append(buffer, static_cast<size_t>(n));
    }
    return all;
}

namespace {

// The gate's state, shared by every file the VFS opens.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    // Syncs that have blocked since the last Shut.
    int waiting = 0;
};
Gate& TheGate() {
    static Gate gate;
    return gate;
}

sqlite3_vfs* g_defaultVfs = nullptr;
// Built once, from the first file opened through the gated VFS, and then shared by every gated
// file.
sqlite3_io_methods g_gatedMethods;

struct GatedFile {
    // base must come first so that the sqlite3_file pointer SQLite passes in can be cast back to
    // GatedFile.
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, allocated right behind this one
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<GatedFile*>(file)->real;
}

// While the gate is shut, the sync counts itself and wakes anyone watching the count, then blocks
// until Open. After that, or at once if the gate is open, it forwards to the real file.
int GatedSync(sqlite3_file* file, int flags) {
    Gate& gate = TheGate();
    {
        std::unique_lock lock(gate.mutex);
        if (gate.shut) {
            ++gate.waiting;
            gate.changed.notify_all();
            gate.changed.wait(lock, [&] { return !gate.shut; });
        }
    }
    return Real(file)->pMethods->xSync(Real(file), flags);
}

int GatedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* gated = reinterpret_cast<GatedFile*>(file);
    // The VFS's szOsFile reserves room for the real file directly behind this struct, so gated + 1
    // is its start.
    gated->real = reinterpret_cast<sqlite3_file*>(gated + 1);
    const int rc = g_defaultVfs->xOpen(g_defaultVfs, name, gated->real, flags, outFlags);
    if (rc != SQLITE_OK || !gated->real->pMethods) {
        // A null pMethods after a failed open tells SQLite not to call xClose on this file.
        file->pMethods = nullptr;
        return rc;
    }
    // Every method passes through, only the sync waits.
    static std::once_flag once;
    // The copy keeps the real table's version and any member not replaced here, and each replaced
    // member forwards to the real file.
    std::call_once(once, [&] {
        g_gatedMethods = *gated->real->pMethods;
        g_gatedMethods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        g_gatedMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        };
        g_gatedMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        g_gatedMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        g_gatedMethods.xSync = &GatedSync;
        g_gatedMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        g_gatedMethods.xLock = [](sqlite3_file* f, int l) {
            return Real(f)->pMethods->xLock(Real(f), l);
        };
        g_gatedMethods.xUnlock = [](sqlite3_file* f, int l) {
            return Real(f)->pMethods->xUnlock(Real(f), l);
        };
        g_gatedMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        g_gatedMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        g_gatedMethods.xSectorSize = [](sqlite3_file* f) {
            return Real(f)->pMethods->xSectorSize(Real(f));
        };
        g_gatedMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        g_gatedMethods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                    void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
        };
        g_gatedMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        g_gatedMethods.xShmBarrier = [](sqlite3_file* f) {
            Real(f)->pMethods->xShmBarrier(Real(f));
        };
        g_gatedMethods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        };
        g_gatedMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, out);
        };
        g_gatedMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        };
    });
    // Set after the table is built, so SQLite only ever sees a complete table.
    file->pMethods = &g_gatedMethods;
    (void)vfs;
    return SQLITE_OK;
}

}  // namespace

SyncGate::SyncGate() {
    static std::once_flag once;
    // Registered once per process, under kVfs and not as the default (second argument 0), so only
    // connections that name this VFS are gated.
    std::call_once(once, [] {
        g_defaultVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs gated = *g_defaultVfs;
        gated.zName = kVfs;
        // Each file's allocation holds the GatedFile followed by the default VFS's own file.
        gated.szOsFile = static_cast<int>(sizeof(GatedFile)) + g_defaultVfs->szOsFile;
        gated.xOpen = &GatedOpen;
        sqlite3_vfs_register(&gated, 0);
    });
}

SyncGate::~SyncGate() {
    // Opens on destruction so no sync stays blocked after the test.
    Open();
}

void SyncGate::Shut() {
    std::lock_guard lock(TheGate().mutex);
    TheGate().shut = true;
    // The count restarts at each Shut, so Waiting reports only syncs held by this closing.
    TheGate().waiting = 0;
}

void SyncGate::Open() {
    std::lock_guard lock(TheGate().mutex);
    TheGate().shut = false;
    TheGate().changed.notify_all();
}

int SyncGate::Waiting() const {
    std::lock_guard lock(TheGate().mutex);
    return TheGate().waiting;
}

namespace {

// The operation element carries its own ns0 namespace, as the server's requests expect; content
// goes in unescaped.
std::string Envelope(const std::string& operation, const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<soap:Body><ns0:" +
           operation + " xmlns:ns0=\"urn:Orvik\">" + content + "</ns0:" + operation +
           "></soap:Body></soap:Envelope>";
}

// Text is inserted as given, without XML escaping.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

}  // namespace

std::string HandshakeRequest() {
    return Envelope("OrvikServerConnect", "");
}

std::string DownloadRequest(const std::string& plant, const std::string& pda) {
    return Envelope(
        "mervoTransferFixedInfo5",
        Element("String_1", plant) + Element("String_2", pda) + Element("String_3", "7.03"));
}

// Builds nested SOAP arrays of departments, their CPs and those CPs' products, each product's
// fields in a fixed order.
std::string UploadRequest(const UploadLines& upload) {
    std::string up = Element("countDate", upload.countDate) + Element("custID", upload.custId) +
                     Element("dayNr", std::to_string(upload.dayNr));
    up += "<depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\">";
    for (const auto& dept : upload.depts) {
        up += "<DeptU><cps xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:CPU[]\">";
        for (const auto& cp : dept.cps) {
            up += "<CPU>" + Element("cpID", std::to_string(cp.cpId)) +
                  "<prds xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:PrdU[]\">";
            for (const auto& p : cp.prds) {
                up += "<PrdU>" + Element("a", std::to_string(p.a)) + Element("h", p.h) +
                      Element("i", std::to_string(p.i)) + Element("o", p.o) + Element("q", p.q) +
                      Element("x", p.x) + "</PrdU>";
            }
            up += "</prds></CPU>";
        }
        up += "</cps>" + Element("deptID", std::to_string(dept.deptId)) +
              Element("occ", std::to_string(dept.occ)) + "</DeptU>";
    }
    up += "</depts>" + Element("routeID", upload.routeId);
    return Envelope("mervoTransferCounts5",
                    Element("String_1", upload.plant) + Element("String_2", upload.pda) +
                        Element("String_3", "7.03") + Element("String_4", upload.confirmation) +
                        "<Upload_5>" + up + "</Upload_5>");
}

CommandRun Command(const std::string& arguments, bool withErrors) {
    CommandRun run;
    // The server path is quoted so a path with spaces still runs. Stderr is either merged into the
    // captured output or discarded.
    const std::string command = std::string("'") + LAUNDRY_SERVER_PATH + "' " + arguments +
                                (withErrors ? " 2>&1" : " 2>/dev/null");
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        // The exit code when the process exited normally; otherwise -1, for example when it was
        // killed by a signal.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

UploadLines HospitalCount() {
    UploadLines upload;
    // One department, 3012 with occupancy 85, holding CP 40 with products 101 to 105 and CP 41
    // with product 201. Fields are filled by position, and missing ones keep their defaults.
    upload.depts = {{3012,
                     85,
                     {{40,
                       {{101, "N", "12"},
                        {102, "N", "60"},
                        {103, "N", "30"},
                        {104, "Y", "4", "Y"},
                        {105, "N", "0", "N", "N", 70}}},
                      {41, {{201, "N", "5"}}}}}};
    return upload;
}

int ResultOf(const std::string& answer) {
    pugi::xml_document doc;
    if (!doc.load_string(answer.c_str())) {
        // -1000 stands for an unparsable answer or a missing result element; "//result" takes the
        // first result anywhere in the document.
        return -1000;
    }
    const auto result = doc.select_node("//result");
    return result ? result.node().text().as_int(-1000) : -1000;
}

ServiceOptions DemoServer::DefaultOptions() const {
    ServiceOptions options;
    options.dbPath = dbPath;
    // Port 0, with the real port read back through service->Port().
    options.port = 0;
    // The service writes its log lines into the fixture's stream, so tests read them through
    // log.str().
    options.log = const_cast<std::ostringstream*>(&log);
    return options;
}

void DemoServer::SetUp() {
    dbPath = dir.Database("laundry.db");
    {
        Db db(dbPath, Db::Mode::Create);
        // The seeding connection closes before the service starts on the same database.
        SeedDemo(db);
    }
    Restart(DefaultOptions());
}

void DemoServer::TearDown() {
    service.reset();
}

void DemoServer::Restart(ServiceOptions options) {
    // The old service is released first, so it stops before the new one opens the same database. A
    // failed Start ends the calling function at the ASSERT.
    service.reset();
    service = std::make_unique<Service>(std::move(options));
    std::string error;
    ASSERT_TRUE(service->Start(&error)) << error;
}

HttpAnswer DemoServer::Post(const std::string& action, const std::string& body) {
    httplib::Client client("127.0.0.1", service->Port());
    httplib::Headers headers = {{"SOAPAction", "\"" + action + "\""}};
    // The SOAPAction value is quoted and names the operation; the body goes to the endpoint path
    // with "?WSDL".
    auto res = client.Post((service->EndpointPath() + "?WSDL").c_str(), headers, body,
                           "text/xml; charset=utf-8");
    // A connection failure gives a default HttpAnswer.
    return res ? HttpAnswer{res->status, res->body} : HttpAnswer{};
}

HttpAnswer DemoServer::Get(const std::string& path) {
    httplib::Client client("127.0.0.1", service->Port());
    auto res = client.Get(path.c_str(), OfficeCookie());
    return res ? HttpAnswer{res->status, res->body} : HttpAnswer{};
}

httplib::Headers DemoServer::OfficeCookie() {
    if (officeSession.empty()) {
        // One slow hash for the whole run.
        static const std::string hash = HashPassword(kOfficePassword);
        auto db = OpenDb();
        AddUser(*db, kOfficeUser, hash);
        officeSession = NewSessionId();
        // Far beyond any test's clock.
        StoreSession(*db, SessionKey(officeSession), kOfficeUser, 0, std::int64_t{1} << 40);
    }
    return {{"Cookie", std::string(kSessionCookie) + "=" + officeSession}};
}

std::unique_ptr<Db> DemoServer::OpenDb() const {
    return std::make_unique<Db>(dbPath, Db::Mode::ReadWrite);
}

std::int64_t DemoServer::Count(const std::string& sql) const {
    auto db = OpenDb();
    Stmt stmt(*db, sql);
    // -1 when the query returns no row.
    return stmt.Step() ? stmt.Int(0) : -1;
}

}  // namespace laundry::test
