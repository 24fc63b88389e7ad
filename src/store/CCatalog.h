#pragma once

#include "store/CCustomer.h"

#include <QString>

#include <memory>
#include <vector>

// Every customer the device may count for, with days and routes (Catalog.xml).
class CCatalog {
public:
    const std::vector<std::unique_ptr<CCustomer>>& Customers() const { return m_customers; }
    int GetCount() const { return static_cast<int>(m_customers.size()); }
    // Customer at index (from 0); null when out of range.
    CCustomer* GetAt(int index) const;
    // Appends the customer and takes ownership; answers it.
    CCustomer* AddCustomer(std::unique_ptr<CCustomer> customer);
    void RemoveAll() { m_customers.clear(); }

    // Storage prefix: "\" + location, or empty for main memory.
    void SetStoragePrefix(const QString& location);
    const QString& GetStoragePrefix() const { return m_storagePrefix; }

    // Loads the working Catalog.xml (restored from the backup copy when only
    // that exists). Answers the replenishment type of the whole file: the
    // common type (2 counted as 1), 3 when routes disagree, -2 when it holds
    // no route; -1 when there is no file (the customers are then kept). A
    // file that does not parse loads no customer and is marked damaged.
    int LoadCatalog();
    // Loads the backup copy when both copies exist (same result as
    // LoadCatalog); otherwise 0 and an empty catalog.
    int LoadBackupCatalog();
    // Writes the catalog to the device path when its content changes; false
    // when it could not be written, or the path is a damaged file this
    // catalog was loaded from (never written over).
    bool SaveCatalog(const QString& path) const;
    // Loads the catalog file at path as it is (nothing restored); same result
    // as LoadCatalog.
    int LoadFile(const QString& path);
    // Device path of the file the last load found damaged; empty when none.
    const QString& DamagedFile() const { return m_damagedFile; }

    // Replaces the customers by a deep copy of other's (candidate dates not copied).
    void CopyFrom(const CCatalog& other);

    CCustomer* FindCustomerByName(const QString& name) const;
    // CustNr of the first customer with that name; -1.0 when none.
    double FindCustomerNrByName(const QString& name) const;
    // By CustID / by CustNr; null when none.
    CCustomer* FindCustomer(double custId) const;
    CCustomer* FindCustomerByNr(double custNr) const;
    bool CustomerExists(double custId) const;
    // Removes and deletes the first customer with that CustNr.
    void RemoveCustomer(double custNr);
    // Customer by CustID, day by DayID (and route by RouteID); null when missing.
    CDay* FindDay(double custId, double dayId) const;
    CRoute* FindRoute(double routeId, double custId, double dayId) const;

    // Paths of the two copies of Catalog.xml.
    QString WorkingPath() const;
    QString BackupPath() const;

private:
    std::vector<std::unique_ptr<CCustomer>> m_customers;
    QString m_storagePrefix;
    QString m_damagedFile;
};

// The Catalog.xml text of the catalog, exactly as written.
QString BuildCatalogText(const CCatalog& catalog);
