// The office's list of devices: per PDA its last contact, import, export
// and failure, from what its requests did.
#include "Devices.h"
#include "LaundryTestSupport.h"
#include "Received.h"

namespace laundry::test {
namespace {

class DevicesTest : public DemoServer {
protected:
    struct Activity {
        std::string contactAt, contact, importAt, exportAt, failureAt, failure;
        std::int64_t exportUpload = 0;
    };
    Activity Row(const std::string& plant, const std::string& pda) {
        auto db = OpenDb();
        Stmt row(*db,
                 "SELECT contact_at, contact, import_at, export_at, failure_at, failure, "
                 "export_upload FROM pda_activity WHERE plant_code = ? AND pda_code = ?");
        row.Bind(1, plant).Bind(2, pda);
        if (!row.Step()) {
            return {};
        }
        return {row.Text(0), row.Text(1), row.Text(2), row.Text(3),
                row.Text(4), row.Text(5), row.Int(6)};
    }
};

TEST_F(DevicesTest, EachPdaKeepsItsLastContactImportExportAndFailure) {
    {
        auto db = OpenDb();
        db->Exec("UPDATE pdas SET description = 'Ward <b>3</b>' WHERE code = 'HH01'");
    }
    EXPECT_EQ(ResultOf(Post("OrvikServerConnect", HandshakeRequest()).body), 0);
    EXPECT_EQ(Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "HH01")).status, 200);
    // A download is noted once its answer has gone out, possibly after the
    // next request's note within the same second; a restart waits for it.
    Restart(DefaultOptions());
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(HospitalCount())).body), 0);
    UploadLines wrong = HospitalCount();
    wrong.depts[0].cps[0].prds[0].i = 999;  // not on the CP's shelf
    EXPECT_EQ(ResultOf(Post("mervoTransferCounts5", UploadRequest(wrong)).body), 5);
    // The dispatch scanner is no handheld; XX99 and a wrong plant are no PDA.
    EXPECT_EQ(Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "SC02")).status, 200);
    EXPECT_EQ(Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "XX99")).status, 200);
    Restart(DefaultOptions());
    EXPECT_EQ(Post("mervoTransferFixedInfo5", DownloadRequest("NSX", "HH01")).status, 200);
    // Stopping waits for every connection: all answers have been noted.
    service->Stop();

    const Activity hh01 = Row("NSL", "HH01");
    EXPECT_EQ(hh01.contact, "upload");
    EXPECT_EQ(hh01.contactAt, hh01.failureAt);
    EXPECT_FALSE(hh01.importAt.empty());
    EXPECT_FALSE(hh01.exportAt.empty());
    EXPECT_EQ(hh01.exportUpload, 1);  // the failed upload stored nothing
    EXPECT_EQ(hh01.failure.rfind("upload refused (5, data error)", 0), 0u) << hh01.failure;

    const Activity sc02 = Row("NSL", "SC02");
    EXPECT_TRUE(sc02.importAt.empty());
    EXPECT_EQ(sc02.failure, "download refused (3, the PDA is not registered for this application)");

    // Codes that name no PDA share one row, holding the last of them.
    const Activity unknown = Row("", "");
    EXPECT_EQ(unknown.failure, "plant \"NSX\", PDA \"HH01\": download refused (1, unknown plant code)");
    EXPECT_EQ(Count("SELECT count(*) FROM pda_activity"), 3);

    Restart(DefaultOptions());
    const HttpAnswer page = Get("/devices");
    ASSERT_EQ(page.status, 200);
    const std::string& html = page.body;
    const size_t row = html.find("<tr data-pda=\"HH01\">");
    ASSERT_NE(row, std::string::npos) << html;
    const std::string hh01Row = html.substr(row, html.find("</tr>", row) - row);
    EXPECT_NE(hh01Row.find("Ward &lt;b&gt;3&lt;/b&gt;"), std::string::npos) << hh01Row;
    EXPECT_NE(hh01Row.find("<td class=\"import\">" + LocalTime(hh01.importAt) + "</td>"),
              std::string::npos)
        << hh01Row;
    EXPECT_NE(hh01Row.find(LocalTime(hh01.exportAt) + " (upload 1)"), std::string::npos);
    EXPECT_NE(hh01Row.find("upload refused (5, data error)"), std::string::npos);
    const size_t sc02Row = html.find("<tr data-pda=\"SC02\">");
    EXPECT_NE(html.find("<td class=\"import\">never</td>", sc02Row), std::string::npos);
    EXPECT_NE(html.find("plant &quot;NSX&quot;, PDA &quot;HH01&quot;"), std::string::npos)
        << html;
}

TEST(DeviceText, CodesFromClientsAreCutAndKeptPrintable) {
    TempDir dir;
    Db db(dir.Database("laundry.db"), Db::Mode::Create);
    SeedDemo(db);
    const std::string longCode(100, 'A');
    RecordDeviceEvent(db, {DeviceEvent::Kind::Failure, "NSL", "\x01\xff" + longCode,
                           "2026-03-04T10:30:00Z", "download", "refused", 0});
    // Only failures come of unknown codes: a handshake leaves the failure be.
    RecordDeviceEvent(db, {DeviceEvent::Kind::Contact, "NSL", "ZZ", "2026-03-05T10:30:00Z",
                           "handshake", "", 0});
    const DeviceList list = LoadDevices(db);
    EXPECT_EQ(list.unknown.failureAt, "2026-03-04T10:30:00Z");
    EXPECT_EQ(list.unknown.failure,
              "plant \"NSL\", PDA \"??" + longCode.substr(0, 38) + "...\": refused");
}

TEST(DeviceText, ANoteThatArrivesLateNeverHidesANewerOne) {
    TempDir dir;
    Db db(dir.Database("laundry.db"), Db::Mode::Create);
    SeedDemo(db);
    using Kind = DeviceEvent::Kind;
    RecordDeviceEvent(db, {Kind::Export, "NSL", "HH01", "2026-03-04T10:31:00Z", "upload", "", 7});
    RecordDeviceEvent(db, {Kind::Failure, "NSL", "HH01", "2026-03-04T10:32:00Z", "upload", "5", 0});
    // Notes of earlier requests, written last.
    RecordDeviceEvent(db, {Kind::Import, "NSL", "HH01", "2026-03-04T10:30:00Z", "download", "", 0});
    RecordDeviceEvent(db, {Kind::Failure, "NSL", "HH01", "2026-03-04T10:29:00Z", "download", "1", 0});
    const DeviceRow row = LoadDevices(db).devices.front();
    ASSERT_EQ(row.pda, "HH01");
    EXPECT_EQ(row.contactAt, "2026-03-04T10:32:00Z");
    EXPECT_EQ(row.contact, "upload");
    EXPECT_EQ(row.importAt, "2026-03-04T10:30:00Z");  // its own column still moves forward
    EXPECT_EQ(row.exportUpload, 7);
    EXPECT_EQ(row.failureAt, "2026-03-04T10:32:00Z");
    EXPECT_EQ(row.failure, "5");
}

}  // namespace
}  // namespace laundry::test
