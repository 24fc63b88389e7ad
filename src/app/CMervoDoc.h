#pragma once

#include "app/AppIds.h"
#include "app/CommandEntry.h"
#include "config/CLanguageTable.h"
#include "config/Properties.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class CCatalog;
class CCustomerData;
class CDept;
class CPlantConfig;

// The whole working state of the program: one instance for the whole run,
// shared by the frame and every screen. Fields the screens read and write
// are public and named as elsewhere in the program.
class CMervoDoc : public QObject {
    Q_OBJECT
public:
    CMervoDoc();
    ~CMervoDoc() override;

    // --- Settings, texts ----------------------------------------------------

    // The eighteen property values (key names as in the properties file).
    CProperties Props;
    // Every user-visible text is looked up here.
    CLanguageTable LangTable;
    // Text of a key, the built-in English text as fallback.
    QString Text(const QString& key, const QString& defaultText) const;
    QString Text(int key, const QString& defaultText) const;
    // Storage prefix of every data path ("\" + Storagelocation, or empty).
    QString Prefix() const { return StoragePrefix(Props.Storagelocation); }

    // True until the start screen has read the properties and the language
    // file; the settings screen sets it again after a language change.
    bool FirstStart = true;

    // --- Data ----------------------------------------------------------------

    CPlantConfig& PlantConfig() { return *m_plant; }
    CCatalog& Catalog() { return *m_catalog; }
    // Holds the backup catalog while the start screen reconciles the two.
    CCatalog& SecondCatalog() { return *m_secondCatalog; }
    CCustomerData& CustData() { return *m_custData; }

    // --- Selection -----------------------------------------------------------

    double CustNr = 0;           // selected customer's CustNr; 0 = none
    QString RouteCode;           // selected route
    int DayNr = 0;               // selected day number
    std::int64_t CountDate = 0;  // selected delivery date, seconds since 1970; 0 = none
    double SelDeptNr = 0;        // department of the picked line
    double SelCPNr = 0;          // consumption point of the picked line
    int CurProductIndex = 0;
    int DeptLineIndex = -1;
    int Task = 0;  // 0 order for the linen room, other: allocation
    // Catalog's aggregate ReplType (0, 1, 3 mixed, -1 no file, -2 no route);
    // 999 until the start screen's data check has passed.
    int ReplType = 999;
    QString OccYN;  // copies of the selected customer's flags
    QString NegStockYN;

    // --- Flags -----------------------------------------------------------------

    bool ColumnWidthChanged = false;  // the department list's column was resized
    bool ReloadRequest = false;       // next Select reads the customer files again
    double DeptColumnRatio = 0;       // department list column width / list width

    // --- Actions menu tables ----------------------------------------------------

    // Entries per screen, as the screens declare them (CMainFrame::DeclareMenu).
    const QList<CCommandEntry>& CommandTable(int screen) const;
    void SetCommandTable(int screen, const QList<CCommandEntry>& entries);
    // Enabled flag of the first entry of the screen's table with this id;
    // false when the table has no such entry.
    bool IsCommandListed(int screen, std::uint32_t id, bool* enabled = nullptr) const;
    // Stores the flag in that entry (so it survives the next menu rebuild)
    // and tells the frame to update the menu item.
    void SetCommandEnabled(bool enabled, int screen, int index);

    // The department of the picked line (SelDeptNr), or null.
    CDept* PickedDept();
    // Loads the products of the picked consumption point (SelDeptNr,
    // SelCPNr) with the wait cursor shown; false when they could not be loaded.
    bool LoadPickedProducts();

    // Who tells the user when a save leaves counts only in memory.
    enum class SaveNotice {
        OncePerFailure,  // the first failed save tells, until a save succeeds again
        Always,          // the caller refuses to go on: tell every time
        CallerTells,     // the caller asks its own question
    };
    // Writes the current customer data; with the BDE step and BDE "Y" the
    // quantities are completed first. Wait cursor while it runs. True when
    // everything is on file; otherwise the counts stay in memory, pending.
    bool SaveCurrentData(bool withBdeStep, SaveNotice notice = SaveNotice::OncePerFailure);
    // The message that counts could not be saved (free space, check the card).
    QString CountsNotSavedText() const;
    QString CountsNotSavedCaption() const;
    // Tells the user that a data file is damaged and left as it is.
    void TellDamagedFile(const QString& fileName);

signals:
    void CommandEnabledChanged(int screen, std::uint32_t id, bool enabled);

private:
    void OnStoreNotice(int kind, const QStringList& files, bool productsFile, const QString& cpName,
                       const QString& keptAs, bool fromBackup);

    std::unique_ptr<CPlantConfig> m_plant;
    std::unique_ptr<CCatalog> m_catalog;
    std::unique_ptr<CCatalog> m_secondCatalog;
    std::unique_ptr<CCustomerData> m_custData;
    std::array<QList<CCommandEntry>, Screen::Count> m_commands;
    SaveNotice m_saveNotice = SaveNotice::OncePerFailure;
    bool m_saveFailureTold = false;  // since the last save that wrote everything
    bool m_toldDuringSave = false;
};
