#pragma once

#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "support/ScriptedPrompts.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh device for one test: a temporary device root, a clock pinned to
// Wednesday 2026-03-04 10:30:00, the en_US locale and scripted prompts, all
// installed as the platform's services for the test's duration.
class TestDevice {
public:
    TestDevice();
    ~TestDevice();

    DeviceFs& fs() { return *m_fs; }
    FixedClock& clock() { return m_clock; }
    DeviceLocale& locale() { return m_locale; }
    ScriptedPrompts& prompts() { return m_prompts; }
    QString root() const { return m_root; }
    // Moves the device onto another host folder (a small disk of its own).
    void useRoot(const QString& hostRoot);

    // Device-path helpers for short tests.
    void write(const QString& devicePath, const QByteArray& bytes);
    // Creates the folder with every missing parent (the device's own
    // create-folder makes one level only).
    void makeDirs(const QString& devicePath);
    QByteArray read(const QString& devicePath) const;
    bool exists(const QString& devicePath) const { return m_fs->exists(devicePath); }

private:
    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<DeviceFs> m_fs;
    FixedClock m_clock;
    DeviceLocale m_locale;
    ScriptedPrompts m_prompts;
};

// Reads a file of tests/fixtures (path relative to that folder).
QByteArray Fixture(const QString& relativePath);

// A gtest fixture owning a TestDevice.
class DeviceTest : public ::testing::Test {
protected:
    TestDevice device;
};
