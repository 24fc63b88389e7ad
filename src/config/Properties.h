#pragma once

#include <QString>

#include <span>

// The eighteen settings of the properties file, in file order, followed by
// the ticket printer's and the secure connection's, which the file holds
// only when they are set. Flags
// are "Y" or "N"; every test compares with "Y".
struct CProperties {
    QString Storagelocation;  // empty: main memory
    QString Language;
    QString ShowNormStockLevel;
    QString ShowScreenKeyboard;
    QString PlantCode;
    QString PDA;
    QString HostIP;
    QString PortNumber;
    QString AutomaticExport;
    QString ConfirmOrders;
    QString Fixed;
    QString BDE;
    QString WarPath;
    QString ScanCustomerID;
    QString AllowProdChangeSeq;
    QString ScanDepartmentID;
    QString AllowPrint;
    QString DebugModeActive;
    // Where the allocation ticket goes: "PDF" (also when empty: a file in
    // the Tickets folder of the data folder), "Printer" (a printer of the
    // system) or "EscPos" (a portable thermal printer).
    QString TicketPrinter;
    QString PrinterName;  // the system printer's queue; empty: the default printer
    QString EscPosPort;   // device file or "host:port"; empty: 127.0.0.1:9100
    QString EscPosDpi;    // the thermal printer's dots per inch; empty: 203
    // "Y": the laundry server is reached over HTTPS, its certificate and host
    // name verified; anything else: plain HTTP.
    QString UseHttps;
    // The certificate file (PEM) of the laundry's own authority, a path of
    // the system; empty: the system's authorities.
    QString CaFile;
};

// A key of the file and its field.
struct PropertyKey {
    const char16_t* prefix;  // the key followed by "="
    QString CProperties::*value;
    QString Name() const;  // the key alone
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
// Writes the file: one "Key=value\n" line per non-empty value, in file
// order (an empty storage location is left out too; reading takes a missing
// key as main memory). False when it could not be written.
bool WriteProperties(const CProperties& values);
// As WriteProperties, main memory spelled out as "\" so that the key stays
// in the file (as reading rewrites it).
bool WriteWithMainMemoryMark(CProperties values);
// Reads the file into *values with the defaults applied, creating or
// rewriting the file (storage location detected for a new or empty file). A value
// read back as "\" for the storage location means main memory (empty).
// ConfirmOrders keeps what the file held, even when the rewrite filled in "A".
void ReadProperties(CProperties* values);
// The settings of a file's text with the defaults applied, as ReadProperties
// takes them (ConfirmOrders "A" when missing, as the rewrite stores it);
// nothing is written.
CProperties ParseProperties(const QString& text);
// The settings a new device starts with (storage location detected).
CProperties NewDeviceProperties();

// Where a new device keeps its data: empty when the main memory's
// "\Linen_XML" holds an XML file, else the first storage card whose
// "\Linen_XML" does, else empty.
QString DetectStoragelocation();
