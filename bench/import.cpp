// Import benchmark: for synthetic downloads of about 10 MB, 100 MB and 1 GB,
// the time and peak resident memory of
//   - a whole import through `mervoctl import` against laundry-server on 127.0.0.1,
//   - the same import from the saved answer, without the network (the
//     transport's download stream fed from the file, then the answer reader),
//   - pugixml parsing the same answer into a DOM,
//   - curl fetching the same answer from the same server plus tar extracting
//     the same files with one sync, the floor an import is held against,
// each measured in a child process of its own.
//   bench_import [--sizes 10,100,1000] [--work DIR]
#include "Db.h"
#include "Download.h"
#include "Seed.h"
#include "ctl/MervoCtl.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "server/CSoapRequest.h"
#include "server/DownloadStream.h"
#include "server/SoapAnswer.h"
#include "store/DataFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

namespace {

struct Measured {
    int status = -1;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs argv as a child and measures its wall time and peak resident memory.
Measured RunMeasured(const std::vector<std::string>& argv, const std::string& logFile) {
    Measured m;
    const auto start = WallClock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(WallClock::now() - start).count();
    m.peakMiB = usage.ru_maxrss / 1024.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

std::string Self() {
    return fs::read_symlink("/proc/self/exe").string();
}

// The laundry's answer for the seeded plant, byte for byte what it serves.
std::uint64_t SaveAnswer(const std::string& dbPath, const std::string& plant,
                         const std::string& file) {
    laundry::Db db(dbPath, laundry::Db::Mode::ReadWrite);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    laundry::FileSink sink(out);
    laundry::WriteDownloadAnswer(db, plant, {}, 0, sink);
    sink.Flush();
    std::fclose(out);
    return sink.Written();
}

void WriteProperties(const fs::path& root, const std::string& plant, const std::string& pda,
                     int port) {
    fs::create_directories(root / "Program Files" / "Mervo");
    std::ofstream props(root / "Program Files" / "Mervo" / "Mervo.properties");
    props << "PlantCode=" << plant << "\nPDA=" << pda << "\nHostIP=127.0.0.1\nPortNumber=" << port
          << "\nWarPath=webservice2\nDebugModeActive=N\n";
}

// Starts laundry-server on a free port; answers its pid and port.
pid_t StartServer(const std::string& dbPath, int* port) {
    int pipeFds[2];
    ::pipe(pipeFds);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execl(LAUNDRY_SERVER_PATH, LAUNDRY_SERVER_PATH, "serve", "--db", dbPath.c_str(), "--port",
                "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string line;
    char ch;
    while (::read(pipeFds[0], &ch, 1) == 1 && ch != '\n') {
        line += ch;
    }
    // "laundry-server: serving DB at http://127.0.0.1:PORT/..."
    const auto at = line.find("127.0.0.1:");
    *port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 10);
    // Keep reading its log so it never blocks on a full pipe.
    if (::fork() == 0) {
        char buffer[4096];
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    return pid;
}

struct CurlTar {
    Measured run;
    int files = 0;
};

// The same bytes and files without the app: curl posts the download request
// to the running server, tar extracts the files the import wrote, one sync
// carries them to the disk.
CurlTar MeasureCurlTar(const fs::path& dir, const laundry::SeedResult& codes, int port) {
    CurlTar result;
    const fs::path backup = dir / "device-net" / "Linen_XML" / "Backup_XML";
    for (const auto& entry : fs::directory_iterator(backup)) {
        if (entry.is_regular_file())
            ++result.files;
    }
    const std::string tarFile = (dir / "files.tar").string();
    const std::string pack = "tar -cf '" + tarFile + "' -C '" + backup.string() + "' .";
    if (std::system(pack.c_str()) != 0)
        return result;
    CSoapRequest request;
    BuildDownloadRequest(request, DownloadAction(), OrvikNamespace(), OrvikPrefix(),
                         QString::fromStdString(codes.plantCode),
                         QString::fromStdString(codes.pdaCode), ProtocolVersion());
    const std::string requestFile = (dir / "request.xml").string();
    std::ofstream(requestFile, std::ios::binary) << request.Message().toStdString();
    const fs::path target = dir / "curl-tar";
    fs::remove_all(target);
    const std::string script =
        "curl -sS --http1.0 -o '" + (dir / "curl-answer.xml").string() + "' --data-binary @'" +
        requestFile +
        "' -H 'Content-Type: text/xml; charset=utf-8' -H 'SOAPAction: \"mervoTransferFixedInfo5\"' "
        "'http://127.0.0.1:" +
        std::to_string(port) + "/webservice2/OrvikWebService2?WSDL' && mkdir -p '" +
        target.string() + "' && tar -xf '" + tarFile + "' -C '" + target.string() +
        "' && sync -f '" + target.string() + "'";
    result.run = RunMeasured({"/bin/sh", "-c", script}, (dir / "curl-tar.log").string());
    fs::remove_all(target);
    return result;
}

// Child mode: pugixml parses the answer into a DOM.
int DomParse(const char* file) {
    pugi::xml_document doc;
    const auto result = doc.load_file(file);
    return result ? 0 : 1;
}

// Child mode: the import from a saved answer, as the transport and the
// answer reader do it, without a socket.
int OfflineImport(int argc, char** argv, const char* answerFile, const char* deviceRoot) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr), in(stdin);
    CtlIo io{out, err, in};
    CtlSession session(QString::fromLocal8Bit(deviceRoot), io);
    const QString prefix = session.Prefix();
    QFile download(Platform::Fs().hostPath(DownloadFilePath(prefix)));
    if (!download.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 2;
    }
    CDownloadStream stream(&download);
    QFile answer(QString::fromLocal8Bit(answerFile));
    if (!answer.open(QIODevice::ReadOnly)) {
        return 2;
    }
    char block[8192];
    for (qint64 n; (n = answer.read(block, sizeof block)) > 0;) {
        if (!stream.Feed(block, n)) {
            return 3;
        }
    }
    if (!stream.Finish()) {
        return 3;
    }
    download.close();
    ProductCursor cursor;
    const int status = ImportDownloadAnswer(stream.TakeHeadUtf8(), true, prefix, false, cursor);
    return status == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dom") {
        return DomParse(argv[2]);
    }
    if (argc == 4 && std::string(argv[1]) == "--offline-import") {
        return OfflineImport(argc, argv, argv[2], argv[3]);
    }
    std::vector<int> sizes = {10, 100, 1000};
    fs::path work = fs::temp_directory_path() / "mervo-bench-import";
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc || (arg != "--sizes" && arg != "--work")) {
            // A long run should not start on a mistyped option.
            std::fprintf(stderr, "usage: bench_import [--sizes 10,100,1000] [--work DIR]\n");
            return 2;
        }
        if (arg == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');) {
                sizes.push_back(std::stoi(item));
            }
        } else if (arg == "--work") {
            work = argv[i + 1];
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    fs::remove_all(work);
    fs::create_directories(work);

    // Bytes of answer per synthetic customer, from a small laundry.
    double perCustomer = 0;
    {
        const std::string db = (work / "calibrate.db").string();
        laundry::Db seed(db, laundry::Db::Mode::Create);
        const auto codes = laundry::SeedSynthetic(seed, 20);
        perCustomer = SaveAnswer(db, codes.plantCode, (work / "calibrate.xml").string()) / 20.0;
    }

    std::printf("%-6s %10s %7s | %9s %9s | %10s %13s | %9s %9s | %9s %9s | %11s %11s | %12s\n",
                "target", "answer MB", "files", "net s", "net MiB", "curl+tar s", "net/curl+tar",
                "file s", "file MiB", "DOM s", "DOM MiB", "file/DOM t", "net/DOM t",
                "peak/answer");
    for (int mb : sizes) {
        const fs::path dir = work / (std::to_string(mb) + "MB");
        fs::create_directories(dir);
        const std::string db = (dir / "laundry.db").string();
        const int customers = std::max(1, static_cast<int>(mb * 1e6 / perCustomer + 0.5));
        laundry::SeedResult codes;
        {
            laundry::Db seed(db, laundry::Db::Mode::Create);
            codes = laundry::SeedSynthetic(seed, customers);
        }
        const std::string answer = (dir / "answer.xml").string();
        const double answerMB = SaveAnswer(db, codes.plantCode, answer) / 1e6;

        int port = 0;
        const pid_t server = StartServer(db, &port);
        WriteProperties(dir / "device-net", codes.plantCode, codes.pdaCode, port);
        const Measured net = RunMeasured(
            {MERVOCTL_PATH, "--device-root", (dir / "device-net").string(), "import", "--yes"},
            (dir / "mervoctl.log").string());
        const CurlTar floor = MeasureCurlTar(dir, codes, port);
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);

        WriteProperties(dir / "device-file", codes.plantCode, codes.pdaCode, port);
        const Measured file =
            RunMeasured({Self(), "--offline-import", answer, (dir / "device-file").string()},
                        (dir / "offline.log").string());
        const Measured dom = RunMeasured({Self(), "--dom", answer}, (dir / "dom.log").string());

        std::printf("%4dMB %10.1f %7d | %9.2f %9.1f | %10.2f %13.2f | %9.2f %9.1f | %9.2f %9.1f | "
                    "%11.2f %11.2f | %12.3f%s\n",
                    mb, answerMB, floor.files, net.seconds, net.peakMiB, floor.run.seconds,
                    net.seconds / floor.run.seconds, file.seconds, file.peakMiB, dom.seconds,
                    dom.peakMiB, file.seconds / dom.seconds, net.seconds / dom.seconds,
                    std::max(net.peakMiB, file.peakMiB) / (answerMB / 1.048576),
                    net.status || file.status || dom.status || floor.run.status
                        ? "  (a run failed: see the logs)"
                        : "");
        std::fflush(stdout);
        fs::remove_all(dir / "device-net");
        fs::remove_all(dir / "device-file");
    }
    return 0;
}
