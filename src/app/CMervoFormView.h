#pragma once

#include "app/CScreenView.h"
#include "app/DataCheck.h"
#include "app/ViewRegistry.h"

#include <QString>

class CColorLabel;
class CIconButton;
class QLabel;

// The start screen: brings the program up on its first
// activation (settings, language, data folders, menu texts, plant details),
// offers Start, Settings and Import, and owns the data check that runs
// before the first Start.
class CMervoFormView : public CScreenView {
    Q_OBJECT
public:
    // Actions: Start, Import, Settings.
    static ScreenMenu Menu();
    enum : int {
        IdStart = 1001,
        IdSettings = 1002,
        IdPlantAddress = 1004,
        IdPlantName = 1005,
        IdPlantCity = 1006,
        IdVersion = 1003,
        IdImport = 1008,
        IdProductTitle = 1010,
        IdVersionCaption = 1017,
    };

    CMervoFormView(CMainFrame* frame, CMervoDoc* doc);

    void OnActivateView() override;

    // The data check before the first Start (DataCheck.h): plant details,
    // data version, catalog. Shows its own message on failure; on success
    // the catalog's replenishment type decides the task.
    bool CheckData();
    // Restores the data folder from the backup folder when it holds no XML
    // file, reads the plant configuration and shows it. True when read.
    bool LoadPlantDetails();
    // Start from this screen: the data check while it has not passed.
    bool PrepareSwitch(std::uint32_t command) override;

    // How long a restore of the data folder runs before the status line
    // shows its progress.
    void SetProgressDelay(int ms) { m_progressDelayMs = ms; }

    // The texts as shown (plant values with "&" doubled).
    const QString& PlantName() const { return m_plantName; }
    const QString& PlantAddress() const { return m_plantAddress; }
    const QString& PlantCity() const { return m_plantCity; }
    const QString& Version() const { return m_version; }
    const QLabel* ProgressLine() const { return m_progressLine; }

private:
    void ShowPlantDetails(bool read);
    // Shows the progress of a restore of the data folder in the status line.
    RestoreProgress RestoreProgressShown();
    void OnStart();
    void OnSettings();
    void OnImport();
    // Moves the member strings into the controls.
    void UpdateData();

    bool m_firstActivation = true;
    int m_progressDelayMs = 500;
    QString m_plantAddress;
    QString m_plantCity;
    QString m_plantName;
    QString m_version;
    QString m_productTitle;
    QString m_title;
    QString m_versionCaption;
    QString m_licensedBy;
    QString m_licensedTo;

    CColorLabel* m_titleLabel;
    CColorLabel* m_productTitleLabel;
    QLabel* m_versionCaptionLabel;
    CColorLabel* m_versionLabel;
    QLabel* m_plantNameLabel;
    QLabel* m_plantAddressLabel;
    QLabel* m_plantCityLabel;
    CIconButton* m_settingsButton;
    CIconButton* m_importButton;
    CIconButton* m_startButton;
    CColorLabel* m_statusLine;
    QLabel* m_progressLine;  // shown while a long restore runs
};
