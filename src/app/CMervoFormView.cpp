/*
 * Builds and runs the start screen. The constructor places the title, product name, version and
 * plant address labels, a linen picture, a hidden progress line and three buttons. The first
 * activation reads the properties and language file (while FirstStart is set), creates the data
 * folders and recovers interrupted data operations. It then loads the texts and plant details and
 * lays out the buttons. The buttons pass Start, Settings or Import to the frame's OnScreenCommand.
 * PrepareSwitch, the screen's check before a command, runs the data check for Start while ReplType
 * is 999 and lets Start through only when the check passes.
 */
#include "app/CMervoFormView.h"

#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "app/DataCheck.h"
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

#include <memory>
#include <unordered_map>

namespace {

// Plant values are kept with "&" doubled, as a label with mnemonics needs
// them; our labels show text literally, so the doubling is undone for display.
QString Shown(const QString& doubled) {
    // Example: a stored "Smith && Sons" is shown as "Smith & Sons".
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
        // The renderer is built from the fixed bytes on each paint, so nothing about the picture
        // is kept between paints.
        QSvgRenderer renderer(kSvg);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 120 by 44 view box is stretched over the widget; at the 120 by 44 geometry the
        // constructor gives it, the scale is one to one.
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
    // The view fills its own background, so nothing from behind it shows through between the
    // controls.
    setAutoFillBackground(true);

    m_statusLine = AddStatusLine();

    m_titleLabel = AddTitleLine();
    // The 20-pixel title height matches the titleHeight passed to LayoutScreenControls in
    // OnActivateView.
    m_titleLabel->setGeometry(0, 0, CMainFrame::kScreenWidth, 20);

    m_productTitleLabel = AddControl<CColorLabel>(IdProductTitle);
    SetFieldStyle(*m_productTitleLabel, 18, true);
    m_productTitleLabel->setAlignment(Qt::AlignCenter);
    m_productTitleLabel->setGeometry(40, 30, 160, 28);

    m_versionCaptionLabel = MakeLabel(this, IdVersionCaption, QRect(40, 66, 70, 18));
    m_versionLabel = AddControl<CColorLabel>(IdVersion);
    SetFieldStyle(*m_versionLabel, 14, true);
    m_versionLabel->setGeometry(112, 66, 88, 18);

    m_plantNameLabel = MakeLabel(this, IdPlantName, QRect(8, 104, 224, 18));
    m_plantAddressLabel = MakeLabel(this, IdPlantAddress, QRect(8, 126, 224, 18));
    m_plantCityLabel = MakeLabel(this, IdPlantCity, QRect(8, 148, 224, 18));
    for (QLabel* label : {m_plantNameLabel, m_plantAddressLabel, m_plantCityLabel})
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    (new LinenPicture(this))->setGeometry(60, 172, 120, 44);
    m_progressLine = new QLabel(this);
    m_progressLine->setAlignment(Qt::AlignCenter);
    // The progress line sits over the plant city label (y 148). It stays hidden until a restore
    // shows progress and is raised above that label when it is shown.
    m_progressLine->setGeometry(0, 150, CMainFrame::kScreenWidth, 18);
    m_progressLine->setAutoFillBackground(true);
    m_progressLine->hide();

    // The buttons get no geometry here; LayoutScreenControls places them when the view is first
    // activated.
    m_settingsButton = AddControl<CIconButton>(IdSettings);
    m_importButton = AddControl<CIconButton>(IdImport);
    m_startButton = AddControl<CIconButton>(IdStart);

    // Message map.
    connect(m_startButton, &QAbstractButton::clicked, this, &CMervoFormView::OnStart);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &CMervoFormView::OnSettings);
    connect(m_importButton, &QAbstractButton::clicked, this, &CMervoFormView::OnImport);
}

void CMervoFormView::OnActivateView() {
    // The set-up runs once for each view object; later activations return at once.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    CMervoDoc* doc = GetDocument();

    // Properties and the language file are read once until FirstStart is set again, for example by
    // the settings screen after a language change.
    if (doc->FirstStart) {
        WaitCursor wait(Platform::Ui());
        ReadProperties(&doc->Props);
        // The shipped language files are installed before the file name is set and loaded, so the
        // chosen language's file is there to read.
        InstallShippedLanguageFiles(doc->Prefix());
        doc->LangTable.SetFileName(LanguageFilePath(doc->Props.Language));
        doc->LangTable.SetLogPrefix(doc->Prefix());
        doc->LangTable.Load();
        doc->FirstStart = false;
    }

    const QString linen = doc->Prefix() + QStringLiteral("\\Linen_XML");
    DeviceFs& fs = Platform::Fs();
    // Each folder is made parent first, because the device's create-folder makes only one level.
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

    // These texts are read after the language table has loaded, so they come in the chosen
    // language.
    m_title = doc->Text(QStringLiteral("1"), QStringLiteral("Start Screen"));
    m_productTitle = doc->Text(QStringLiteral("2"), QStringLiteral("Mervo"));
    m_versionCaption = doc->Text(QStringLiteral("3"), QStringLiteral("Version:"));
    m_licensedTo = doc->Text(QStringLiteral("4"), QStringLiteral("Licensed To"));
    m_licensedBy = doc->Text(QStringLiteral("5"), QStringLiteral("Licensed By"));

    Frame()->ApplyMenuBarTexts();
    // Loading the plant details also sets ReplType back to 999, so the next Start checks the data
    // again.
    LoadPlantDetails();

    // A font for the Asian language files; where it is missing nothing is lost.
    fs.copy(ApplicationFolder() + QStringLiteral("\\mingliu.ttc"),
            QStringLiteral("\\Windows\\Fonts\\mingliu.ttc"));

    // The labels are filled even when the plant file could not be read; the plant lines then keep
    // their earlier, possibly empty, values.
    UpdateData();
    Platform::Ui().softKeyboard(false);

    m_settingsButton->SetIcons(IconSettings, IconSettingsPressed, IconSettingsDisabled);
    m_importButton->SetIcons(IconImport, IconImportPressed, IconImportDisabled);
    m_startButton->SetIcons(IconNext, IconNextPressed, IconNextDisabled);
    // The three buttons go in one row left to right, and the zeros are skipped. The status line is
    // the coloured background behind them, and the 20-pixel title matches the title label.
    Frame()->LayoutScreenControls(IdSettings, IdImport, IdStart, 0, 0, 0, m_statusLine, false,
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
    // This line is written whether or not the switch to the next screen happened.
    WriteLog(prefix, QStringLiteral("Mervo Version: ") + AppVersion() + QStringLiteral(" TEST: N"),
             true, 0);
}

void CMervoFormView::OnSettings() {
    // The button is reset before the command, since the command may replace this view and its
    // buttons.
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
    const bool read =
        LoadPlantConfig(doc->PlantConfig(), doc->Props.Storagelocation, RestoreProgressShown());
    ShowPlantDetails(read);
    return read;
}

void CMervoFormView::ShowPlantDetails(bool read) {
    if (read) {
        const CPlantConfig& plant = GetDocument()->PlantConfig();
        m_version = AppVersion();
        // The ampersands are doubled here and undone by Shown at display, so "A&B" is stored as
        // "A&&B" and shown as "A&B".
        m_plantName = EscapeAmpersands(plant.GetPlantName());
        m_plantAddress = EscapeAmpersands(plant.GetPlantAddress());
        // City, state and zip share one line, separated by single spaces.
        m_plantCity =
            EscapeAmpersands(plant.GetPlantCity() + QLatin1Char(' ') + plant.GetPlantState() +
                             QLatin1Char(' ') + plant.GetPlantZip());
    }
    // When read is false the earlier plant values stay as they were, and only the labels are
    // refreshed.
    UpdateData();
}

RestoreProgress CMervoFormView::RestoreProgressShown() {
    // A restore of the data folder shows its progress once it takes a while;
    // every 64 files is often enough for the eye and cheap for the copy.
    auto clock = std::make_shared<QElapsedTimer>();
    // The timer is shared, so every copy of the returned callback measures from this moment even
    // after this function has returned.
    clock->start();
    return [this, clock](int done, int total) {
        // Example with 200 files, once the delay has passed: the line is updated at 64, 128, 192
        // and 200. A restore that ends before m_progressDelayMs never shows the line.
        if ((done % 64 != 0 && done != total) || clock->elapsed() < m_progressDelayMs)
            return;
        m_progressLine->setText(
            GetDocument()
                ->Text(1064, QStringLiteral("Restoring the data files: %1 of %2"))
                .arg(done)
                .arg(total));
        // The last call (done equals total) hides the line again.
        m_progressLine->setVisible(done != total);
        // Raised above the plant labels it overlaps.
        m_progressLine->raise();
        // Painted now: the copy keeps the event loop waiting until it is done.
        m_progressLine->repaint();
    };
}

bool CMervoFormView::CheckData() {
    CMervoDoc* doc = GetDocument();
    // Reset first so that a failing check leaves 999, and the next Start runs the check again.
    doc->ReplType = 999;
    const DataCheckResult result =
        RunDataCheck(doc->PlantConfig(), doc->Catalog(), doc->SecondCatalog(),
                     doc->Props.Storagelocation, RestoreProgressShown());
    // The plant lines are refreshed unless there is no data or the configuration is damaged.
    ShowPlantDetails(result.outcome != DataCheckResult::NoData &&
                     result.outcome != DataCheckResult::DamagedConfig);
    if (result.outcome != DataCheckResult::Passed) {
        TellDataCheckFailure(result.outcome, doc->LangTable, doc->PlantConfig().GetFileVersion());
        return false;
    }
    // On a pass, the task starts as the catalog's ReplType, and any earlier day and customer
    // selection is cleared.
    doc->ReplType = result.replType;
    doc->Task = result.replType;
    doc->DayNr = 0;
    doc->CustNr = 0;
    return true;
}

bool CMervoFormView::PrepareSwitch(std::uint32_t command) {
    // Start runs the data check until it passes.
    if (command == Cmd::Start && GetDocument()->ReplType == 999)
        return CheckData();
    // Every command other than Start, and Start after a passed check, goes through unchecked.
    return true;
}

ScreenMenu CMervoFormView::Menu() {
    // The Actions menu offers the same three commands as the buttons.
    return {{CCommandEntry{Cmd::Start, QStringLiteral("Start")},
             CCommandEntry{Cmd::Import, QStringLiteral("Import")},
             CCommandEntry{Cmd::Settings, QStringLiteral("Settings")}},
            {}};
}
