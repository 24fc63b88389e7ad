// The whole round trip against the reference laundry server: seed, import
// with mervoctl, count through the data store as the screens do, export with
// mervoctl, and find every count and order in the laundry's database. And a
// laundry loaded only from its master-data files: the device gets exactly
// what the files say.
#include "Db.h"
#include "Logins.h"
#include "MasterData.h"
#include "Schema.h"
#include "Seed.h"
#include "Service.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/TextUtil.h"
#include "support/TestDevice.h"
#include "TlsFront.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Drives the device end to end against an in-process laundry service. SetUp builds a laundry
// database, starts the service on a free port and writes the device properties that reach it.
// CountAndExport imports with mervoctl, stores counts through CCustomerData, exports, and reads
// the uploads tables back to check each count and order quantity. The TLS tests put a TlsFront
// nginx before the service and first check that a wrong host, a wrong authority and the plain port
// are refused. LaundryFromFilesTest swaps the loader for the demo master-data files and compares a
// listing built from the files with one read from the device.
struct Counted {
    double cpId;
    int index;
    const char* q;
};

class LaundryRoundTripTest : public DeviceTest {
protected:
    // The laundry the device imports from; the demo seed unless overridden.
    virtual laundry::SeedResult LoadLaundry(laundry::Db& db) { return laundry::SeedDemo(db); }

    // LoadLaundry is virtual and is called here rather than in a constructor, so a subclass's
    // override runs; ASSERT_FALSE(HasFailure()) stops before the server starts if the loader's
    // EXPECT checks failed.
    void SetUp() override {
        dbPath =
            QDir::cleanPath(QDir(device.root()).absoluteFilePath(QStringLiteral("laundry.db")));
        laundry::Db db(dbPath.toStdString(), laundry::Db::Mode::Create);
        codes = LoadLaundry(db);
        ASSERT_FALSE(HasFailure());
        laundry::ServiceOptions options;
        options.dbPath = dbPath.toStdString();
        // Port 0 lets the service choose a free port, which Port() reports afterwards for the
        // properties file.
        options.port = 0;
        server = std::make_unique<laundry::Service>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;

        // The device points at the laundry as the run command sets it up.
        WriteProps("127.0.0.1", server->Port());
    }

    // The device's settings: the laundry at host:port, tls the lines of a
    // secure connection.
    void WriteProps(const std::string& host, int port, const std::string& tls = {}) {
        const QString props = QStringLiteral("Program Files/Mervo/Mervo.properties");
        QDir(device.root()).mkpath(QStringLiteral("Program Files/Mervo"));
        QFile file(QDir(device.root()).filePath(props));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each setting is one line; tls is appended last exactly as given, so callers end it with
        // a newline. PlantCode and PDA come from codes, so the laundry must be loaded before the
        // first call.
        file.write(("PlantCode=" + codes.plantCode + "\nPDA=" + codes.pdaCode + "\nHostIP=" +
                    host + "\nPortNumber=" + std::to_string(port) +
                    "\nWarPath=webservice2\nDebugModeActive=Y\n" + tls)
                       .c_str());
    }

    // Imports with mervoctl, counts as the screens do, exports and finds
    // every count and order in the laundry's database.
    void CountAndExport();

    // Runs mervoctl on this device root and keeps stdout and stderr merged in output, so callers
    // can print it on failure and search it for error messages. Returns the exit code, or -1 if
    // the process crashed or was killed.
    int Mervoctl(const QStringList& arguments) {
        QProcess ctl;
        ctl.setProcessChannelMode(QProcess::MergedChannels);
        ctl.start(QStringLiteral(MERVOCTL_PATH),
                  QStringList{QStringLiteral("--device-root"), device.root()} + arguments);
        EXPECT_TRUE(ctl.waitForFinished(120000));
        output = QString::fromUtf8(ctl.readAll());
        return ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    }

    QString dbPath;
    laundry::SeedResult codes;
    std::unique_ptr<laundry::Service> server;
    QString output;
};

void LaundryRoundTripTest::CountAndExport() {
    ASSERT_EQ(Mervoctl({QStringLiteral("import"), QStringLiteral("--yes")}), 0)
        << output.toStdString();

    // St. Mary's Hospital, Wednesday, route R7: counted as the product screen
    // stores a confirmed entry.
    const std::map<double, std::vector<const char*>> entries = {
        {40, {"12", "60", "31", "4", "0"}},  // the blanket (4) is an order item
        {41, {"5", "30", "2"}},              // the drape (2) is an order item
        {42, {"7", "", ""}},                 // one product counted of three
    };
    // Product id to its norm, filled while counting, so the export check can work out the order
    // quantity expected for a counted product.
    std::map<double, double> normOf;
    {
        CCustomerData data;
        ASSERT_TRUE(data.Select(QStringLiteral("R7"), 1045, 3, 5013, QStringLiteral("Wednesday"),
                                QStringLiteral("Route 7 North"), 801,
                                QStringLiteral("St. Mary's Hospital"), 501, nullptr));
        // The count date travels with the upload and is compared with the uploads row below.
        data.CountDate = QStringLiteral("20260304");
        ASSERT_EQ(data.GetDeptCount(), 2);
        for (const auto& dept : data.Depts()) {
            // Department 3012 gets 82 and the other 64; the upload_departments check expects 64 in
            // the first row by department_id.
            dept->Occ = dept->DeptID == 3012 ? 82 : 64;
            for (const auto& cp : dept->CPs()) {
                ASSERT_EQ(data.LoadProducts(dept->DeptID, cp->CPID), 0);
                const auto& values = entries.at(cp->CPID);
                // The product count must equal the number of entries so each value lines up with
                // its product by position.
                ASSERT_EQ(cp->GetProductCount(), static_cast<int>(values.size()));
                for (int k = 0; k < cp->GetProductCount(); ++k) {
                    const CProduct* p = cp->GetProduct(k);
                    normOf[p->i] = p->n;
                    // An empty entry leaves the product uncounted, and the export check then
                    // expects it to be absent from the upload.
                    if (*values[k] == '\0') {
                        continue;
                    }
                    const double entered = ParseNumber(QString::fromLatin1(values[k]));
                    // The allocated quantity is the default quantity less the entry, floored at
                    // zero: with dq 10, an entry of 12 gives 0 and an entry of 4 gives 6.
                    const double allocated = p->dq - entered;
                    cp->StoreEntry(k, QString::fromLatin1(values[k]), allocated < 0 ? 0 : allocated,
                                   p->o == QStringLiteral("Y"));
                }
                // Each CP is flagged changed after its entries are stored, and the data set after
                // all CPs, before the save; the closing brace ends this CCustomerData before
                // mervoctl runs the export.
                cp->SetChanged(true);
            }
        }
        data.SetModified(true);
        data.SaveCustomerData();
    }

    ASSERT_EQ(
        Mervoctl({QStringLiteral("export"), QStringLiteral("--customer"), QStringLiteral("1045"),
                  QStringLiteral("--day"), QStringLiteral("3"), QStringLiteral("--route"),
                  QStringLiteral("R7"), QStringLiteral("--confirm"), QStringLiteral("Y")}),
        0)
        << output.toStdString();
    // After a successful upload, no export file named by day, customer and route is left in
    // Linen_XML on the device.
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7.xml")));

    laundry::Db db(dbPath.toStdString(), laundry::Db::Mode::ReadWrite);
    laundry::Stmt head(db,
                       "SELECT id, customer_id, day_nr, route_id, count_date, confirmation "
                       "FROM uploads");
    ASSERT_TRUE(head.Step());
    // The id of the single upload row scopes the line query below; the second Step returning false
    // proves exactly one upload. Customer 501, day 3 and route 801 are the CustID, day number and
    // RouteID passed to Select.
    const auto uploadId = head.Int(0);
    EXPECT_EQ(head.Int(1), 501);
    EXPECT_EQ(head.Int(2), 3);
    EXPECT_EQ(head.Int(3), 801);
    EXPECT_EQ(head.Text(4), "20260304");
    EXPECT_EQ(head.Text(5), "Y");
    EXPECT_FALSE(head.Step());

    laundry::Stmt occ(db, "SELECT department_id, occ FROM upload_departments ORDER BY 1");
    ASSERT_TRUE(occ.Step());
    EXPECT_EQ(occ.Int(1), 64);
    ASSERT_TRUE(occ.Step());
    EXPECT_EQ(occ.Int(1), 82);

    // Every entry arrived with its count and its order quantity.
    laundry::Stmt lines(db,
                        "SELECT cp_id, product_id, order_item, entered, count, order_qty "
                        "FROM upload_lines WHERE upload_id = ?");
    lines.Bind(1, uploadId);
    int found = 0;
    std::map<std::pair<std::int64_t, std::string>, int> seen;
    while (lines.Step()) {
        const std::string entered = lines.Text(3);
        const auto product = lines.Int(1);
        EXPECT_FALSE(entered.empty()) << product;  // uncounted products stay at home
        ++found;
        ++seen[{lines.Int(0), entered}];
        // An order item carries its entry as order quantity and no count; any other product
        // carries it as count and orders the rest of its norm, so a norm of 20 and an entry of 12
        // give an order quantity of 8.
        const long value = std::stol(entered);
        if (lines.Text(2) == "Y") {
            EXPECT_FALSE(lines.OptInt(4)) << product;
            EXPECT_EQ(lines.OptInt(5), value) << product;
        } else {
            EXPECT_EQ(lines.OptInt(4), value) << product;
            EXPECT_EQ(lines.OptInt(5), static_cast<long>(normOf.at(product)) - value) << product;
        }
    }
    // Nine is the number of non-empty entries: five, three and one.
    EXPECT_EQ(found, 9);
    // Every entered value must arrive at least once under its own CP, keyed by CP id and the
    // entered text.
    for (const auto& [cp, values] : entries) {
        for (const char* v : values) {
            if (*v) {
                const std::pair<std::int64_t, std::string> key(static_cast<std::int64_t>(cp), v);
                EXPECT_GE(seen[key], 1) << cp << " " << v;
            }
        }
    }
}

TEST_F(LaundryRoundTripTest, CountsReachTheLaundrysDatabase) {
    CountAndExport();
}

// The same round trip through nginx over TLS, with a certificate of a test
// authority; a wrong host name and an unknown authority are refused with
// their own message, and nothing falls back to plain HTTP.
TEST_F(LaundryRoundTripTest, TheExchangeRunsThroughNginxOverTls) {
    // ToolsFound must run before Start, since it fills in the nginx and openssl paths Start uses;
    // when either is missing the test is skipped rather than failed.
    TlsFront front;
    std::string why;
    if (!front.ToolsFound(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(front.Start(server->Port(), &why)) << why;
    // These lines switch the device to HTTPS and make the test authority's certificate the trusted
    // one.
    const std::string caLine = "UseHttps=Y\nCaFile=" + front.CaFile() + "\n";

    // The certificate is issued for "localhost" only.
    WriteProps("127.0.0.1", front.Port(), caLine);
    EXPECT_NE(Mervoctl({QStringLiteral("ping")}), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("12038: The server's certificate is not issued "
                                               "for this host name")))
        << output.toStdString();

    // With the other authority as the trusted one, the server's chain cannot be verified.
    WriteProps("localhost", front.Port(),
               "UseHttps=Y\nCaFile=" + front.OtherCaFile() + "\n");
    EXPECT_NE(Mervoctl({QStringLiteral("ping")}), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("12045: The server's certificate is not signed by "
                                               "a known certificate authority")))
        << output.toStdString();

    // HTTPS to the server's own plain port is no secure connection either.
    WriteProps("localhost", server->Port(), caLine);
    EXPECT_NE(Mervoctl({QStringLiteral("ping")}), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("12157: No secure connection")))
        << output.toStdString();

    // Only nginx's port with the right host and authority succeeds; Served then proves the POSTs
    // went through nginx rather than straight to the server.
    WriteProps("localhost", front.Port(), caLine);
    CountAndExport();
    EXPECT_TRUE(front.Served()) << front.Log();
}

// The office through the same nginx: a script with HTTP Basic, a browser
// with the login form, whose cookie is then Secure; the buttons' Origin
// check sees the port the browser used.
TEST_F(LaundryRoundTripTest, TheOfficeLogsInThroughNginxOverTls) {
    TlsFront front;
    std::string why;
    if (!front.ToolsFound(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(front.Start(server->Port(), &why)) << why;
    {
        // The user is added in its own scope, so this database handle is gone before any request
        // reaches the server.
        laundry::Db db(dbPath.toStdString(), laundry::Db::Mode::ReadWrite);
        laundry::AddUser(db, "anna", laundry::HashPassword("clean sheets"));
    }
    const std::string site = "https://localhost:" + std::to_string(front.Port());
    struct Reply {
        long status = 0;
        std::string head, body;
    };
    // send makes one request through nginx, trusting the test authority, with optional Basic
    // credentials, extra headers and a POST body, and returns the status, raw headers and body. A
    // null post sends a GET; an empty one sends a POST with no body.
    const auto send = [&](const std::string& path, const std::string& userPassword,
                          const std::vector<std::string>& headers, const char* post) {
        Reply reply;
        CURL* curl = curl_easy_init();
        curl_slist* list = nullptr;
        for (const auto& header : headers)
            list = curl_slist_append(list, header.c_str());
        // The unary plus turns the captureless lambda into a plain function pointer, the type
        // curl's variadic setopt needs for a callback; the same callback fills head and body, each
        // through its own data pointer.
        const auto append = +[](char* data, size_t size, size_t count, void* to) {
            static_cast<std::string*>(to)->append(data, size * count);
            return size * count;
        };
        curl_easy_setopt(curl, CURLOPT_URL, (site + path).c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, front.CaFile().c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.head);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
        if (!userPassword.empty())
            curl_easy_setopt(curl, CURLOPT_USERPWD, userPassword.c_str());
        if (post)
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post);
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << path;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        return reply;
    };

    // No credentials and a wrong password are both refused with 401; the right pair gets 200.
    EXPECT_EQ(send("/api/uploads", "", {}, nullptr).status, 401);
    EXPECT_EQ(send("/api/uploads", "anna:dirty sheets", {}, nullptr).status, 401);
    const Reply script = send("/api/uploads", "anna:clean sheets", {}, nullptr);
    EXPECT_EQ(script.status, 200) << script.body;

    const std::string origin = "Origin: " + site;
    const Reply login =
        send("/login", "", {origin}, "name=anna&password=clean+sheets&next=%2Fpicklist");
    EXPECT_EQ(login.status, 303) << login.body;
    EXPECT_NE(login.head.find("Location: /picklist"), std::string::npos) << login.head;
    const auto at = login.head.find("mervo_session=");
    ASSERT_NE(at, std::string::npos) << login.head;
    // Max-Age 43200 is twelve hours; Secure is expected because the browser came in over HTTPS.
    EXPECT_NE(login.head.find("HttpOnly; SameSite=Strict; Max-Age=43200; Secure"),
              std::string::npos)
        << login.head;
    // The header takes "mervo_session=" (14 characters) plus a 64-character value from the
    // Set-Cookie line, so this relies on the value having that length.
    const std::string cookie = "Cookie: " + login.head.substr(at, 14 + 64);
    EXPECT_EQ(send("/picklist", "", {cookie}, nullptr).status, 200);
    // Past the Origin check (the page's own), to an upload that is not there.
    EXPECT_EQ(send("/api/uploads/99/confirm", "", {cookie, origin}, "").status, 404);
    // An Origin without the port nginx listens on does not match the site, so the button is
    // refused with 403 before any upload is looked up.
    EXPECT_EQ(send("/api/uploads/99/confirm", "", {cookie, "Origin: https://localhost"}, "").status,
              403);
}

// The demo laundry's files, with the handheld given two of the three
// customers, loaded into an empty database.
class LaundryFromFilesTest : public LaundryRoundTripTest {
protected:
    // Copies the demo master-data folder into the device root, edits pdas.csv, then creates the
    // schema and imports the files into the empty database, keeping them in files for FromFiles.
    // Returns the plant and handheld codes the properties file needs.
    laundry::SeedResult LoadLaundry(laundry::Db& db) override {
        namespace fs = std::filesystem;
        folder = fs::path(device.root().toStdString()) / "masterdata";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(LAUNDRY_DEMO_DIR)) {
            fs::copy_file(entry.path(), folder / entry.path().filename());
        }
        std::string pdas;
        {
            // Binary mode keeps the CRLF line ends, which the search string below includes.
            std::ifstream in(folder / "pdas.csv", std::ios::binary);
            pdas.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string all = "HH01,Mervo,Linen room handheld,\r\n";
        EXPECT_NE(pdas.find(all), std::string::npos);
        // The handheld's last field, empty in the demo, gets two customer numbers separated by a
        // space.
        pdas.replace(pdas.find(all), all.size(), "HH01,Mervo,Linen room handheld,1045 3300\r\n");
        std::ofstream(folder / "pdas.csv", std::ios::binary | std::ios::trunc) << pdas;

        laundry::CreateSchema(db);
        std::vector<laundry::MasterProblem> problems;
        files = laundry::ReadMasterDataDir(folder.string(), &problems);
        EXPECT_TRUE(problems.empty()) << problems.front().Text();
        laundry::ImportMasterData(db, files, false);
        return {"NSL", "HH01"};
    }

    // What the files say the handheld gets, in the order it visits it.
    std::vector<std::string> FromFiles() const {
        using laundry::MasterKind;
        std::vector<std::string> out;
        // Plant fields are taken by position; only the first character of the eighth field is
        // kept, compared on the device with GetFileVersion.
        const auto& plant = files[MasterKind::Plant].at(0).fields;
        out.push_back("plant " + plant[1] + "|" + plant[2] + "|" + plant[3] + "|" + plant[4] + "|" +
                      plant[5] + "|" + plant[6] + "|" + plant[7].substr(0, 1));
        std::map<std::string, std::string> products;
        for (const auto& p : files[MasterKind::Products]) {
            products[p.fields[0]] =
                p.fields[1] + "|" + p.fields[2] + "|" + p.fields[3] + "|" + p.fields[4];
        }
        // Padding with spaces makes the search below match whole numbers: in " 1045 3300 ", " 104
        // " is not found.
        const std::string assigned = " " + files[MasterKind::Pdas].at(0).fields[3] + " ";
        for (const auto& c : files[MasterKind::Customers]) {
            const auto& nr = c.fields[0];
            if (assigned.find(" " + nr + " ") == std::string::npos) {
                continue;
            }
            out.push_back("customer " + nr + "|" + c.fields[1]);
            // Days run 1 to 7, with kShort giving day-1 its short name. A route belongs to a day
            // when its fifth field lists that name as a whole word, and routes with Y in the sixth
            // field are skipped. The day line is written only before its first route, so a day
            // without routes does not appear.
            for (int day = 1; day <= 7; ++day) {
                static const char* const kShort[] = {"Mon", "Tue", "Wed", "Thu",
                                                     "Fri", "Sat", "Sun"};
                bool first = true;
                for (const auto& r : files[MasterKind::Routes]) {
                    if (r.fields[0] != nr || r.fields[5] == "Y" ||
                        (" " + r.fields[4] + " ").find(std::string(" ") + kShort[day - 1] + " ") ==
                            std::string::npos) {
                        continue;
                    }
                    if (first) {
                        out.push_back("day " + std::to_string(day) + "|" + laundry::DayName(day));
                        first = false;
                    }
                    // The customer's seventh and eighth fields are compared on the device with the
                    // OccYN and NegStockYN of the selected route.
                    out.push_back("route " + r.fields[1] + "|" + r.fields[2] + "|" + r.fields[3] +
                                  "|" + c.fields[6] + "|" + c.fields[7]);
                    for (const auto& d : files[MasterKind::Departments]) {
                        if (d.fields[0] != nr || d.fields[1] != r.fields[1]) {
                            continue;
                        }
                        out.push_back("dept " + d.fields[2] + "|" + d.fields[3] + "|" +
                                      d.fields[4]);
                        for (const auto& cp : files[MasterKind::ConsumptionPoints]) {
                            if (cp.fields[0] != nr || cp.fields[1] != r.fields[1] ||
                                cp.fields[2] != d.fields[2]) {
                                continue;
                            }
                            out.push_back("cp " + cp.fields[3] + "|" + cp.fields[4]);
                            for (const auto& p : files[MasterKind::ParLevels]) {
                                if (p.fields[0] == nr && p.fields[1] == r.fields[1] &&
                                    p.fields[2] == d.fields[2] && p.fields[3] == cp.fields[3]) {
                                    // A par level of kind "order" becomes Y and any other kind N,
                                    // compared with the product's o on the device.
                                    out.push_back("product " + p.fields[4] + "|" +
                                                  products.at(p.fields[4]) + "|" +
                                                  (p.fields[5] == "order" ? "Y" : "N") + "|" +
                                                  p.fields[6] + "|" + p.fields[7]);
                                }
                            }
                        }
                    }
                }
            }
        }
        return out;
    }

    // What the device holds after its import, read as the screens read it.
    std::vector<std::string> OnDevice() const {
        std::vector<std::string> out;
        // Numbers are printed without decimals, so a double id of 1045.0 reads 1045 as in the
        // files.
        auto number = [](double value) { return QString::number(value, 'f', 0).toStdString(); };
        CPlantConfig config;
        EXPECT_EQ(config.LoadConfig(), 0);
        out.push_back(
            "plant " + config.GetPlantNumber().toStdString() + "|" +
            config.GetPlantName().toStdString() + "|" + config.GetPlantAddress().toStdString() +
            "|" + config.GetPlantCity().toStdString() + "|" + config.GetPlantState().toStdString() +
            "|" + config.GetPlantZip().toStdString() + "|" + config.GetFileVersion().toStdString());
        CCatalog catalog;
        // A catalog load result of -1 or above is accepted.
        EXPECT_EQ(catalog.LoadCatalog() < -1, false);
        for (const auto& customer : catalog.Customers()) {
            out.push_back("customer " + number(customer->CustNr) + "|" +
                          customer->CustName.toStdString());
            for (int k = 0; k < customer->GetDayCount(); ++k) {
                const CDay* day = customer->GetDay(k);
                out.push_back("day " + std::to_string(day->DayNr) + "|" +
                              day->DayDesc.toStdString());
                for (int r = 0; r < day->GetRouteCount(); ++r) {
                    const CRoute* route = day->GetRoute(r);
                    // A CCustomerData is selected per route to reach that visit's flags,
                    // departments and CPs.
                    CCustomerData data;
                    EXPECT_TRUE(data.Select(route->RouteCode, customer->CustNr, day->DayNr,
                                            day->DayID, day->DayDesc, route->RouteDesc,
                                            route->RouteID, customer->CustName, customer->CustID,
                                            nullptr));
                    out.push_back("route " + route->RouteCode.toStdString() + "|" +
                                  route->RouteDesc.toStdString() + "|" +
                                  std::to_string(route->ReplType) + "|" + data.OccYN.toStdString() +
                                  "|" + data.NegStockYN.toStdString());
                    for (const auto& dept : data.Depts()) {
                        out.push_back("dept " + number(dept->DeptNr) + "|" +
                                      dept->DeptName.toStdString() + "|" +
                                      std::to_string(dept->Occ));
                        for (const auto& cp : dept->CPs()) {
                            out.push_back("cp " + number(cp->CPNr) + "|" +
                                          cp->CPName.toStdString());
                            // Products are loaded per CP before the CP's product count and entries
                            // are read.
                            EXPECT_EQ(data.LoadProducts(dept->DeptID, cp->CPID), 0);
                            for (int p = 0; p < cp->GetProductCount(); ++p) {
                                const CProduct* prd = cp->GetProduct(p);
                                out.push_back("product " + number(prd->i) + "|" +
                                              prd->c.toStdString() + "|" + prd->d.toStdString() +
                                              "|" + prd->s.toStdString() + "|" +
                                              prd->f.toStdString() + "|" + prd->o.toStdString() +
                                              "|" + number(prd->n) + "|" + number(prd->dq));
                            }
                        }
                    }
                }
            }
        }
        return out;
    }

    std::filesystem::path folder;
    laundry::MasterData files;
};

TEST_F(LaundryFromFilesTest, TheDeviceGetsExactlyTheMasterDataOfTheFiles) {
    ASSERT_EQ(Mervoctl({QStringLiteral("import"), QStringLiteral("--yes")}), 0)
        << output.toStdString();
    const auto expected = FromFiles();
    // The hospital's seven days and the hotel's, not the care home.
    EXPECT_GT(expected.size(), 100u);
    // Comparing whole vectors checks the order of the lines as well as their content.
    EXPECT_EQ(OnDevice(), expected);
}

}  // namespace
