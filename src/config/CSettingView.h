#pragma once

#include "app/CScreenView.h"
#include "app/ViewRegistry.h"

#include <QList>
#include <QString>

#include <map>
#include <utility>

class CColorLabel;
class CIconButton;
class QCheckBox;
struct CProperties;
struct Flag;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;

// The settings screen: every setting of the properties file but BDE, on three tabs
// (basic user, advanced user, system), and the move of the data between main
// memory and a storage card. Nothing is stored before Ok or Return.
class CSettingView : public CScreenView {
    Q_OBJECT
public:
    // Actions: Ok, Cancel.
    static ScreenMenu Menu();
    enum Ids {
        IdTitle = 1007,
        IdTabs = 1057,
        IdOk = 1015,
        IdCancel = 1016,
        IdStatus = 1056,
        IdHint = 1069,
        // Basic user
        IdNormStock = 1013,
        IdKeyboard = 1014,
        IdAutoImport = 1017,
        IdLanguageLabel = 1020,
        IdLanguage = 1012,
        IdConfirmLabel = 1058,
        IdConfirm = 1059,
        // Advanced user
        IdProdSeq = 1026,
        IdFixed = 1018,
        IdScanCustomer = 1025,
        IdScanDept = 1027,
        IdPrint = 1028,
        IdDebug = 1029,
        // System
        IdPlantLabel = 1021,
        IdPlant = 1041,
        IdPdaLabel = 1022,
        IdPda = 1042,
        IdHostLabel = 1023,
        IdHost = 1043,
        IdPortLabel = 1024,
        IdPort = 1044,
        IdStorageLabel = 1019,
        IdStorage = 1011,
        IdStandardPath = 1060,
        IdCustomPath = 1067,
        IdPath = 1068,
    };
    enum Tab { TabBasic = 0, TabAdvanced = 1, TabSystem = 2 };

    CSettingView(CMainFrame* frame, CMervoDoc* doc);

    void OnActivateView() override;
    // Ok (and Return) on this screen: stores the settings.
    bool HandleCommand(std::uint32_t command) override;

    // Reads every control and stores the settings into the document and the
    // properties file, moving the data when the storage changed.
    void Save();

    QTabBar* Tabs() const { return m_tabs; }
    CIconButton* OkButton() const { return m_ok; }
    // Why Ok cannot be used (empty when it can).
    QString HintText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<std::pair<QCheckBox*, Flag CProperties::*>> CheckBindings() const;
    // Moves values between the controls and the fields: from the controls
    // when save is set, into them otherwise.
    void UpdateData(bool save);
    void LoadTexts();
    void FillStorageList();
    void FillLanguageList();
    void LoadFields();
    void LayOut();
    void ShowTab(int tab);
    // After every change: Ok is enabled when the system settings are usable.
    void OnChange();
    // The reason the system settings cannot be used; empty when they can.
    QString Problem() const;
    void ShowHint();
    void EnableOk(bool enable);
    void OnStandardPath();
    void OnCustomPath();
    void OnPathEdited(const QString& text);
    void OnPdaEdited(const QString& text);
    // Moves the data to the chosen storage; false when it stays where it was.
    bool MoveData(const QString& from, const QString& to);
    QString LocationName(const QString& location) const;
    QString Text(int key, const QString& defaultText) const;

    bool m_firstActivation = true;
    bool m_changed = false;

    // The fields of the data exchange.
    QString m_storage;
    QString m_language;
    std::map<QCheckBox*, bool> m_checked;  // the check boxes' states as last read
    int m_confirm = 0;
    QString m_plantCode;
    QString m_pdaCode;
    QString m_hostIp;
    QString m_portText;
    QString m_loadedPortText;
    int m_port = 0;  // set by Save
    QString m_customPath;
    QString m_lastCustomPath;

    CColorLabel* m_title = nullptr;
    CColorLabel* m_status = nullptr;
    QLabel* m_hint = nullptr;
    QTabBar* m_tabs = nullptr;
    CIconButton* m_ok = nullptr;
    CIconButton* m_cancel = nullptr;
    QCheckBox* m_normStockCheck = nullptr;
    QCheckBox* m_keyboardCheck = nullptr;
    QCheckBox* m_autoImportCheck = nullptr;
    QLabel* m_languageLabel = nullptr;
    QComboBox* m_languageList = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QComboBox* m_confirmList = nullptr;
    QCheckBox* m_prodSeqCheck = nullptr;
    QCheckBox* m_fixedCheck = nullptr;
    QCheckBox* m_scanCustomerCheck = nullptr;
    QCheckBox* m_scanDeptCheck = nullptr;
    QCheckBox* m_printCheck = nullptr;
    QCheckBox* m_debugCheck = nullptr;
    QLabel* m_plantLabel = nullptr;
    QLineEdit* m_plantEdit = nullptr;
    QLabel* m_pdaLabel = nullptr;
    QLineEdit* m_pdaEdit = nullptr;
    QLabel* m_hostLabel = nullptr;
    QLineEdit* m_hostEdit = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLabel* m_storageLabel = nullptr;
    QComboBox* m_storageList = nullptr;
    QRadioButton* m_standardRadio = nullptr;
    QRadioButton* m_customRadio = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QList<QWidget*> m_tabControls[3];
    int m_shownTab = TabBasic;
};
