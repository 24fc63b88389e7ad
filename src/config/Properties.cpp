#include "config/Properties.h"

#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"

#include <QDebug>

#include <iterator>

namespace {

using Field = PropertyKey;

// File order; a line is the prefix, the value and a line feed.
const Field kFields[] = {
    {u"Storagelocation=", &CProperties::Storagelocation},
    {u"Language=", &CProperties::Language},
    {u"ShowNormStockLevel=", &CProperties::ShowNormStockLevel},
    {u"ShowScreenKeyboard=", &CProperties::ShowScreenKeyboard},
    {u"PlantCode=", &CProperties::PlantCode},
    {u"PDA=", &CProperties::PDA},
    {u"HostIP=", &CProperties::HostIP},
    {u"PortNumber=", &CProperties::PortNumber},
    {u"AutomaticExport=", &CProperties::AutomaticExport},
    {u"ConfirmOrders=", &CProperties::ConfirmOrders},
    {u"Fixed=", &CProperties::Fixed},
    {u"BDE=", &CProperties::BDE},
    {u"WarPath=", &CProperties::WarPath},
    {u"ScanCustomerID=", &CProperties::ScanCustomerID},
    {u"AllowProdChangeSeq=", &CProperties::AllowProdChangeSeq},
    {u"ScanDepartmentID=", &CProperties::ScanDepartmentID},
    {u"AllowPrint=", &CProperties::AllowPrint},
    {u"DebugModeActive=", &CProperties::DebugModeActive},
    {u"TicketPrinter=", &CProperties::TicketPrinter},
    {u"PrinterName=", &CProperties::PrinterName},
    {u"EscPosPort=", &CProperties::EscPosPort},
    {u"EscPosDpi=", &CProperties::EscPosDpi},
    {u"UseHttps=", &CProperties::UseHttps},
    {u"CaFile=", &CProperties::CaFile},
};

// In the file "\" stands for main memory, which the program holds as empty.
const QString kMainMemory = QStringLiteral("\\");

QString FolderOf(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? kMainMemory : path.left(cut);
}

void DefaultIfEmpty(QString* value, const char16_t* fallback) {
    if (value->isEmpty())
        *value = QString::fromUtf16(fallback);
}

}  // namespace

std::span<const PropertyKey> PropertyKeys() {
    return kFields;
}

QString PropertyKey::Name() const {
    const QString text = QString::fromUtf16(prefix);
    return text.left(text.size() - 1);
}

QString PropertiesFilePath(const QString& modulePath) {
    QString path = modulePath;
    return path.replace(QStringLiteral("exe"), QStringLiteral("properties"), Qt::CaseSensitive);
}

QString PropertiesFilePath() {
    return PropertiesFilePath(Platform::ModulePath());
}

QString ApplicationFolder(const QString& modulePath) {
    return FolderOf(modulePath);
}

QString ApplicationFolder() {
    return ApplicationFolder(Platform::ModulePath());
}

QString StoragePrefix(const QString& storagelocation) {
    return storagelocation.isEmpty() ? QString() : kMainMemory + storagelocation;
}

QString GetPropertyValue(const QString& text, const QString& prefix) {
    const qsizetype at = text.indexOf(prefix, 0, Qt::CaseSensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + prefix.size();
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

bool WriteProperties(const CProperties& values) {
    QString text;
    for (const Field& field : kFields) {
        const QString& value = values.*field.value;
        if (!value.isEmpty())
            text += QString::fromUtf16(field.prefix) + value + QLatin1Char('\n');
    }
    const QString path = PropertiesFilePath();
    // A fresh device has no program folder yet.
    DeviceFs& fs = Platform::Fs();
    fs.makeDir(FolderOf(path));
    // A value outside the code page would be read back as another one.
    const std::optional<QByteArray> bytes = ToDevicePlain(text);
    if (!bytes) {
        qWarning().noquote() << "A setting holds a character the device cannot store; not saved";
        return false;
    }
    return fs.writeAtomically(path, *bytes);
}

bool WriteWithMainMemoryMark(CProperties values) {
    if (values.Storagelocation.isEmpty())
        values.Storagelocation = kMainMemory;
    return WriteProperties(values);
}

QString DetectStoragelocation() {
    DeviceFs& fs = Platform::Fs();
    if (!fs.find(QStringLiteral("\\Linen_XML\\*.xml")).isEmpty())
        return {};
    for (const QString& card : fs.storageCards()) {
        if (!fs.find(card + QStringLiteral("\\Linen_XML\\*.xml")).isEmpty())
            return card;
    }
    return {};
}

CProperties NewDeviceProperties() {
    CProperties defaults;
    defaults.Storagelocation = DetectStoragelocation();
    defaults.Language = QStringLiteral("English");
    defaults.ShowNormStockLevel = QStringLiteral("Y");
    defaults.ShowScreenKeyboard = QStringLiteral("Y");
    defaults.AutomaticExport = QStringLiteral("N");
    defaults.ConfirmOrders = QStringLiteral("A");
    defaults.Fixed = QStringLiteral("N");
    defaults.BDE = QStringLiteral("N");
    defaults.ScanCustomerID = QStringLiteral("N");
    defaults.AllowProdChangeSeq = QStringLiteral("N");
    defaults.ScanDepartmentID = QStringLiteral("N");
    defaults.AllowPrint = QStringLiteral("N");
    defaults.DebugModeActive = QStringLiteral("N");
    return defaults;
}

CProperties ParseProperties(const QString& text) {
    CProperties read;
    for (const Field& field : kFields)
        read.*field.value = GetPropertyValue(text, QString::fromUtf16(field.prefix));
    if (read.Storagelocation == kMainMemory)
        read.Storagelocation.clear();
    DefaultIfEmpty(&read.Language, u"English");
    DefaultIfEmpty(&read.ShowNormStockLevel, u"Y");
    DefaultIfEmpty(&read.ShowScreenKeyboard, u"Y");
    DefaultIfEmpty(&read.Fixed, u"N");
    DefaultIfEmpty(&read.AutomaticExport, u"N");
    DefaultIfEmpty(&read.ConfirmOrders, u"A");
    return read;
}

void ReadProperties(CProperties* values) {
    QByteArray bytes;
    // An empty file holds no settings at all: it is set up like a new one,
    // flags written "N" included.
    if (!Platform::Fs().readAll(PropertiesFilePath(), &bytes) || bytes.isEmpty()) {
        const CProperties defaults = NewDeviceProperties();
        // Not written or not: the values stay in force for this run.
        WriteWithMainMemoryMark(defaults);
        *values = defaults;
        return;
    }

    const QString text = FromDeviceBytes(bytes);
    CProperties read = ParseProperties(text);
    WriteWithMainMemoryMark(read);
    // The file now says "A" for a missing ConfirmOrders, but this run keeps
    // what was read, so the settings screen shows its first choice.
    read.ConfirmOrders = GetPropertyValue(text, QStringLiteral("ConfirmOrders="));
    *values = read;
}
