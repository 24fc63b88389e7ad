// The import of a download answer beside pugixml parsing the same answer into
// a DOM, for answers of about 10 and 100 MB (or the sizes given). Each step
// runs in a process of its own so that its peak resident memory is its own:
//   bench_download_import [megabytes ...]
// The import is what follows the network: the answer read in 8192-byte
// blocks through the download stream (products to soapDownload.xml), then the
// answer reader writing Config.xml, Catalog.xml and every route's files.
#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"
#include "server/DownloadStream.h"
#include "server/SoapAnswer.h"
#include "store/DataFiles.h"
#include "support/DownloadAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes an answer of about megabytes MB: customers of 2 days x 2 routes x
// 4 departments x 6 CPs x 40 products, as many as it takes.
int Generate(double megabytes, const QString& path) {
    const qint64 perCustomer =
        DownloadAnswer::Build(DownloadAnswer::Synthetic(1, 2, 2, 4, 6, 40)).size();
    const int customers = std::max(1, int(megabytes * 1024 * 1024 / double(perCustomer) + 0.5));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    DownloadAnswer::Write(DownloadAnswer::Synthetic(customers, 2, 2, 4, 6, 40), &out);
    std::printf("%d %lld\n", customers, static_cast<long long>(out.size()));
    return 0;
}

int Import(const QString& path) {
    QTemporaryDir device;
    DeviceFs fs(device.path());
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
    DeviceLocale locale(QLocale::c());
    Platform::Install(&fs, &clock, &locale, nullptr);
    // One level at a time, as on the device.
    fs.makeDir(QStringLiteral("\\Linen_XML"));
    fs.makeDir(QStringLiteral("\\Linen_XML\\Backup_XML"));
    fs.makeDir(QStringLiteral("\\Linen_XML\\Log"));

    QElapsedTimer timer;
    timer.start();
    QFile in(path);
    QFile download(fs.hostPath(DownloadFilePath(QString())));
    if (!in.open(QIODevice::ReadOnly) || !download.open(QIODevice::WriteOnly))
        return 1;
    CDownloadStream stream(&download);
    QByteArray block(8192, Qt::Uninitialized);
    for (qint64 n; (n = in.read(block.data(), block.size())) > 0;)
        stream.Feed(block.constData(), n);
    stream.Finish();
    download.close();
    const qint64 streamMs = timer.elapsed();
    const qsizetype headBytes = stream.HeadBytes();
    const long streamPeakKb = PeakKb();
    ProductCursor cursor;
    const int code = ImportDownloadAnswer(stream.TakeHeadUtf8(), true, QString(), false, cursor);
    const qint64 ms = timer.elapsed();
    const int files = QDir(fs.hostPath(QStringLiteral("\\Linen_XML\\Backup_XML"))).count() - 2;
    std::printf("%lld %ld %d %d %lld %lld %ld\n", static_cast<long long>(ms), PeakKb(), code, files,
                static_cast<long long>(streamMs), static_cast<long long>(headBytes), streamPeakKb);
    return code == 0 ? 0 : 2;
}

int Dom(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_file(QFile::encodeName(path).constData());
    const qint64 ms = timer.elapsed();
    std::printf("%lld %ld %d 0\n", static_cast<long long>(ms), PeakKb(), ok ? 0 : 1);
    return ok ? 0 : 2;
}

// Runs this program with the arguments and answers the numbers it printed.
QList<QByteArray> RunStep(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "step %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return p.readAllStandardOutput().trimmed().split(' ');
}

constexpr int kRuns = 3;

// The step's numbers of the run whose time (the first number) is the median.
QList<QByteArray> Median(QList<QList<QByteArray>> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a[0].toDouble() < b[0].toDouble(); });
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("generate"))
        return Generate(args[2].toDouble(), args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("import"))
        return Import(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("dom"))
        return Dom(args[2]);

    QList<double> sizes;
    for (int k = 1; k < args.size(); ++k) sizes << args[k].toDouble();
    if (sizes.isEmpty())
        sizes = {10, 100};
    QTemporaryDir work;
    std::printf("%8s %9s %11s %9s %13s %13s %9s %9s %11s %7s %7s\n", "MB", "customers", "import ms",
                "stream ms", "stream peak", "import peak", "head MB", "DOM ms", "DOM peak",
                "time x", "files");
    for (double mb : sizes) {
        const QString answer = work.filePath(QStringLiteral("answer.xml"));
        const auto gen = RunStep({QStringLiteral("generate"), QString::number(mb), answer});
        // The machine is shared: each step runs kRuns times, alternating,
        // and the run with the median time is the one reported.
        QList<QList<QByteArray>> imports, doms;
        for (int run = 0; run < kRuns; ++run) {
            imports << RunStep({QStringLiteral("import"), answer});
            doms << RunStep({QStringLiteral("dom"), answer});
        }
        const auto imp = Median(imports);
        const auto dom = Median(doms);
        const double importMs = imp[0].toDouble();
        const double domMs = dom[0].toDouble();
        std::printf("%8.1f %9s %11.0f %9s %10.1f MB %10.1f MB %9.1f %9.0f %8.1f MB %7.2f %7s\n",
                    gen[1].toDouble() / (1024 * 1024), gen[0].constData(), importMs,
                    imp[4].constData(), imp[6].toDouble() / 1024, imp[1].toDouble() / 1024,
                    imp[5].toDouble() / (1024 * 1024), domMs, dom[1].toDouble() / 1024,
                    domMs > 0 ? importMs / domMs : 0.0, imp[3].constData());
        QFile::remove(answer);
    }
    return 0;
}
