// The whole round trip against the reference laundry server: seed, import
// with mervoctl, count through the data store as the screens do, export with
// mervoctl, and find every count and order in the laundry's database.
#include "Db.h"
#include "Seed.h"
#include "Service.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace {

struct Counted {
    double cpId;
    int index;
    const char* q;
};

class LaundryRoundTripTest : public DeviceTest {
protected:
    void SetUp() override {
        dbPath =
            QDir::cleanPath(QDir(device.root()).absoluteFilePath(QStringLiteral("laundry.db")));
        laundry::Db db(dbPath.toStdString(), laundry::Db::Mode::Create);
        codes = laundry::SeedDemo(db);
        laundry::ServiceOptions options;
        options.dbPath = dbPath.toStdString();
        options.port = 0;
        server = std::make_unique<laundry::Service>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;

        // The device points at the laundry as the run command sets it up.
        const QString props = QStringLiteral("Program Files/Mervo/Mervo.properties");
        QDir(device.root()).mkpath(QStringLiteral("Program Files/Mervo"));
        QFile file(QDir(device.root()).filePath(props));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("PlantCode=" + codes.plantCode + "\nPDA=" + codes.pdaCode +
                    "\nHostIP=127.0.0.1\nPortNumber=" + std::to_string(server->Port()) +
                    "\nWarPath=webservice2" + "\nDebugModeActive=Y\n")
                       .c_str());
    }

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

TEST_F(LaundryRoundTripTest, CountsReachTheLaundrysDatabase) {
    ASSERT_EQ(Mervoctl({QStringLiteral("import"), QStringLiteral("--yes")}), 0)
        << output.toStdString();

    // St. Mary's Hospital, Wednesday, route R7: counted as the product screen
    // stores a confirmed entry.
    const std::map<double, std::vector<const char*>> entries = {
        {40, {"12", "60", "31", "4", "0"}},  // the blanket (4) is an order item
        {41, {"5", "30", "2"}},              // the drape (2) is an order item
        {42, {"7", "", ""}},                 // one product counted of three
    };
    std::map<double, double> normOf;
    {
        CCustomerData data;
        ASSERT_TRUE(data.Select(QStringLiteral("R7"), 1045, 3, 5013, QStringLiteral("Wednesday"),
                                QStringLiteral("Route 7 North"), 801,
                                QStringLiteral("St. Mary's Hospital"), 501, nullptr));
        data.CountDate = QStringLiteral("20260304");
        ASSERT_EQ(data.GetDeptCount(), 2);
        for (const auto& dept : data.Depts()) {
            dept->Occ = dept->DeptID == 3012 ? 82 : 64;
            for (const auto& cp : dept->CPs()) {
                ASSERT_EQ(data.LoadProducts(dept->DeptID, cp->CPID), 0);
                const auto& values = entries.at(cp->CPID);
                ASSERT_EQ(cp->GetProductCount(), static_cast<int>(values.size()));
                for (int k = 0; k < cp->GetProductCount(); ++k) {
                    const CProduct* p = cp->GetProduct(k);
                    normOf[p->i] = p->n;
                    if (*values[k] == '\0') {
                        continue;
                    }
                    const double entered = ParseNumber(QString::fromLatin1(values[k]));
                    const double allocated = p->dq - entered;
                    cp->StoreEntry(k, QString::fromLatin1(values[k]), allocated < 0 ? 0 : allocated,
                                   p->o == QStringLiteral("Y"));
                }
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
    EXPECT_FALSE(device.exists(QStringLiteral("\\Linen_XML\\3_1045_R7.xml")));

    laundry::Db db(dbPath.toStdString(), laundry::Db::Mode::ReadWrite);
    laundry::Stmt head(db,
                       "SELECT id, customer_id, day_nr, route_id, count_date, confirmation "
                       "FROM uploads");
    ASSERT_TRUE(head.Step());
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
        const long value = std::stol(entered);
        if (lines.Text(2) == "Y") {
            EXPECT_FALSE(lines.OptInt(4)) << product;
            EXPECT_EQ(lines.OptInt(5), value) << product;
        } else {
            EXPECT_EQ(lines.OptInt(4), value) << product;
            EXPECT_EQ(lines.OptInt(5), static_cast<long>(normOf.at(product)) - value) << product;
        }
    }
    EXPECT_EQ(found, 9);
    for (const auto& [cp, values] : entries) {
        for (const char* v : values) {
            if (*v) {
                const std::pair<std::int64_t, std::string> key(static_cast<std::int64_t>(cp), v);
                EXPECT_GE(seen[key], 1) << cp << " " << v;
            }
        }
    }
}

}  // namespace
