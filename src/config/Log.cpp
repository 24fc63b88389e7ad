#include "config/Log.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"

#include <QDebug>

#include <algorithm>

namespace {

std::function<bool()>& LogSwitch() {
    static std::function<bool()> source;
    return source;
}

QString LogFolder(const QString& prefix) {
    return prefix + QStringLiteral("\\Linen_XML\\Log\\");
}

QString TimeStamp() {
    const QDateTime now = Platform::Now().now();
    // The whole short date, even where a four-digit year makes it longer
    // than the device's date buffer: a cut date would be misleading.
    return Platform::Locale().shortDate(now.date()) + QStringLiteral("     ") +
           Platform::Locale().time(now.time());
}

bool HasMatch(const QString& pattern) {
    return Platform::Fs().hasMatch(pattern);
}

}  // namespace

void SetLogSwitch(std::function<bool()> logOn) {
    LogSwitch() = std::move(logOn);
}

namespace {

void AppendLine(const QString& prefix, const QString& text, bool timeStamp, int indent) {
    QString line;
    if (timeStamp)
        line = TimeStamp();
    line += QString(1 + std::clamp(indent, 0, 3), QLatin1Char('\t'));
    line += text;
    line += QLatin1Char('\n');
    // Logging never stops the caller: a missing folder or a full card just
    // loses the line.
    Platform::Fs().append(LogFolder(prefix) + QStringLiteral("Mervo.log"),
                          ToDeviceLogBytes(line));
}

}  // namespace

void WriteLog(const QString& prefix, const QString& text, bool timeStamp, int indent) {
    if (LogSwitch() && !LogSwitch()())
        return;
    AppendLine(prefix, text, timeStamp, indent);
}

void WriteFailureLog(const QString& prefix, const QString& text) {
    qWarning().noquote() << text;
    AppendLine(prefix, text, true, 0);
}

bool HasFiveFieldXmlFiles(const QString& folder) {
    return HasMatch(folder + QStringLiteral("*_*_*_*_*.xml"));
}

bool HasXmlFiles(const QString& folder) {
    return HasMatch(folder + QStringLiteral("*.xml"));
}
