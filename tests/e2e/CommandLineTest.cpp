// The programs as a terminal, a script or a service runs them: --version
// answers, and nothing is printed that was not asked for, also where the
// session has no runtime folder (ssh, cron, a service).
#include "support/TestDevice.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs each built program as a child process in an environment with no display and no runtime
// folder, then checks its exit code, standard output and standard error. Start gathers all three
// into a Finished, with -1 as status when the program did not exit normally. The version test
// walks the three programs, and the device test runs a status query against a fresh device root.
struct Finished {
    int status = -1;
    QString out;
    QString err;
};

Finished Start(const QString& program, const QStringList& arguments) {
    QProcess process;
    // These session variables are removed so the child sees neither a runtime folder nor a
    // display, as under ssh, cron or a service; any warning Qt printed about them would land in
    // err and fail the checks.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    Finished run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(CommandLine, EveryProgramTellsItsVersionQuietly) {
    const std::pair<const char*, const char*> programs[] = {
        {MERVOCTL_PATH, "mervoctl"},
        {MERVO_PATH, "mervo"},
        {LAUNDRY_SERVER_PATH, "laundry-server"}};
    for (const auto& [path, name] : programs) {
        SCOPED_TRACE(name);
        const Finished run = Start(QString::fromUtf8(path), {QStringLiteral("--version")});
        EXPECT_EQ(run.status, 0);
        // For the name mervo this expects exactly "mervo ", then MERVO_VERSION, then one newline,
        // with nothing else on either channel.
        EXPECT_EQ(run.out, QString::fromLatin1(name) + QStringLiteral(" " MERVO_VERSION "\n"));
        EXPECT_EQ(run.err, QString());
    }
}

TEST_F(DeviceTest, MervoctlPrintsNoQtWarningWithoutARuntimeFolder) {
    const Finished run =
        Start(QStringLiteral(MERVOCTL_PATH),
              {QStringLiteral("--device-root"), device.root(), QStringLiteral("status")});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("No catalog on the device.")));
    EXPECT_EQ(run.err, QString());
}

}  // namespace
