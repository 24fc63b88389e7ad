#include "app/CMervoFormView.h"

#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "config/ShippedLanguages.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CatalogMerge.h"
#include "store/CPlantConfig.h"
#include "store/DataFiles.h"
#include "store/DataRecovery.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include <unordered_map>

namespace {

// Plant values are kept with "&" doubled, as a label with mnemonics needs
// them; our labels show text literally, so the doubling is undone for display.
QString Shown(const QString& doubled) {
    QString text = doubled;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

// The start screen's picture: a stack of folded linen in the colours of the
// button pictures, drawn from its vector form at any screen scale.
class LinenPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        static const QByteArray kSvg = QByteArrayLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='44' "
            "viewBox='0 0 120 44'>"
            "<rect x='29' y='30' width='62' height='12' rx='3' fill='#1565C0' stroke='#0F4B90'/>"
            "<rect x='34' y='17' width='52' height='12' rx='3' fill='#00796B' stroke='#00564C'/>"
            "<rect x='39' y='4' width='42' height='12' rx='3' fill='#455A64' stroke='#2E3D44'/>"
            "<g stroke='#FFFFFF' stroke-width='1.5' stroke-linecap='round'>"
            "<line x1='37' y1='33' x2='37' y2='39'/><line x1='41' y1='20' x2='41' y2='26'/>"
            "<line x1='45' y1='7' x2='45' y2='13'/></g></svg>");
        QSvgRenderer renderer(kSvg);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(rect()));
    }
};

QLabel* MakeLabel(QWidget* parent, int id, const QRect& geometry) {
    auto* label = new QLabel(parent);
    CScreenView::SetControlId(label, id);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

CMervoFormView::CMervoFormView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::Start) {
    setAutoFillBackground(true);

    m_statusLine = AddStatusLine();

    m_titleLabel = AddTitleLine();
    m_titleLabel->setGeometry(0, 0, CMainFrame::kScreenWidth, 20);

    m_productTitleLabel = AddControl<CColorLabel>(IDC_PRODUCT_TITLE);
    SetFieldStyle(*m_productTitleLabel, 18, true);
    m_productTitleLabel->setAlignment(Qt::AlignCenter);
    m_productTitleLabel->setGeometry(40, 30, 160, 28);

    m_versionCaptionLabel = MakeLabel(this, IDC_VERSION_CAPTION, QRect(40, 66, 70, 18));
    m_versionLabel = AddControl<CColorLabel>(IDC_VERSION);
    SetFieldStyle(*m_versionLabel, 14, true);
    m_versionLabel->setGeometry(112, 66, 88, 18);

    m_plantNameLabel = MakeLabel(this, IDC_PLANT_NAME, QRect(8, 104, 224, 18));
    m_plantAddressLabel = MakeLabel(this, IDC_PLANT_ADDRESS, QRect(8, 126, 224, 18));
    m_plantCityLabel = MakeLabel(this, IDC_PLANT_CITY, QRect(8, 148, 224, 18));
    for (QLabel* label : {m_plantNameLabel, m_plantAddressLabel, m_plantCityLabel})
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    (new LinenPicture(this))->setGeometry(60, 172, 120, 44);
    m_progressLine = new QLabel(this);
    m_progressLine->setAlignment(Qt::AlignCenter);
    m_progressLine->setGeometry(0, 150, CMainFrame::kScreenWidth, 18);
    m_progressLine->setAutoFillBackground(true);
    m_progressLine->hide();

    m_settingsButton = AddControl<CIconButton>(IDC_SETTINGS);
    m_importButton = AddControl<CIconButton>(IDC_IMPORT);
    m_startButton = AddControl<CIconButton>(IDC_START);

    // Message map.
    connect(m_startButton, &QAbstractButton::clicked, this, &CMervoFormView::OnStart);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &CMervoFormView::OnSettings);
    connect(m_importButton, &QAbstractButton::clicked, this, &CMervoFormView::OnImport);
}

void CMervoFormView::OnActivateView() {
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    CMervoDoc* doc = GetDocument();

    if (doc->FirstStart) {
        WaitCursor wait(Platform::Ui());
        ReadProperties(&doc->Props);
        InstallShippedLanguageFiles(doc->Prefix());
        doc->LangTable.SetFileName(LanguageFilePath(doc->Props.Language));
        doc->LangTable.SetLogPrefix(doc->Prefix());
        doc->LangTable.Load();
        doc->FirstStart = false;
    }

    const QString linen = doc->Prefix() + QStringLiteral("\\Linen_XML");
    DeviceFs& fs = Platform::Fs();
    fs.makeDir(linen);
    fs.makeDir(linen + QStringLiteral("\\Backup_XML"));
    fs.makeDir(linen + QStringLiteral("\\Log"));
    // A save, an import or an export cut short by a crash or a pulled
    // battery is put right before anything reads the data.
    if (!RecoverData(doc->Props.Storagelocation).Ok())
        Platform::Ui().messageBox(
            doc->Text(QStringLiteral("72"), QStringLiteral("Error data files")),
            doc->Text(1091, QStringLiteral("The last import could not be put in place "
                                           "completely. Please import again.")),
            Prompts::Icon::Exclamation);

    m_title = doc->Text(QStringLiteral("1"), QStringLiteral("Start Screen"));
    m_productTitle = doc->Text(QStringLiteral("2"), QStringLiteral("Mervo"));
    m_versionCaption = doc->Text(QStringLiteral("3"), QStringLiteral("Version:"));
    m_licensedTo = doc->Text(QStringLiteral("4"), QStringLiteral("Licensed To"));
    m_licensedBy = doc->Text(QStringLiteral("5"), QStringLiteral("Licensed By"));

    Frame()->ApplyMenuBarTexts();
    LoadPlantDetails();

    // A font for the Asian language files; where it is missing nothing is lost.
    fs.copy(ApplicationFolder() + QStringLiteral("\\mingliu.ttc"),
            QStringLiteral("\\Windows\\Fonts\\mingliu.ttc"));

    UpdateData();
    Platform::Ui().softKeyboard(false);

    m_settingsButton->SetIcons(IconSettings, IconSettingsPressed, IconSettingsDisabled);
    m_importButton->SetIcons(IconImport, IconImportPressed, IconImportDisabled);
    m_startButton->SetIcons(IconNext, IconNextPressed, IconNextDisabled);
    Frame()->LayoutScreenControls(IDC_SETTINGS, IDC_IMPORT, IDC_START, 0, 0, 0, m_statusLine, false,
                                  20, 2);
}

void CMervoFormView::UpdateData() {
    m_titleLabel->setText(m_title);
    m_productTitleLabel->setText(m_productTitle);
    m_versionCaptionLabel->setText(m_versionCaption);
    m_versionLabel->setText(m_version);
    m_plantNameLabel->setText(Shown(m_plantName));
    m_plantAddressLabel->setText(Shown(m_plantAddress));
    m_plantCityLabel->setText(Shown(m_plantCity));
}

// --- Buttons -------------------------------------------------------------------

void CMervoFormView::OnStart() {
    // Read before the command: a successful Start replaces this view.
    const QString prefix = GetDocument()->Prefix();
    Frame()->OnScreenCommand(Cmd::Start);
    WriteLog(prefix, QStringLiteral("Mervo Version: ") + AppVersion() + QStringLiteral(" TEST: N"),
             true, 0);
}

void CMervoFormView::OnSettings() {
    m_settingsButton->ResetDrawState();
    Frame()->OnScreenCommand(Cmd::Settings);
}

void CMervoFormView::OnImport() {
    WriteLog(GetDocument()->Prefix(), QStringLiteral("Mervo Form View Button IMPORT Pressed"), true,
             0);
    m_importButton->ResetDrawState();
    Frame()->OnScreenCommand(Cmd::Import);
}

// --- Data check ----------------------------------------------------------------

bool CMervoFormView::LoadPlantDetails() {
    CMervoDoc* doc = GetDocument();
    doc->ReplType = 999;  // the next Start runs the data check again

    const QString prefix = doc->Prefix();
    if (!HasXmlFiles(WorkingFolder(prefix)))
        RestoreDataFolder(prefix);

    CPlantConfig& plant = doc->PlantConfig();
    plant.SetStoragePrefix(doc->Props.Storagelocation);
    const bool read = plant.LoadConfig() == 0;
    if (read) {
        m_version = AppVersion();
        m_plantName = EscapeAmpersands(plant.GetPlantName());
        m_plantAddress = EscapeAmpersands(plant.GetPlantAddress());
        m_plantCity =
            EscapeAmpersands(plant.GetPlantCity() + QLatin1Char(' ') + plant.GetPlantState() +
                             QLatin1Char(' ') + plant.GetPlantZip());
    }
    UpdateData();
    return read;
}

void CMervoFormView::RestoreDataFolder(const QString& prefix) {
    WaitCursor wait(Platform::Ui());
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    CopyFileSet(BackupFolder(prefix), WorkingFolder(prefix), false, [&](int done, int total) {
        // Every 64 files is often enough for the eye and cheap for the copy.
        if ((done % 64 != 0 && done != total) || clock.elapsed() < m_progressDelayMs)
            return;
        shown = true;
        m_progressLine->setText(
            GetDocument()
                ->Text(1064, QStringLiteral("Restoring the data files: %1 of %2"))
                .arg(done)
                .arg(total));
        m_progressLine->show();
        m_progressLine->raise();
        // Painted now: the copy keeps the event loop waiting until it is done.
        m_progressLine->repaint();
    });
    if (shown)
        m_progressLine->hide();
}

bool CMervoFormView::CheckDataVersion() {
    CMervoDoc* doc = GetDocument();
    const QString fileVersion = EscapeAmpersands(doc->PlantConfig().GetFileVersion());
    if (fileVersion == AppVersion())
        return true;
    // Only the whole-number part has to agree; text that is no number reads as 0.
    if (TruncateToInt(ParseNumber(fileVersion)) == TruncateToInt(ParseNumber(AppVersion())))
        return true;
    const QString text =
        doc->Text(QStringLiteral("17"),
                  QStringLiteral("Error Starting Application: version mistmach.")) +
        QLatin1Char('\n') +
        doc->Text(QStringLiteral("18"), QStringLiteral("Application version = ")) + AppVersion() +
        QLatin1Char('\n') + doc->Text(QStringLiteral("19"), QStringLiteral("XML Data version = ")) +
        fileVersion;
    Platform::Ui().messageBox(doc->Text(QStringLiteral("20"), QStringLiteral("Abort Application")),
                              text, Prompts::Icon::Stop);
    return false;
}

bool CMervoFormView::CheckCatalog() {
    CMervoDoc* doc = GetDocument();
    CCatalog& working = doc->Catalog();
    CCatalog& second = doc->SecondCatalog();
    working.SetStoragePrefix(doc->Props.Storagelocation);
    second.SetStoragePrefix(doc->Props.Storagelocation);

    second.LoadBackupCatalog();
    const int replType = working.LoadCatalog();
    doc->ReplType = replType;
    doc->Task = replType;

    // A fresh download replaces the catalog, but a route exported earlier
    // keeps its export date, and a route whose counts are still on the device
    // stays selectable (marked for deletion by its export).
    const bool changed = working.GetCount() > 0 && second.GetCount() > 0 &&
                         KeepLocalRoutes(working, second, WorkingFolder(doc->Prefix()));
    if (changed) {
        second.SaveCatalog(second.WorkingPath());
        working.CopyFrom(second);
    }
    second.RemoveAll();
    doc->DayNr = 0;
    doc->CustNr = 0;
    return working.GetCount() > 0;
}

void CMervoFormView::ShowNoDataMessage() {
    CMervoDoc* doc = GetDocument();
    Platform::Ui().messageBox(
        doc->Text(QStringLiteral("72"), QStringLiteral("Error data files")),
        doc->Text(QStringLiteral("70"), QStringLiteral("No data available.")) + QLatin1Char('\n') +
            doc->Text(QStringLiteral("71"), QStringLiteral("Please import files first!")),
        Prompts::Icon::Exclamation);
}

bool CMervoFormView::CheckData() {
    CMervoDoc* doc = GetDocument();
    if (!LoadPlantDetails()) {
        if (doc->PlantConfig().IsDamaged())
            doc->TellDamagedFile(QStringLiteral("Config.xml"));
        else
            ShowNoDataMessage();
        return false;
    }
    if (!CheckDataVersion())
        return false;
    if (!CheckCatalog()) {
        // The catalog's answer (no file, no route) would let the next Start
        // through to an empty customer screen: the check has not passed yet.
        doc->ReplType = 999;
        if (!doc->Catalog().DamagedFile().isEmpty())
            doc->TellDamagedFile(QStringLiteral("Catalog.xml"));
        else
            ShowNoDataMessage();
        return false;
    }
    return true;
}

ScreenMenu CMervoFormView::Menu() {
    return {{CCommandEntry{Cmd::Start, QStringLiteral("Start")},
             CCommandEntry{Cmd::Import, QStringLiteral("Import")},
             CCommandEntry{Cmd::Settings, QStringLiteral("Settings")}},
            {}};
}
