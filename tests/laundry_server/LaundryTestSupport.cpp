#include "LaundryTestSupport.h"

#include <pugixml.hpp>

#include <random>

namespace laundry::test {

TempDir::TempDir() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("laundry-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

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

std::string UploadRequest(const UploadSpec& spec) {
    std::string up = Element("countDate", spec.countDate) + Element("custID", spec.custId) +
                     Element("dayNr", std::to_string(spec.dayNr));
    up += "<depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\">";
    for (const auto& dept : spec.depts) {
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
    up += "</depts>" + Element("routeID", spec.routeId);
    return Envelope("mervoTransferCounts5",
                    Element("String_1", spec.plant) + Element("String_2", spec.pda) +
                        Element("String_3", "7.03") + Element("String_4", spec.confirmation) +
                        "<Upload_5>" + up + "</Upload_5>");
}

UploadSpec HospitalCount() {
    UploadSpec spec;
    spec.depts = {{3012,
                   85,
                   {{40,
                     {{101, "N", "12"},
                      {102, "N", "60"},
                      {103, "N", "30"},
                      {104, "Y", "4", "Y"},
                      {105, "N", "0", "N", "N", 70}}},
                    {41, {{201, "N", "5"}}}}}};
    return spec;
}

int ResultOf(const std::string& answer) {
    pugi::xml_document doc;
    if (!doc.load_string(answer.c_str())) {
        return -1000;
    }
    const auto result = doc.select_node("//result");
    return result ? result.node().text().as_int(-1000) : -1000;
}

ServiceOptions DemoServer::DefaultOptions() const {
    ServiceOptions options;
    options.dbPath = dbPath;
    options.port = 0;
    options.log = const_cast<std::ostringstream*>(&log);
    return options;
}

void DemoServer::SetUp() {
    dbPath = dir.File("laundry.db");
    {
        Db db(dbPath, Db::Mode::Create);
        SeedDemo(db);
    }
    Restart(DefaultOptions());
}

void DemoServer::TearDown() {
    service.reset();
}

void DemoServer::Restart(ServiceOptions options) {
    service.reset();
    service = std::make_unique<Service>(std::move(options));
    std::string error;
    ASSERT_TRUE(service->Start(&error)) << error;
}

HttpAnswer DemoServer::Post(const std::string& action, const std::string& body) {
    httplib::Client client("127.0.0.1", service->Port());
    httplib::Headers headers = {{"SOAPAction", "\"" + action + "\""}};
    auto res = client.Post((service->EndpointPath() + "?WSDL").c_str(), headers, body,
                           "text/xml; charset=utf-8");
    return res ? HttpAnswer{res->status, res->body} : HttpAnswer{};
}

HttpAnswer DemoServer::Get(const std::string& path) {
    httplib::Client client("127.0.0.1", service->Port());
    auto res = client.Get(path.c_str());
    return res ? HttpAnswer{res->status, res->body} : HttpAnswer{};
}

std::unique_ptr<Db> DemoServer::OpenDb() const {
    return std::make_unique<Db>(dbPath, Db::Mode::ReadWrite);
}

std::int64_t DemoServer::Count(const std::string& sql) const {
    auto db = OpenDb();
    Stmt stmt(*db, sql);
    return stmt.Step() ? stmt.Int(0) : -1;
}

}  // namespace laundry::test
