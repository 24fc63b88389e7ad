#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A Y/N setting. On only when the file says exactly "Y". "N" is off by
// choice, which two rules tell apart from a missing or any other value: the
// log is written unless it is "N", and only "N" puts the soft keyboard away.
struct Flag {
    enum State : std::uint8_t { Unset, Yes, No };
    State state = Unset;

    static constexpr Flag Of(bool on) { return {on ? Yes : No}; }
    constexpr bool IsOn() const { return state == Yes; }
    constexpr bool IsOff() const { return state == No; }
    friend constexpr bool operator==(Flag, Flag) = default;
};

// When the orders of an export are confirmed. Unset: the file held neither
// "A", "Y" nor "N" (a missing key keeps that meaning until the next start,
// although the rewrite stores "A").
enum class OrderConfirmation : std::uint8_t { Unset, Ask, Now, Later };

// Where the allocation ticket goes: a PDF file in the Tickets folder of the
// data folder (also for an empty or unknown kind), a printer of the system,
// or a portable thermal printer.
enum class TicketPrinterKind : std::uint8_t { Pdf, Printer, EscPos };

// How many keys the file knows.
inline constexpr std::size_t kPropertyCount = 24;
// One text per key, in file order: the values as the file spells them, with
// the defaults applied and main memory as an empty storage location.
using PropertyTexts = std::array<QString, kPropertyCount>;

// The settings as the program uses them: the eighteen of the properties
// file, in file order, followed by the ticket printer's and the secure
// connection's, which the file holds only when they are set. Only this
// unit reads and writes their texts.
struct CProperties {
    QString Storagelocation;  // empty: main memory
    QString Language;
    Flag ShowNormStockLevel;
    Flag ShowScreenKeyboard;
    QString PlantCode;
    QString PDA;
    QString HostIP;
    int PortNumber = 0;  // 0: none
    Flag AutomaticExport;
    OrderConfirmation ConfirmOrders = OrderConfirmation::Unset;
    Flag Fixed;
    Flag BDE;
    QString WarPath;
    Flag ScanCustomerID;
    Flag AllowProdChangeSeq;
    Flag ScanDepartmentID;
    Flag AllowPrint;
    Flag DebugModeActive;
    TicketPrinterKind TicketPrinter = TicketPrinterKind::Pdf;
    QString PrinterName;  // the system printer's queue; empty: the default printer
    QString EscPosPort;   // device file or "host:port"; empty: 127.0.0.1:9100
    int EscPosDpi = 0;    // the thermal printer's dots per inch; 0: its default
    // The laundry server is reached over HTTPS, its certificate and host name
    // verified; otherwise plain HTTP.
    Flag UseHttps;
    // The certificate file (PEM) of the laundry's own authority, a path of
    // the system; empty: the system's authorities.
    QString CaFile;

    // Each key's text as it was read. A text the fields cannot hold as
    // spelled ("y", "8080\r", "pdf ") is written back unchanged as long as
    // its field still holds what the text reads as; a changed field is
    // written in its own spelling.
    PropertyTexts fileTexts;
};

// A key of the file.
struct PropertyKey {
    const char16_t* prefix;     // the key followed by "="
    QString Name() const;       // the key alone
    std::size_t Index() const;  // its place in PropertyTexts
    bool IsFlag() const;        // its setting is a Flag
};
// Every key, in file order.
std::span<const PropertyKey> PropertyKeys();

// Device path of the properties file: the module path with every "exe"
// replaced by "properties" (case-sensitive, wherever it occurs).
QString PropertiesFilePath();
QString PropertiesFilePath(const QString& modulePath);
// The program's folder: the module path cut before its last backslash ("\" without one).
QString ApplicationFolder();
QString ApplicationFolder(const QString& modulePath);
// Storage prefix of the data store: "\" + location when not empty, else empty.
QString StoragePrefix(const QString& storagelocation);

// The value after the first occurrence of prefix ("Language=") up to the
// next line feed or the end; empty when the prefix does not occur. Nothing trimmed.
QString GetPropertyValue(const QString& text, const QString& prefix);

// The texts of a file with the defaults applied, as ReadProperties takes them
// (ConfirmOrders "A" when missing, as the rewrite stores it); nothing is written.
PropertyTexts ParsePropertyTexts(const QString& text);
// The settings the texts stand for, remembering the texts.
CProperties PropertiesFromTexts(const PropertyTexts& texts);
// The texts the settings are written as.
PropertyTexts TextsOf(const CProperties& values);

// Writes the file: one "Key=value\n" line per non-empty value, in file
// order (an empty storage location is left out too; reading takes a missing
// key as main memory). False when it could not be written.
bool WriteProperties(const PropertyTexts& texts);
bool WriteProperties(const CProperties& values);
// As WriteProperties, main memory spelled out as "\" so that the key stays
// in the file (as reading rewrites it).
bool WriteWithMainMemoryMark(PropertyTexts texts);
bool WriteWithMainMemoryMark(const CProperties& values);
// Reads the file into *values with the defaults applied, creating or
// rewriting the file (storage location detected for a new or empty file). A value
// read back as "\" for the storage location means main memory (empty).
// ConfirmOrders keeps what the file held, even when the rewrite filled in "A".
void ReadProperties(CProperties* values);
// The settings a new device starts with (storage location detected).
CProperties NewDeviceProperties();

// Where a new device keeps its data: empty when the main memory's
// "\Linen_XML" holds an XML file, else the first storage card whose
// "\Linen_XML" does, else empty.
QString DetectStoragelocation();
