// What a Back, the first start and Start cost on a large route and a large
// laundry: a route of 1,000 consumption points, 5,000 customers and about
// 16,000 files in the backup folder as an import leaves them. Beside each
// time, the same files read (or copied) by cat and cp. Not a test: run it
// by hand, on the medium to be measured (the first argument is the folder;
// default a fresh folder under the system's temporary folder).
#include "app/AppIds.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/CMervoFormView.h"
#include "app/ProgramScreens.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/DataFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Customer 1 gets the big route with this many CPs; every other customer gets two.
constexpr int kCustomers = 5000;
constexpr int kBigRouteCPs = 1000;
// CPs per department: CP n belongs to department (n - 1) / 10 + 1, in the customer file and in the
// product file names alike, so CP 10 is in department 1 and CP 11 in department 2.
constexpr int kCPsPerDept = 10;

// A failed open or a short write is only reported on stderr; the caller goes on and still counts
// the file.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A server product file for one CP: twelve products that differ only in their number and code.
QByteArray ServerProducts(int deptId, int cpId) {
    QByteArray t = "<Envelope><DeptID>" + QByteArray::number(deptId) + "</DeptID><CPID>" +
                   QByteArray::number(cpId) + "</CPID><Prds>";
    for (int p = 1; p <= 12; ++p)
        t += "<Prd><i>" + QByteArray::number(p) + "</i><c>P" + QByteArray::number(p) +
             "</c><d>Sheet white</d><s>L</s><f>W</f><o>N</o><n>20</n><q>5</q></Prd>";
    return t + "</Prds></Envelope>";
}

// CustID, DayID and RouteID are derived from custNr the same way as in the catalog text Generate
// builds, so the catalog and the customer file agree.
QByteArray CustomerFile(int custNr, int cps) {
    QByteArray t = "<Cust>\r\n\t<CustNr>" + QByteArray::number(custNr) +
                   "</CustNr>\r\n\t<CustName>Customer</CustName>\r\n\t<CustID>" +
                   QByteArray::number(custNr + 100000) +
                   "</CustID>\r\n\t<OccYN>N</OccYN>\r\n\t<NegStockYN>N</NegStockYN>\r\n\t<DayID>" +
                   QByteArray::number(custNr) +
                   "</DayID>\r\n\t<DayNr>3</DayNr>\r\n\t<DayDesc>Wednesday</DayDesc>\r\n\t"
                   "<CountDate></CountDate>\r\n\t<RouteID>" +
                   QByteArray::number(custNr) +
                   "</RouteID>\r\n\t<RouteCode>R1</RouteCode>\r\n\t<RouteDesc>Route</RouteDesc>"
                   "\r\n\t<ReplType>0</ReplType>\r\n\t<Depts>";
    // The loop runs while the department's first CP exists: 1,000 CPs give 100 departments, and 2
    // CPs give one.
    for (int d = 0; d * kCPsPerDept < cps; ++d) {
        t += "\r\n\t\t<Dept>\r\n\t\t\t<DeptID>" + QByteArray::number(d + 1) +
             "</DeptID>\r\n\t\t\t<DeptNr>" + QByteArray::number(d + 1) +
             "</DeptNr>\r\n\t\t\t<DeptName>Ward</DeptName>\r\n\t\t\t<Occ>0</Occ>\r\n\t\t\t<CPs>";
        // min() stops at cps, so a last partial department holds only the remaining CPs; with 2
        // CPs, department 1 holds CPs 1 and 2.
        for (int c = d * kCPsPerDept; c < std::min(cps, (d + 1) * kCPsPerDept); ++c)
            t += "\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>" + QByteArray::number(c + 1) +
                 "</CPID>\r\n\t\t\t\t\t<CPNr>" + QByteArray::number(c + 1) +
                 "</CPNr>\r\n\t\t\t\t\t<CPName>Shelf</CPName>\r\n\t\t\t\t\t<Status>0</Status>"
                 "\r\n\t\t\t\t</CP>";
        t += "\r\n\t\t\t</CPs>\r\n\t\t</Dept>";
    }
    return t + "\r\n\t</Depts>\r\n\t</Cust>";
}

// The backup folder as an import of the laundry leaves it.
int Generate(const QString& backup) {
    QDir().mkpath(backup);
    int files = 0;
    Put(backup + "/Config.xml",
        "<Config>\r\n\t<FileVersion>7</FileVersion>\r\n\t<PlantName>Plant"
        "</PlantName>\r\n</Config>");
    QByteArray catalog = "<Catalog>\r\n\t<Custs>";
    // Each pass appends the customer to the catalog text, then writes its customer file and one
    // product file per CP.
    for (int c = 1; c <= kCustomers; ++c) {
        const QByteArray nr = QByteArray::number(c);
        catalog += "\r\n\t\t<Cust>\r\n\t\t\t<CustNr>" + nr +
                   "</CustNr>\r\n\t\t\t<CustName>Customer " + nr + "</CustName>\r\n\t\t\t<CustID>" +
                   QByteArray::number(c + 100000) +
                   "</CustID>\r\n\t\t\t<Days>\r\n\t\t\t\t<Day>\r\n\t\t\t\t\t<DayNr>3</DayNr>"
                   "\r\n\t\t\t\t\t<DayDesc>Wednesday</DayDesc>\r\n\t\t\t\t\t<DayID>" +
                   nr +
                   "</DayID>\r\n\t\t\t\t\t<Routes>\r\n\t\t\t\t\t\t<Route>\r\n\t\t\t\t\t\t\t"
                   "<RouteCode>R1</RouteCode>\r\n\t\t\t\t\t\t\t<RouteDesc>Route</RouteDesc>"
                   "\r\n\t\t\t\t\t\t\t<RouteID>" +
                   nr +
                   "</RouteID>\r\n\t\t\t\t\t\t\t<ExpDate></ExpDate>\r\n\t\t\t\t\t\t\t<DelFlag>N"
                   "</DelFlag>\r\n\t\t\t\t\t\t\t<ReplType>0</ReplType>\r\n\t\t\t\t\t\t</Route>"
                   "\r\n\t\t\t\t\t</Routes>\r\n\t\t\t\t</Day>\r\n\t\t\t</Days>\r\n\t\t</Cust>";
        const int cps = c == 1 ? kBigRouteCPs : 2;
        // The name carries the day number 3 and route code R1 that the file itself holds.
        Put(backup + QStringLiteral("/3_%1_R1.xml").arg(c), CustomerFile(c, cps));
        ++files;
        for (int cp = 1; cp <= cps; ++cp) {
            const int dept = (cp - 1) / kCPsPerDept + 1;
            Put(backup + QStringLiteral("/3_%1_R1_%2_%3.xml").arg(c).arg(dept).arg(cp),
                ServerProducts(dept, cp));
            ++files;
        }
    }
    Put(backup + "/Catalog.xml", catalog + "\r\n\t</Custs>\r\n</Catalog>");
    // Config.xml and Catalog.xml are counted too: 5,000 customer files, 1,000 + 4,999 × 2 = 10,998
    // product files and these two make 16,000.
    return files + 2;
}

double Ms(const QElapsedTimer& t) {
    // nsecsElapsed keeps the sub-millisecond part that elapsed() would drop.
    return t.nsecsElapsed() / 1e6;
}

// Wall time of a shell command, in ms.
double Shell(const QString& command) {
    QElapsedTimer t;
    t.start();
    // execute blocks until sh exits, so the time also includes starting the shell.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    return Ms(t);
}

// Sorts its own copy; with an even count it picks the upper of the two middle values, and it needs
// at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so the frame can be shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    // A folder given on the command line is emptied first, just like the temporary one, so the
    // backup folder holds only what Generate writes.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path() + "/device";
    QDir(root).removeRecursively();
    const QString backup = root + "/Linen_XML/Backup_XML";
    const int files = Generate(backup);
    QDir().mkpath(root + "/Linen_XML/Log");
    std::printf("device root %s: %d files in the backup folder\n", qPrintable(root), files);

    // What the same files cost to the plain tools (page cache warm: generated just now).
    const QString q = QStringLiteral("'") + backup + QStringLiteral("'");
    // The page cache is warm, so this mostly measures reading the 16,000 files, the reference for
    // the first start.
    const double catAll = Shell(QStringLiteral("cd %1 && cat -- * > /dev/null").arg(q));
    // sync -f flushes the file system holding the copies, so cp's time includes writing them out.
    const double cpAll =
        Shell(QStringLiteral("mkdir -p %1.cp && cp -- %1/* %1.cp/ && sync -f %1.cp").arg(q));
    // The copy lies under the device root, so it is removed before the program starts.
    Shell(QStringLiteral("rm -rf %1.cp").arg(q));

    DeviceFs fs(root);
    Platform::Install(&fs, nullptr, nullptr, nullptr);
    CMervoDoc doc;
    CMainFrame frame(&doc);
    RegisterProgramScreens(frame);
    frame.show();

    QElapsedTimer t;
    t.start();
    frame.Start();  // settings, folders, restore of the data folder, plant details
    const double firstStart = Ms(t);

    // Start: the data check (plant, version, both catalogs, reconciliation),
    // then the customer screen, which reads the catalog again and fills its lists.
    t.restart();
    // If the active view is not a form view, qobject_cast gives null, checked stays false and the
    // customer screen is never opened; the table then marks it as not reached.
    auto* start = qobject_cast<CMervoFormView*>(frame.ActiveView());
    const bool checked = start && start->CheckData();
    const double check = Ms(t);
    t.restart();
    if (checked)
        frame.OnScreenCommand(Cmd::Start);
    const double screen = Ms(t);
    const double toCustomers = check + screen;
    const double catStart = Shell(
        QStringLiteral("cd '%1/Linen_XML' && cat Config.xml Catalog.xml Backup_XML/Catalog.xml "
                       "> /dev/null")
            .arg(root));
    const bool onCustomers = frame.CurrentScreen() == Screen::CustDay;

    // The big route, counted CP by CP; each Back saves and the department
    // screen reads its customer data again.
    CCustomerData& data = doc.CustData();
    data.SetStoragePrefix(QString());
    // Customer 1 on day 3, route R1 with id 1 and CustID 100001: the 1,000-CP route that Generate
    // wrote.
    data.Select(QStringLiteral("R1"), 1, 3, 1, QStringLiteral("Wednesday"), QStringLiteral("Route"),
                1, QStringLiteral("Customer 1"), 100001, nullptr);
    std::vector<double> backs;
    // Six Backs; CPs 1 to 6 all fall in department 1, so each Back reloads the same big customer
    // file.
    for (int cp = 1; cp <= 6; ++cp) {
        const int dept = (cp - 1) / kCPsPerDept + 1;
        // Reads this CP's products from its product file before a quantity is set on it.
        data.LoadProducts(dept, cp);
        data.FindDept(dept)->FindCP(cp)->SetQuantityText(0, QStringLiteral("4"));
        data.SetModified(true);
        // The timer restarts after the edit, so each time covers only the save and the reload.
        t.restart();
        doc.SaveCurrentData(false);
        data.LoadCustomerData();
        backs.push_back(Ms(t));
    }
    // The customer file and the last counted CP's product file, for comparison with one Back.
    const double catBack = Shell(
        QStringLiteral("cd '%1/Linen_XML' && cat 3_1_R1.xml 3_1_R1_1_6.xml > /dev/null").arg(root));

    std::printf("\n| Step | Mervo | plain tools, same files |\n|---|---|---|\n");
    std::printf("| First start (restore %d files) | %.0f ms | cp %.0f ms, cat %.0f ms |\n",
                files - 0, firstStart, cpAll, catAll);
    std::printf(
        "| Start to the customer screen (%d customers)%s | %.1f ms (check %.1f, screen "
        "%.1f) | cat %.1f ms |\n",
        kCustomers, onCustomers ? "" : " [did not reach it]", toCustomers, check, screen, catStart);
    std::printf(
        "| First Back after counting one CP (%d CPs; deletes the restored server copies) | "
        "%.1f ms | |\n",
        kBigRouteCPs, backs.front());
    // The first Back is left out; the median of the five later ones is the third of them after
    // sorting.
    std::printf(
        "| Back after counting one CP, median of %zu later ones | %.1f ms | cat %.1f ms |\n",
        backs.size() - 1, Median({backs.begin() + 1, backs.end()}), catBack);
    return 0;
}
