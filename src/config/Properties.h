#pragma once

#include <QString>

// The eighteen settings of the properties file, in file order. Flags are "Y"
// or "N"; every test compares with "Y".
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
};

// Device path of the properties file: the module path with every "exe"
// replaced by "properties".
QString PropertiesFilePath();
// The program's folder: the module path cut before its last backslash ("\" without one).
QString ApplicationFolder();
// Storage prefix of the data store: "\" + location when not empty, else empty.
QString StoragePrefix(const QString& storagelocation);

// The value after the first occurrence of prefix ("Language=") up to the
// next line feed or the end; empty when the prefix does not occur. Nothing trimmed.
QString GetPropertyValue(const QString& text, const QString& prefix);
// Writes the file: one "Key=value\n" line per non-empty value, in file
// order; an empty storage location is written as "\". False when it could not be written.
bool WriteProperties(const CProperties& values);
// Reads the file into *values with the defaults applied, creating or
// rewriting the file (storage location detected for a new file).
void ReadProperties(CProperties* values);
