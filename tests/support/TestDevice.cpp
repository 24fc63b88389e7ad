#include "support/TestDevice.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestDevice::TestDevice()
    : m_root(m_dir.path()),
      m_fs(std::make_unique<DeviceFs>(m_root)),
      m_clock(QDateTime(QDate(2026, 3, 4), QTime(10, 30, 0))),
      m_locale(QLocale(QLocale::English, QLocale::UnitedStates)) {
    // The program is installed: its folder is there, as on the handheld.
    QDir().mkpath(m_fs->hostPath(ApplicationFolder()));
    Platform::Install(m_fs.get(), &m_clock, &m_locale, &m_prompts);
    // Every test starts with the log on, whatever setting an earlier test's
    // session left behind.
    SetLogSwitch({});
}

TestDevice::~TestDevice() {
    // Leave no dangling service behind: the next test installs its own.
    static DeviceFs nowhere(QDir::tempPath() + QStringLiteral("/mervo-no-device"));
    static FixedClock stopped(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    static DeviceLocale plain(QLocale::c());
    static ScriptedPrompts silent;
    Platform::Install(&nowhere, &stopped, &plain, &silent);
}

void TestDevice::useRoot(const QString& hostRoot) {
    m_root = hostRoot;
    m_fs = std::make_unique<DeviceFs>(hostRoot);
    Platform::Install(m_fs.get(), nullptr, nullptr, nullptr);
}

void TestDevice::write(const QString& devicePath, const QByteArray& bytes) {
    const QString host = m_fs->hostPath(devicePath);
    QDir().mkpath(QFileInfo(host).absolutePath());
    ASSERT_TRUE(m_fs->writeAtomically(devicePath, bytes)) << devicePath.toStdString();
}

void TestDevice::makeDirs(const QString& devicePath) {
    ASSERT_TRUE(QDir().mkpath(m_fs->hostPath(devicePath))) << devicePath.toStdString();
}

QByteArray TestDevice::read(const QString& devicePath) const {
    QByteArray bytes;
    m_fs->readAll(devicePath, &bytes);
    return bytes;
}

QByteArray Fixture(const QString& relativePath) {
    QFile f(QStringLiteral(MERVO_FIXTURES_DIR "/") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
