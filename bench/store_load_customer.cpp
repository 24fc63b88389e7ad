// Times loading customer data files of growing size (about 12, 25 and 50 MB
// by default): the time per megabyte should stay flat. Usage:
//   bench_store_load_customer [megabytes]
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCustomerData.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A customer data file of about the given size: departments of 50 CPs each.
QByteArray MakeFile(qint64 bytes) {
    // Reserving room avoids repeated reallocation while the text grows.
    QByteArray xml;
    xml.reserve(bytes + 4096);
    xml +=
        "<Cust>\r\n\t<CustNr>1045</CustNr>\r\n\t<CustName>Bench</CustName>\r\n\t<CustID>1"
        "</CustID>\r\n\t<DayNr>3</DayNr>\r\n\t<RouteCode>R7</RouteCode>\r\n\t<Depts>";
    int dept = 0;
    // Stops only after a whole department, so the file can exceed the size by up to one department
    // of 50 CPs.
    while (xml.size() < bytes) {
        ++dept;
        xml += "\r\n\t\t<Dept>\r\n\t\t\t<DeptID>" + QByteArray::number(dept) +
               "</DeptID>\r\n\t\t\t<DeptNr>" + QByteArray::number(dept) +
               "</DeptNr>\r\n\t\t\t<DeptName>Department &amp; ward " + QByteArray::number(dept) +
               "</DeptName>\r\n\t\t\t<Occ>80</Occ>\r\n\t\t\t<CPs>";
        for (int cp = 1; cp <= 50; ++cp)
            xml += "\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>" + QByteArray::number(dept * 100 + cp) +
                   "</CPID>\r\n\t\t\t\t\t<CPNr>" + QByteArray::number(cp) +
                   "</CPNr>\r\n\t\t\t\t\t<CPName>Consumption point " + QByteArray::number(cp) +
                   "</CPName>\r\n\t\t\t\t\t<Status>0</Status>\r\n\t\t\t\t</CP>";
        xml += "\r\n\t\t\t</CPs>\r\n\t\t</Dept>";
    }
    return xml + "\r\n\t</Depts>\r\n</Cust>";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Megabytes are MiB; the default 50 gives sizes of 12.5, 25 and 50 MiB.
    const qint64 largest = (argc > 1 ? std::atoll(argv[1]) : 50) * 1024 * 1024;
    QTemporaryDir dir;
    DeviceFs fs(dir.path());
    Platform::Install(&fs, nullptr, nullptr, nullptr);
    fs.makeDir(QStringLiteral("\\Linen_XML"));

    std::printf("%10s %10s %10s %12s\n", "MB", "CPs", "ms", "ms per MB");
    for (qint64 size : {largest / 4, largest / 2, largest}) {
        const QByteArray file = MakeFile(size);
        // Each size replaces the same file, which the fields below select.
        fs.writeAtomically(QStringLiteral("\\Linen_XML\\3_1045_R7.xml"), file);
        CCustomerData data;
        data.RouteCode = QStringLiteral("R7");
        data.CustNr = 1045;
        data.DayNr = 3;
        QElapsedTimer timer;
        timer.start();
        const int result = data.LoadCustomerData();
        // Only the load is timed, not building or writing the file.
        const qint64 ms = timer.elapsed();
        int cps = 0;
        for (const auto& d : data.Depts()) cps += d->GetCPCount();
        // MB comes from the actual size, which overshoots the requested one.
        const double mb = file.size() / (1024.0 * 1024.0);
        // A failed load is still printed, with a marker, so the row is not silently missing.
        std::printf("%10.1f %10d %10lld %12.1f%s\n", mb, cps, static_cast<long long>(ms), ms / mb,
                    result == 0 ? "" : "  (load failed)");
    }
    return 0;
}
