#pragma once

#include <QString>

// The eighteen settings of the properties file, in file order, followed by
// the ticket printer's, which the file holds only when they are set. Flags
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
};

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
// Reads the file into *values with the defaults applied, creating or
// rewriting the file (storage location detected for a new or empty file). A value
// read back as "\" for the storage location means main memory (empty).
// ConfirmOrders keeps what the file held, even when the rewrite filled in "A".
void ReadProperties(CProperties* values);

// Where a new device keeps its data: empty when the main memory's
// "\Linen_XML" holds an XML file, else the first storage card whose
// "\Linen_XML" does, else empty.
QString DetectStoragelocation();
