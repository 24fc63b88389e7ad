/*
 * Reads, fills in and writes the properties file, and converts between its key texts and the
 * CProperties fields. Two parallel tables, kKeys and kFields, give each key its position, and
 * FieldOf builds each field's spell, read and compare functions from the member's type through the
 * Spelled and Read overloads. ReadProperties loads the file, ParsePropertyTexts takes one value
 * per key and applies the defaults, the file is rewritten in key order, and PropertiesFromTexts
 * fills the fields while keeping the raw texts. When writing, TextsOf keeps each raw text whose
 * field is unchanged, and WriteProperties leaves out every empty value.
 */
#include "config/Properties.h"

#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/TextUtil.h"

#include <QDebug>

#include <type_traits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Each kind of setting in the file's spelling and back. A text that is not
// one of the spellings reads as the kind's neutral value.
QString Spelled(const QString& value) {
    return value;
}
void Read(const QString& text, QString* value) {
    *value = text;
}

QString Spelled(Flag flag) {
    // Unset spells as empty, so WriteProperties leaves the key out of the file.
    return flag.IsOn() ? u"Y"_s : flag.IsOff() ? u"N"_s : QString();
}
// The match is exact and case-sensitive: "y", " Y" or an empty text reads as Unset.
void Read(const QString& text, Flag* flag) {
    *flag = {text == u"Y" ? Flag::Yes : text == u"N" ? Flag::No : Flag::Unset};
}

// A number; 0 stands for none and is left out.
QString Spelled(int number) {
    // Only zero is dropped; a negative number is written as it is.
    return number == 0 ? QString() : QString::number(number);
}
void Read(const QString& text, int* number) {
    *number = ParseInt(text);
}

// Unset has no letter here, so its Spelled result is empty and the key is left out when written.
const std::pair<OrderConfirmation, const char16_t*> kConfirmations[] = {
    {OrderConfirmation::Ask, u"A"},
    {OrderConfirmation::Now, u"Y"},
    {OrderConfirmation::Later, u"N"},
};
QString Spelled(OrderConfirmation confirmation) {
    for (const auto& [value, text] : kConfirmations) {
        if (value == confirmation)
            return QString::fromUtf16(text);
    }
    return {};
}
// Starting at Unset means a text that matches no letter, the empty text included, stays Unset.
void Read(const QString& text, OrderConfirmation* confirmation) {
    *confirmation = OrderConfirmation::Unset;
    for (const auto& [value, spelled] : kConfirmations) {
        if (text == spelled)
            *confirmation = value;
    }
}

// PDF is what an empty value means, so it is not written.
QString Spelled(TicketPrinterKind kind) {
    switch (kind) {
        case TicketPrinterKind::Printer:
            return u"Printer"_s;
        case TicketPrinterKind::EscPos:
            return u"EscPos"_s;
        case TicketPrinterKind::Pdf:
            break;
    }
    return {};
}
void Read(const QString& text, TicketPrinterKind* kind) {
    // Trimmed and case-insensitive, so "pdf " or "escpos" read as a known kind; any other text,
    // empty included, reads as Pdf.
    const QString name = text.trimmed();
    *kind = name.compare(u"Printer"_s, Qt::CaseInsensitive) == 0  ? TicketPrinterKind::Printer
            : name.compare(u"EscPos"_s, Qt::CaseInsensitive) == 0 ? TicketPrinterKind::EscPos
                                                                  : TicketPrinterKind::Pdf;
}

// A key's field: its spelling, how a text is read into it, and whether it
// still holds what a text reads as.
struct Field {
    // True when the member is a Flag; PropertyKey::IsFlag reports it.
    bool flag;
    QString (*spelled)(const CProperties&);
    void (*read)(const QString&, CProperties*);
    // Reads the text into a copy of the member and compares the copy with the member.
    bool (*holds)(const CProperties&, const QString&);
};

// Member is a pointer to a CProperties member. Its type selects the Spelled and Read overloads,
// and because the lambdas capture nothing they convert to Field's plain function pointers.
template <auto Member>
constexpr Field FieldOf() {
    using Value = std::remove_cvref_t<decltype(std::declval<CProperties>().*Member)>;
    return {std::is_same_v<Value, Flag>, [](const CProperties& p) { return Spelled(p.*Member); },
            [](const QString& text, CProperties* p) { Read(text, &(p->*Member)); },
            [](const CProperties& p, const QString& text) {
                // Example: a Flag read from "y" is Unset. Reading "y" again gives Unset, which is
                // equal, so "y" is written back; once the field is set to Yes the two differ and
                // "Y" is written.
                auto value = p.*Member;
                Read(text, &value);
                return value == p.*Member;
            }};
}

// File order; a line is the prefix, the value and a line feed.
const PropertyKey kKeys[] = {
    {u"Storagelocation="},
    {u"Language="},
    {u"ShowNormStockLevel="},
    {u"ShowScreenKeyboard="},
    {u"PlantCode="},
    {u"PDA="},
    {u"HostIP="},
    {u"PortNumber="},
    {u"AutomaticExport="},
    {u"ConfirmOrders="},
    {u"Fixed="},
    {u"BDE="},
    {u"WarPath="},
    {u"ScanCustomerID="},
    {u"AllowProdChangeSeq="},
    {u"ScanDepartmentID="},
    {u"AllowPrint="},
    {u"DebugModeActive="},
    {u"TicketPrinter="},
    {u"PrinterName="},
    {u"EscPosPort="},
    {u"EscPosDpi="},
    {u"UseHttps="},
    {u"CaFile="},
};
// The fields of the keys, in the same order.
const Field kFields[] = {
    FieldOf<&CProperties::Storagelocation>(),
    FieldOf<&CProperties::Language>(),
    FieldOf<&CProperties::ShowNormStockLevel>(),
    FieldOf<&CProperties::ShowScreenKeyboard>(),
    FieldOf<&CProperties::PlantCode>(),
    FieldOf<&CProperties::PDA>(),
    FieldOf<&CProperties::HostIP>(),
    FieldOf<&CProperties::PortNumber>(),
    FieldOf<&CProperties::AutomaticExport>(),
    FieldOf<&CProperties::ConfirmOrders>(),
    FieldOf<&CProperties::Fixed>(),
    FieldOf<&CProperties::BDE>(),
    FieldOf<&CProperties::WarPath>(),
    FieldOf<&CProperties::ScanCustomerID>(),
    FieldOf<&CProperties::AllowProdChangeSeq>(),
    FieldOf<&CProperties::ScanDepartmentID>(),
    FieldOf<&CProperties::AllowPrint>(),
    FieldOf<&CProperties::DebugModeActive>(),
    FieldOf<&CProperties::TicketPrinter>(),
    FieldOf<&CProperties::PrinterName>(),
    FieldOf<&CProperties::EscPosPort>(),
    FieldOf<&CProperties::EscPosDpi>(),
    FieldOf<&CProperties::UseHttps>(),
    FieldOf<&CProperties::CaFile>(),
};
// Only the sizes are checked; kFields must also follow kKeys' order, because a key's Index selects
// its field.
static_assert(std::size(kKeys) == kPropertyCount && std::size(kFields) == kPropertyCount);

// A linear search on the exact prefix text. A prefix missing from kKeys reaches Q_UNREACHABLE, so
// only listed prefixes may be passed.
std::size_t IndexOf(const char16_t* prefix) {
    for (const PropertyKey& key : kKeys) {
        if (std::u16string_view(key.prefix) == prefix)
            return key.Index();
    }
    Q_UNREACHABLE();
}

// Looked up once, after kKeys in this unit; they index PropertyTexts.
const std::size_t kStorage = IndexOf(u"Storagelocation=");
const std::size_t kConfirmOrders = IndexOf(u"ConfirmOrders=");

// What a missing or empty value becomes when the file is read.
const std::pair<const char16_t*, const char16_t*> kDefaults[] = {
    {u"Language=", u"English"}, {u"ShowNormStockLevel=", u"Y"}, {u"ShowScreenKeyboard=", u"Y"},
    {u"Fixed=", u"N"},          {u"AutomaticExport=", u"N"},    {u"ConfirmOrders=", u"A"},
};

// In the file "\" stands for main memory, which the program holds as empty.
const QString kMainMemory = QStringLiteral("\\");

// Example: "\App\prog.exe" gives "\App", "\prog.exe" gives an empty text, and a path without a
// backslash gives "\".
QString FolderOf(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? kMainMemory : path.left(cut);
}

}  // namespace

std::span<const PropertyKey> PropertyKeys() {
    return kKeys;
}

// Drops the trailing "=": "Language=" gives "Language".
QString PropertyKey::Name() const {
    const QString text = QString::fromUtf16(prefix);
    return text.left(text.size() - 1);
}

// Pointer distance from the start of the table, so only elements of kKeys, as PropertyKeys hands
// them out, have a valid index.
std::size_t PropertyKey::Index() const {
    return static_cast<std::size_t>(this - kKeys);
}

bool PropertyKey::IsFlag() const {
    return kFields[Index()].flag;
}

// Example: "\exec\p.exe" becomes "\propertiesc\p.properties", because every occurrence is
// replaced.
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

// Example: "Storage Card" gives "\Storage Card"; main memory gives an empty prefix.
QString StoragePrefix(const QString& storagelocation) {
    return storagelocation.isEmpty() ? QString() : kMainMemory + storagelocation;
}

// The search is case-sensitive and is not tied to line starts, so the first occurrence anywhere in
// the text wins. A carriage return before the line feed stays in the value.
QString GetPropertyValue(const QString& text, const QString& prefix) {
    const qsizetype at = text.indexOf(prefix, 0, Qt::CaseSensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + prefix.size();
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// The raw texts are kept so that TextsOf can write unchanged values back exactly as they were
// read.
CProperties PropertiesFromTexts(const PropertyTexts& texts) {
    CProperties values;
    for (std::size_t i = 0; i < kPropertyCount; ++i) kFields[i].read(texts[i], &values);
    values.fileTexts = texts;
    return values;
}

// For each key this takes the read text while the field still holds what that text reads as, and
// otherwise the field's own spelling.
PropertyTexts TextsOf(const CProperties& values) {
    PropertyTexts texts;
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        const QString& read = values.fileTexts[i];
        texts[i] = kFields[i].holds(values, read) ? read : kFields[i].spelled(values);
    }
    return texts;
}

// Empty values are skipped, so Unset flags, a zero port and an empty storage location leave their
// keys out.
bool WriteProperties(const PropertyTexts& texts) {
    QString text;
    for (const PropertyKey& key : kKeys) {
        const QString& value = texts[key.Index()];
        if (!value.isEmpty())
            text += QString::fromUtf16(key.prefix) + value + QLatin1Char('\n');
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

bool WriteProperties(const CProperties& values) {
    return WriteProperties(TextsOf(values));
}

// Taken by value, so the caller's texts keep the empty location.
bool WriteWithMainMemoryMark(PropertyTexts texts) {
    if (texts[kStorage].isEmpty())
        texts[kStorage] = kMainMemory;
    return WriteProperties(texts);
}

bool WriteWithMainMemoryMark(const CProperties& values) {
    return WriteWithMainMemoryMark(TextsOf(values));
}

// Main memory is checked before any card, so an XML file there wins. With no match anywhere the
// result is empty, which also means main memory.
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

// Keys not set here, such as PDA, HostIP, PortNumber and UseHttps, stay empty, zero or Unset and
// are therefore left out when written.
CProperties NewDeviceProperties() {
    CProperties defaults;
    defaults.Storagelocation = DetectStoragelocation();
    defaults.Language = QStringLiteral("English");
    defaults.ShowNormStockLevel = Flag::Of(true);
    defaults.ShowScreenKeyboard = Flag::Of(true);
    defaults.AutomaticExport = Flag::Of(false);
    defaults.ConfirmOrders = OrderConfirmation::Ask;
    for (Flag* off :
         {&defaults.Fixed, &defaults.BDE, &defaults.ScanCustomerID, &defaults.AllowProdChangeSeq,
          &defaults.ScanDepartmentID, &defaults.AllowPrint, &defaults.DebugModeActive})
        *off = Flag::Of(false);
    return defaults;
}

// "\" is cleared before the defaults are applied, and the storage location has no default, so main
// memory stays empty.
PropertyTexts ParsePropertyTexts(const QString& text) {
    PropertyTexts read;
    for (const PropertyKey& key : kKeys)
        read[key.Index()] = GetPropertyValue(text, QString::fromUtf16(key.prefix));
    if (read[kStorage] == kMainMemory)
        read[kStorage].clear();
    // A present but empty value takes the default too: "Language=" with nothing after it reads as
    // English.
    for (const auto& [prefix, fallback] : kDefaults) {
        QString& value = read[IndexOf(prefix)];
        if (value.isEmpty())
            value = QString::fromUtf16(fallback);
    }
    return read;
}

// The order is read, parse with defaults, rewrite, then restore the raw ConfirmOrders text before
// the fields are built.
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
    PropertyTexts read = ParsePropertyTexts(text);
    // The result is not checked. The rewrite puts the keys in file order and drops those with
    // empty values.
    WriteWithMainMemoryMark(read);
    // The file now says "A" for a missing ConfirmOrders, but this run keeps
    // what was read, so the settings screen shows its first choice.
    read[kConfirmOrders] = GetPropertyValue(text, QStringLiteral("ConfirmOrders="));
    *values = PropertiesFromTexts(read);
}
