#pragma once

#include "store/CDept.h"
#include "store/KnownFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The counts of the selected customer, day and route: the customer data file
// with its departments and CPs, and each CP's product file loaded on demand.
// Destroying it saves pending changes.
class CCustomerData {
public:
    // What the store could not do, for the program to tell the user.
    struct Notice {
        enum Kind {
            SaveFailed,     // files not written: the counts are only in memory
            SaveRecovered,  // a later save wrote everything that was pending
            DamagedFile,    // a data file does not parse; it is not written over
        };
        Kind kind = SaveFailed;
        QStringList files;          // the file names concerned
        bool productsFile = false;  // DamagedFile: a CP product file
        QString cpName;             // DamagedFile of a CP product file: the CP's name
        QString keptAs;             // DamagedFile: the name it was set aside under, if any
        bool fromBackup = false;    // DamagedFile of a CP: shown from the laundry's copy
    };

    CCustomerData() = default;
    ~CCustomerData();
    CCustomerData(const CCustomerData&) = delete;
    CCustomerData& operator=(const CCustomerData&) = delete;

    double RouteID = 0.0;
    double CustID = 0.0;
    double DayID = 0.0;
    QString RouteCode;  // key of the file names
    QString RouteDesc;
    double CustNr = 0.0;  // key of the file names
    QString CustName;
    QString CountDate;  // YYYYMMDD
    int ReplType = 0;
    int DayNr = 0;  // key of the file names
    QString DayDesc;
    QString OccYN;
    QString NegStockYN;

    const std::vector<std::unique_ptr<CDept>>& Depts() const { return m_depts; }
    int GetDeptCount() const { return static_cast<int>(m_depts.size()); }
    // Department at index (from 0); null when out of range.
    CDept* GetDept(int index) const;
    // Appends the department and takes ownership; answers it.
    CDept* AddDept(std::unique_ptr<CDept> dept);
    void RemoveAllDepts() { m_depts.clear(); }

    void SetStoragePrefix(const QString& location);
    const QString& GetStoragePrefix() const { return m_storagePrefix; }
    // Set while something is not on file: counts changed since the last
    // save, or a save that failed (retried by every later save).
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetNotifier(std::function<void(const Notice&)> notifier) {
        m_notifier = std::move(notifier);
    }

    // Switches to the customer/day/route: nothing changes (true) when the
    // keys are the current ones and *reloadRequested is false; otherwise
    // clears *reloadRequested, saves pending changes of another selection
    // (not after a download asked for the reload: its files are the new ones),
    // takes all values and loads the customer data file, answering whether
    // that succeeded (on failure no departments remain). When the pending
    // counts cannot be saved it answers false and keeps the current
    // selection with its counts. reloadRequested may be null.
    bool Select(const QString& routeCode, double custNr, int dayNr, double dayId,
                const QString& dayDesc, const QString& routeDesc, double routeId,
                const QString& custName, double custId, bool* reloadRequested);

    // 0 when the customer data file was loaded (restored from the backup
    // copy when only that exists), -1 when the keys are unset, refused, no
    // file is found or the file is damaged (left as it is, with a notice).
    int LoadCustomerData();
    // When modified, brings the customer data file and every CP's product
    // file up to date (a CP without counts loses its product file), writing
    // only files whose content changes. A damaged file is never written
    // over. True when everything is on file; otherwise the changes stay
    // pending, a failure line is logged and a notice given.
    bool SaveCustomerData();
    // 0 when the CP's products are in memory afterwards (from the working
    // file, or the server's copy in the backup folder), -1 otherwise. A
    // working file that does not parse is set aside as "<name>.damaged" and
    // the CP starts from the backup copy, with a notice.
    int LoadProducts(double deptId, double cpId);
    // Writes the CP's working product file; false when nothing was written.
    bool SaveProducts(double deptId, double cpId);
    // Deletes the CP's working product file; a missing file is no error.
    void DeleteProductsFile(double deptId, double cpId);
    // Reads the CP's products from its file into the empty CP into, as
    // LoadProducts would find them, but only reads: no file is restored,
    // written or set aside and nothing is marked changed. -1 when neither
    // file exists or the one found does not parse.
    int ReadProducts(const CDept& dept, const CCP& cp, CCP* into) const;

    CDept* FindDept(double deptId) const;
    CDept* FindDeptByNr(double deptNr) const;
    bool AnyCPStarted(bool treatMovedAsEntered = false) const;
    // True when every CP is done (also when there is none).
    bool AllCPsDone() const;
    // Before an export: in every started CP an empty quantity becomes the
    // server's quantity, and order items get the fixed-order choice.
    void CompleteQuantities();

    // File names of the selection; empty when the keys are unset or refused.
    QString CustomerDataFileName() const;
    QString ProductsFileName(double deptId, double cpId) const;

private:
    bool KeysSet() const;
    int LoadProductsOf(const CDept& dept, CCP& cp);
    // Brings one CP's working product file to what the save asks of it.
    KnownFiles::Outcome SyncProductsFile(const CDept& dept, const CCP& cp);
    // Moves a damaged working file out of the way; the new name, or empty.
    QString SetAside(const QString& folder, const QString& name);
    void Notify(const Notice& notice) const;

    std::vector<std::unique_ptr<CDept>> m_depts;
    QString m_storagePrefix;
    bool m_modified = false;
    bool m_saveFailing = false;
    KnownFiles m_known;
    std::function<void(const Notice&)> m_notifier;
};

// The customer data file text, with each CP's Status text as it stands
// (SaveCustomerData sets them from the status codes first).
QString BuildCustomerDataText(const CCustomerData& data);
// The working CP product file text of the CP.
QString BuildProductsText(const CCP& cp);
