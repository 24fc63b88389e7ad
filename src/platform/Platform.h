#pragma once

#include <QString>

class Clock;
class DeviceFs;
class DeviceLocale;
class Prompts;

// The handheld's services, reachable from everywhere as on the device. The
// application installs the real ones at start-up; tests install their own
// (a temporary device root, a fixed clock, a pinned locale, scripted prompts).
namespace Platform {

DeviceFs& Fs();
Clock& Now();
DeviceLocale& Locale();
Prompts& Ui();

// Each pointer replaces the current service when not null; not owned.
void Install(DeviceFs* fs, Clock* clock, DeviceLocale* locale, Prompts* prompts);

// The program's own file on the device.
inline QString ModulePath() {
    return QStringLiteral("\\Program Files\\Mervo\\Mervo.exe");
}

}  // namespace Platform
