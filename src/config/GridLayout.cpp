/*
 * Stores and reads the department list's layout text in one file under the given storage prefix,
 * converted to the device code page on write and back from it on read.
 */
#include "config/GridLayout.h"

#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <optional>

namespace {

QString GridLayoutPath(const QString& prefix) {
    return prefix + QStringLiteral("\\Linen_XML\\Log\\PropertyGrid.txt");
}

}  // namespace

bool WriteGridLayout(const QString& prefix, const QString& text) {
    const std::optional<QByteArray> bytes = ToDevicePlain(text);
    // When the text holds a character the code page cannot represent, nothing is written and false
    // is returned.
    return bytes && Platform::Fs().writeAtomically(GridLayoutPath(prefix), *bytes);
}

QString ReadGridLayout(const QString& prefix) {
    QByteArray bytes;
    if (!Platform::Fs().readAll(GridLayoutPath(prefix), &bytes))
        return {};
    return FromDeviceBytes(bytes);
}
