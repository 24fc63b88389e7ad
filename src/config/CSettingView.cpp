/*
 * Shows the settings screen as three tabs of controls on the 240 x 320 handheld; the controls are
 * created in the constructor and filled on the first activation. Values go from the props to
 * member copies (LoadFields), then to the controls (UpdateData(false)), and back from controls to
 * members on each user change (UpdateData(true)). Save, which HandleCommand runs for Cmd::Ok,
 * copies the members into the props. Every change re-checks the fields through Problem, which sets
 * Ok's state and the hint. A changed storage location moves the data first and keeps the old place
 * if the move fails; then the props are written, and a language change either flags a fresh start
 * or reloads the texts.
 */
#include "config/CSettingView.h"

#include "app/AppIds.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "app/TextFit.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "config/SettingRules.h"
#include "config/StorageMove.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabBar>

namespace {

// Row geometry of the tabs' contents (the 240 x 320 screen's pixels).
constexpr int kRowTop = 23;
// Rows are kRowStep apart from kRowTop. For example, row 3 lies at 23 + 3 * 22 = 89. Fields start
// at x 98, just past a 92-pixel label and its gap.
constexpr int kRowStep = 22;
constexpr int kRowHeight = 20;
constexpr int kLabelWidth = 92;
constexpr int kFieldX = 98;

// Names of files for a message: a few, then how many more.
QString FileList(const QStringList& names) {
    // For example, seven names give the first four, then "(+3)", each on its own line.
    constexpr int kShown = 4;
    QStringList shown = names.mid(0, kShown);
    if (names.size() > kShown)
        shown.append(QStringLiteral("(+%1)").arg(names.size() - kShown));
    return shown.join(QLatin1Char('\n'));
}

void Place(QWidget* control, int x, int y, int w, int h) {
    control->setGeometry(x, y, w, h);
}

int RowY(int row) {
    return kRowTop + row * kRowStep;
}

}  // namespace

CSettingView::CSettingView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::Settings) {
    setObjectName(QStringLiteral("CSettingView"));
    // The view gets Arial at 12 pixels; its child controls inherit this unless they set a font of
    // their own.
    QFont base = font();
    base.setFamily(QStringLiteral("Arial"));
    base.setPixelSize(12);
    setFont(base);

    m_status = AddStatusLine();
    m_title = AddTitleLine();
    m_tabs = AddControl<QTabBar>(IdTabs);
    // With the South shape the tabs hang below their base, so the style sheet rounds their bottom
    // corners.
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // With no eliding and no scroll buttons all three labels must show whole, which is why the
    // style sheet shrinks the font and padding.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);
    // Three tabs across 240 pixels: slim padding, a smaller font.
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar { font-size: 11px; }"
        "QTabBar::tab { background: #d8d8d8; color: black; border: 1px solid #808080;"
        " border-bottom-left-radius: 3px; border-bottom-right-radius: 3px;"
        " padding: 2px 3px; margin-bottom: 2px; min-width: 0; }"
        "QTabBar::tab:selected { background: palette(window); border-top-color: palette(window);"
        " font-weight: bold; margin-bottom: 0; }"));
    m_ok = AddControl<CIconButton>(IdOk);
    m_cancel = AddControl<CIconButton>(IdCancel);
    m_hint = AddControl<QLabel>(IdHint);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hint->setStyleSheet(QStringLiteral("color: #a00000; font-size: 11px;"));

    m_normStockCheck = AddControl<QCheckBox>(IdNormStock);
    m_keyboardCheck = AddControl<QCheckBox>(IdKeyboard);
    m_autoImportCheck = AddControl<QCheckBox>(IdAutoImport);
    m_languageLabel = AddControl<QLabel>(IdLanguageLabel);
    m_languageList = AddControl<QComboBox>(IdLanguage);
    m_confirmLabel = AddControl<QLabel>(IdConfirmLabel);
    m_confirmList = AddControl<QComboBox>(IdConfirm);

    m_prodSeqCheck = AddControl<QCheckBox>(IdProdSeq);
    m_fixedCheck = AddControl<QCheckBox>(IdFixed);
    m_scanCustomerCheck = AddControl<QCheckBox>(IdScanCustomer);
    m_scanDeptCheck = AddControl<QCheckBox>(IdScanDept);
    m_printCheck = AddControl<QCheckBox>(IdPrint);
    m_debugCheck = AddControl<QCheckBox>(IdDebug);

    m_plantLabel = AddControl<QLabel>(IdPlantLabel);
    m_plantEdit = AddControl<QLineEdit>(IdPlant);
    m_pdaLabel = AddControl<QLabel>(IdPdaLabel);
    m_pdaEdit = AddControl<QLineEdit>(IdPda);
    m_hostLabel = AddControl<QLabel>(IdHostLabel);
    m_hostEdit = AddControl<QLineEdit>(IdHost);
    m_portLabel = AddControl<QLabel>(IdPortLabel);
    m_portEdit = AddControl<QLineEdit>(IdPort);
    // The validator lets through digits only, at most five. The range 1 to 65535 is left to
    // PortIsValid, so a value like 70000 still passes here.
    m_portEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_portEdit));
    m_storageLabel = AddControl<QLabel>(IdStorageLabel);
    m_storageList = AddControl<QComboBox>(IdStorage);
    m_standardRadio = AddControl<QRadioButton>(IdStandardPath);
    m_customRadio = AddControl<QRadioButton>(IdCustomPath);
    m_pathEdit = AddControl<QLineEdit>(IdPath);
    m_pathEdit->setMaxLength(kWarPathLength);

    // Each list is one tab's controls. ShowTab shows one list and hides the other two.
    m_tabControls[TabBasic] = {m_normStockCheck, m_keyboardCheck, m_autoImportCheck,
                               m_languageLabel,  m_languageList,  m_confirmLabel,
                               m_confirmList};
    m_tabControls[TabAdvanced] = {m_prodSeqCheck,  m_fixedCheck, m_scanCustomerCheck,
                                  m_scanDeptCheck, m_printCheck, m_debugCheck};
    m_tabControls[TabSystem] = {m_plantLabel,   m_plantEdit,   m_pdaLabel,      m_pdaEdit,
                                m_hostLabel,    m_hostEdit,    m_portLabel,     m_portEdit,
                                m_storageLabel, m_storageList, m_standardRadio, m_customRadio,
                                m_pathEdit};

    // The message map. Only the user's own changes count as changes.
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        m_ok->ResetDrawState();
        Frame()->OnScreenCommand(Cmd::Ok);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_cancel->ResetDrawState();
        Frame()->OnScreenCommand(Cmd::Cancel);
    });
    connect(m_tabs, &QTabBar::currentChanged, this, &CSettingView::ShowTab);
    const QList<QCheckBox*> checks = {m_normStockCheck, m_keyboardCheck, m_autoImportCheck,
                                      m_prodSeqCheck,   m_fixedCheck,    m_scanCustomerCheck,
                                      m_scanDeptCheck,  m_printCheck,    m_debugCheck};
    // clicked and activated fire only on user action, not on setChecked or setCurrentIndex, so
    // filling the controls in UpdateData(false) runs no OnChange.
    for (QCheckBox* check : checks)
        connect(check, &QCheckBox::clicked, this, &CSettingView::OnChange);
    for (QComboBox* list : {m_languageList, m_confirmList, m_storageList})
        connect(list, &QComboBox::activated, this, &CSettingView::OnChange);
    // textEdited does not fire on setText, so neither UpdateData nor the rewriting of text in the
    // handlers below calls OnChange a second time.
    for (QLineEdit* edit : {m_plantEdit, m_hostEdit, m_portEdit})
        connect(edit, &QLineEdit::textEdited, this, &CSettingView::OnChange);
    // The PDA code and the path get their own handlers, which rewrite the text before calling
    // OnChange.
    connect(m_pdaEdit, &QLineEdit::textEdited, this, &CSettingView::OnPdaEdited);
    connect(m_pathEdit, &QLineEdit::textEdited, this, &CSettingView::OnPathEdited);
    connect(m_standardRadio, &QRadioButton::clicked, this, &CSettingView::OnStandardPath);
    connect(m_customRadio, &QRadioButton::clicked, this, &CSettingView::OnCustomPath);
    // On focus, the filter switches the frame's left/right navigation and the soft keyboard; see
    // eventFilter.
    for (QLineEdit* edit : {m_plantEdit, m_pdaEdit, m_hostEdit, m_portEdit, m_pathEdit})
        edit->installEventFilter(this);
    // The tab bar is filtered too, so Left and Right step through the tabs there, but it never
    // raises the keyboard.
    m_tabs->installEventFilter(this);
}

QString CSettingView::Text(int key, const QString& defaultText) const {
    return GetDocument()->Text(key, defaultText);
}

// --- Set-up --------------------------------------------------------------------

void CSettingView::OnActivateView() {
    // Only the first activation fills the screen, because adding the tabs and items again would
    // double them. Later activations find the screen as the user left it.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_changed = false;

    m_tabs->addTab(Text(114, QStringLiteral("Basic User")));
    m_tabs->addTab(Text(152, QStringLiteral("Advanced User")));
    m_tabs->addTab(Text(115, QStringLiteral("System")));
    // The confirm items must exist before UpdateData(false) selects one of them by its index
    // m_confirm.
    m_confirmList->addItem(Text(116, QStringLiteral("Ask before Export")));
    m_confirmList->addItem(Text(117, QStringLiteral("Confirm immediately")));
    m_confirmList->addItem(Text(118, QStringLiteral("Confirm via Web App")));
    LoadTexts();
    FillStorageList();
    FillLanguageList();
    LoadFields();
    UpdateData(false);

    m_ok->SetIcons(IconOk, IconOkPressed, IconOkDisabled);
    m_cancel->SetIcons(IconCancel, IconCancelPressed, IconCancelDisabled);
    // LayOut comes after LoadTexts because its font fitting measures the texts that are set by
    // then.
    LayOut();
    ShowTab(TabBasic);

    // Ok waits for the first change; Cancel can always be used.
    EnableOk(false);
    // The hint shows at once when the stored settings lack a code or hold an invalid port.
    ShowHint();
    Platform::Ui().softKeyboard(false);
    // Focus goes to the tab bar rather than a field, so the keyboard stays down when the screen
    // opens.
    m_tabs->setFocus();
}

void CSettingView::LoadTexts() {
    m_title->setText(Text(6, QStringLiteral("Settings")));
    m_normStockCheck->setText(Text(9, QStringLiteral("Show Norm Stock Level")));
    m_keyboardCheck->setText(Text(10, QStringLiteral("On-Screen Keyboard Active")));
    m_autoImportCheck->setText(Text(85, QStringLiteral("Automatic Import After Export")));
    m_languageLabel->setText(Text(8, QStringLiteral("Language")));
    m_confirmLabel->setText(Text(119, QStringLiteral("Confirm Order")));
    m_prodSeqCheck->setText(Text(150, QStringLiteral("Allow Product Sequence Changes")));
    m_fixedCheck->setText(Text(133, QStringLiteral("Default Fixed Order Quantity")));
    m_scanCustomerCheck->setText(Text(138, QStringLiteral("Scan Customer ID")));
    m_scanDeptCheck->setText(Text(151, QStringLiteral("Scan Department ID")));
    m_printCheck->setText(Text(158, QStringLiteral("Print Allocation Ticket")));
    m_debugCheck->setText(Text(159, QStringLiteral("Debug Mode Active")));
    m_plantLabel->setText(Text(80, QStringLiteral("Plant Code")));
    m_pdaLabel->setText(Text(81, QStringLiteral("PDA Code")));
    m_hostLabel->setText(Text(82, QStringLiteral("Host IP")));
    m_portLabel->setText(Text(83, QStringLiteral("Port Number")));
    m_storageLabel->setText(Text(7, QStringLiteral("Data storage")));
    m_standardRadio->setText(Text(134, QStringLiteral("Standard web service path")));
    m_customRadio->setText(Text(135, QStringLiteral("Custom path")));
    QFont times = m_standardRadio->font();
    times.setFamily(QStringLiteral("Times New Roman"));
    times.setPixelSize(12);
    m_standardRadio->setFont(times);
    m_customRadio->setFont(times);
}

void CSettingView::FillStorageList() {
    const QString current = GetDocument()->Props.Storagelocation;
    // The item data is the location itself (empty: main memory), so a card
    // is never confused with the main memory's translated name.
    m_storageList->addItem(Text(16, QStringLiteral("Main Memory")), QString());
    // Each card's shown text and its item data are the same path.
    for (const QString& card : Platform::Fs().storageCards()) m_storageList->addItem(card, card);
    int at = m_storageList->findData(current);
    if (at < 0) {
        // The card in use is not in the device now: it stays the choice, so
        // that saving other settings does not move the data away from it.
        m_storageList->addItem(current, current);
        at = m_storageList->count() - 1;
    }
    m_storageList->setCurrentIndex(at);
}

void CSettingView::FillLanguageList() {
    m_languageList->addItems(LanguageChoices());
    const QString current = GetDocument()->Props.Language;
    // MatchFixedString compares without case, so for example "english" selects "English".
    int at = m_languageList->findText(current, Qt::MatchFixedString);
    if (at < 0 && !current.isEmpty()) {
        // A language whose file is gone stays set until another is chosen.
        m_languageList->addItem(current);
        at = m_languageList->count() - 1;
    }
    // When nothing matches and no language is set, index 0 shows. Save reads the list, so it then
    // stores that first language.
    m_languageList->setCurrentIndex(std::max(at, 0));
}

QList<std::pair<QCheckBox*, Flag CProperties::*>> CSettingView::CheckBindings() const {
    // Each check box and the flag it stands for: the one place
    // that binds them, for loading, reading and saving.
    return {{m_normStockCheck, &CProperties::ShowNormStockLevel},
            {m_keyboardCheck, &CProperties::ShowScreenKeyboard},
            {m_autoImportCheck, &CProperties::AutomaticExport},
            {m_prodSeqCheck, &CProperties::AllowProdChangeSeq},
            {m_fixedCheck, &CProperties::Fixed},
            {m_scanCustomerCheck, &CProperties::ScanCustomerID},
            {m_scanDeptCheck, &CProperties::ScanDepartmentID},
            {m_printCheck, &CProperties::AllowPrint},
            {m_debugCheck, &CProperties::DebugModeActive}};
}

void CSettingView::LoadFields() {
    const CProperties& props = GetDocument()->Props;
    m_storage = props.Storagelocation;
    m_language = props.Language;
    // m_checked is keyed by the check box pointer; CheckBindings gives the same pointers each
    // time.
    for (const auto& [box, flag] : CheckBindings()) m_checked[box] = (props.*flag).IsOn();
    m_plantCode = props.PlantCode;
    m_pdaCode = props.PDA;
    m_hostIp = props.HostIP;
    // An unset port shows an empty field rather than a 0 to be typed over.
    m_portText = props.PortNumber == 0 ? QString() : QString::number(props.PortNumber);
    // Save falls back to this loaded text when the field holds no valid port.
    m_loadedPortText = m_portText;
    // The list's order: ask (also when the settings name no choice), now, later.
    m_confirm = props.ConfirmOrders == OrderConfirmation::Now     ? 1
                : props.ConfirmOrders == OrderConfirmation::Later ? 2
                                                                  : 0;
    // The path counts as custom only when it is neither empty nor the standard path. A standard
    // path that was stored explicitly shows as Standard with an empty field.
    const bool custom = !props.WarPath.isEmpty() && props.WarPath != StandardWarPath();
    m_customPath = custom ? props.WarPath : QString();
    // m_lastCustomPath lets the Custom radio bring the path back after Standard has cleared the
    // field.
    m_lastCustomPath = m_customPath;
    // The radios follow the stored path once; after that they keep what the
    // user chose, whichever tab was shown in between.
    m_standardRadio->setChecked(!custom);
    m_customRadio->setChecked(custom);
    m_pathEdit->setEnabled(custom);
}

// true copies controls into members; false copies members into controls. Storage and language are
// left out of false because the Fill functions have already selected them.
void CSettingView::UpdateData(bool save) {
    if (save) {
        m_storage = m_storageList->currentData().toString();
        m_language = m_languageList->currentText();
        for (const auto& [box, flag] : CheckBindings()) m_checked[box] = box->isChecked();
        // An index of -1, meaning nothing selected, is read as 0, Ask.
        m_confirm = std::max(m_confirmList->currentIndex(), 0);
        m_plantCode = m_plantEdit->text();
        m_pdaCode = m_pdaEdit->text();
        m_hostIp = m_hostEdit->text();
        m_portText = m_portEdit->text();
        // With Standard chosen the path is taken as empty, whatever the disabled field still
        // holds.
        m_customPath = m_customRadio->isChecked() ? m_pathEdit->text() : QString();
        return;
    }
    for (const auto& [box, flag] : CheckBindings()) box->setChecked(m_checked[box]);
    m_confirmList->setCurrentIndex(m_confirm);
    m_plantEdit->setText(m_plantCode);
    m_pdaEdit->setText(m_pdaCode);
    m_hostEdit->setText(m_hostIp);
    m_portEdit->setText(m_portText);
    m_pathEdit->setText(m_customPath);
}

void CSettingView::LayOut() {
    Frame()->LayoutScreenControls(IdOk, IdCancel, 0, 0, 0, 0, m_status);
    const int width = Frame()->ScreenWidth();
    const int height = Frame()->ScreenHeight();
    // The tab bar sits 121 pixels above the bottom; for example, a height of 320 puts it at y 199.
    Place(m_tabs, 1, height - 121, width, 20);
    // Two 42-pixel buttons with 2-pixel gaps, starting at x 1, end at 89. The hint starts at 92
    // and, on a 240-pixel screen, is 146 wide.
    const int buttonsRight = 1 + 2 * (42 + 2);
    Place(m_hint, buttonsRight + 3, height - 96, width - buttonsRight - 5, 42);

    const int full = width - 8;
    Place(m_normStockCheck, 4, RowY(0), full, kRowHeight);
    Place(m_keyboardCheck, 4, RowY(1), full, kRowHeight);
    Place(m_autoImportCheck, 4, RowY(2), full, kRowHeight);
    Place(m_languageLabel, 4, RowY(3) + 6, full, 16);
    Place(m_languageList, 4, RowY(4) + 2, full, 22);
    Place(m_confirmLabel, 4, RowY(5) + 6, full, 16);
    Place(m_confirmList, 4, RowY(6) + 2, full, 22);

    // The Advanced tab uses its own spacing: checks at y 30, 55 and so on up to 155, each the full
    // screen width.
    int y = 30;
    for (QCheckBox* check : {m_prodSeqCheck, m_fixedCheck, m_scanCustomerCheck, m_scanDeptCheck,
                             m_printCheck, m_debugCheck}) {
        Place(check, 1, y, width, 20);
        y += 25;
    }

    const QList<std::pair<QLabel*, QWidget*>> rows = {{m_plantLabel, m_plantEdit},
                                                      {m_pdaLabel, m_pdaEdit},
                                                      {m_hostLabel, m_hostEdit},
                                                      {m_portLabel, m_portEdit},
                                                      {m_storageLabel, m_storageList}};
    // On the System tab, label and field share rows 0 to 4 (y 23 to 111). The radios take rows 5
    // and 6, and the path field takes row 7, indented to x 22 under the radios.
    for (int row = 0; row < rows.size(); ++row) {
        Place(rows[row].first, 4, RowY(row), kLabelWidth, kRowHeight);
        Place(rows[row].second, kFieldX, RowY(row), width - kFieldX - 4, kRowHeight);
    }
    Place(m_standardRadio, 4, RowY(5), full, kRowHeight);
    Place(m_customRadio, 4, RowY(6), full, kRowHeight);
    Place(m_pathEdit, 22, RowY(7), width - 26, kRowHeight);

    // Room the check mark or radio circle and its gap take before the text.
    constexpr int kIndicator = 24;
    // findChildren reaches the check boxes of all three tabs. Each text is fitted into its box's
    // width less 24; for example, a 240-wide Advanced check leaves 216.
    for (QCheckBox* check : findChildren<QCheckBox*>()) TextFit::ShrinkFontToWidth(check, check->text(), kIndicator);
    for (QRadioButton* radio : {m_standardRadio, m_customRadio})
        TextFit::ShrinkFontToWidth(radio, radio->text(), kIndicator);
    for (QLabel* label : {m_plantLabel, m_pdaLabel, m_hostLabel, m_portLabel, m_storageLabel,
                          m_languageLabel, m_confirmLabel})
        TextFit::ShrinkFontToWidth(label, label->text(), 2);
}

void CSettingView::ShowTab(int tab) {
    // Indexes out of range are ignored, such as the -1 that QTabBar reports when it has no tabs.
    if (tab < 0 || tab > TabSystem)
        return;
    for (int t = 0; t <= TabSystem; ++t) {
        if (t == tab)
            continue;
        for (QWidget* control : m_tabControls[t]) control->hide();
    }
    for (QWidget* control : m_tabControls[tab]) control->show();
    m_shownTab = tab;
    // The check lets ShowTab be called directly as well as from currentChanged, without touching
    // the bar when it already shows the tab.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
}

// --- Changes -------------------------------------------------------------------

QString CSettingView::Problem() const {
    // Problem reads the fields directly rather than the members, so it gives the same answer
    // before any UpdateData(true).
    if (m_plantEdit->text().isEmpty() || m_pdaEdit->text().isEmpty() ||
        m_hostEdit->text().isEmpty())
        return Text(1251, QStringLiteral("Fill in plant code, PDA code and host IP."));
    // A null out-pointer makes PortIsValid only check the text and return no number.
    if (!PortIsValid(m_portEdit->text(), nullptr))
        return Text(1252, QStringLiteral("Port number: a whole number from 1 to 65535."));
    return {};
}

QString CSettingView::HintText() const {
    return m_hint->text();
}

void CSettingView::ShowHint() {
    m_hint->setText(Problem());
}

void CSettingView::EnableOk(bool enable) {
    m_ok->Enable(enable);
    // The document's command state for the Settings screen follows the button, so both report the
    // same thing.
    GetDocument()->SetCommandEnabled(enable, Screen::Settings, 0);
}

void CSettingView::OnChange() {
    m_changed = true;
    // The members are refreshed from every control first, so they match the fields that Problem
    // then checks.
    UpdateData(true);
    // A change that leaves a required field empty or the port invalid keeps Ok disabled.
    EnableOk(Problem().isEmpty());
    ShowHint();
}

void CSettingView::OnPdaEdited(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        // setText moves the caret to the end, so it is put back. For example, typing "a" in the
        // middle of "AB" leaves the caret right after the new "A".
        const int caret = m_pdaEdit->cursorPosition();
        m_pdaEdit->setText(upper);
        m_pdaEdit->setCursorPosition(caret);
    }
    OnChange();
}

void CSettingView::OnStandardPath() {
    m_pathEdit->setEnabled(false);
    // The field is cleared, but m_lastCustomPath keeps the custom path for a later return to
    // Custom.
    m_pathEdit->clear();
    OnChange();
}

void CSettingView::OnCustomPath() {
    m_pathEdit->setEnabled(true);
    m_pathEdit->setFocus();
    // A remembered path is restored only if it is not the standard one; otherwise the field keeps
    // its text.
    if (!m_lastCustomPath.isEmpty() && m_lastCustomPath != StandardWarPath())
        m_pathEdit->setText(m_lastCustomPath);
    OnChange();
}

void CSettingView::OnPathEdited(const QString& text) {
    // The path is normalised on every keystroke. Its length may change, so the caret goes to the
    // end.
    const QString path = NormalisedWarPath(text);
    if (path != text) {
        m_pathEdit->setText(path);
        m_pathEdit->setCursorPosition(int(path.size()));
    }
    m_lastCustomPath = path;
    OnChange();
}

bool CSettingView::eventFilter(QObject* watched, QEvent* event) {
    // Left and Right move the caret in a field and step through the tabs;
    // as Back they would leave the screen and drop every change made.
    const bool tabs = watched == m_tabs;
    if (event->type() == QEvent::FocusIn) {
        Frame()->SetLeftRightNavigation(false);
        // The keyboard follows the Basic tab's check box as it is ticked now, not the saved
        // setting.
        if (!tabs && m_keyboardCheck->isChecked())
            Platform::Ui().softKeyboard(true);
    } else if (event->type() == QEvent::FocusOut) {
        Frame()->SetLeftRightNavigation(true);
        // Leaving any field lowers the keyboard, and the next field's FocusIn raises it again.
        if (!tabs)
            Platform::Ui().softKeyboard(false);
    }
    return CScreenView::eventFilter(watched, event);
}

// --- Save ----------------------------------------------------------------------

bool CSettingView::HandleCommand(std::uint32_t command) {
    // Every command other than Ok returns false, Cancel included.
    if (command != Cmd::Ok)
        return false;
    Save();
    return true;
}

QString CSettingView::LocationName(const QString& location) const {
    // An empty location is named Main Memory, as in the storage list.
    return location.isEmpty() ? Text(16, QStringLiteral("Main Memory")) : location;
}

bool CSettingView::MoveData(const QString& from, const QString& to) {
    CMervoDoc* doc = GetDocument();
    // Counts not yet on file go with the data.
    doc->SaveCurrentData(false);
    StorageMoveResult result;
    {
        // The wait cursor lasts only for this block, so it is gone before any message box appears.
        WaitCursor wait(Platform::Ui());
        result = MoveDataStorage(from, to);
    }
    const QString caption = Text(6, QStringLiteral("Settings"));
    switch (result.outcome) {
        case StorageMoveResult::Moved:
            // A move counts as success even when old copies remain; the message lists up to four
            // of them.
            if (!result.notRemoved.isEmpty()) {
                Platform::Ui().messageBox(
                    caption,
                    Text(1253, QStringLiteral("The data is now in %1. Old copies left in %2:"))
                            .arg(LocationName(to), LocationName(from)) +
                        QLatin1Char('\n') + FileList(result.notRemoved),
                    Prompts::Icon::Exclamation);
            }
            return true;
        case StorageMoveResult::NothingToMove:
            Platform::Ui().messageBox(
                caption,
                Text(1254, QStringLiteral("No data found in %1: nothing was moved."))
                    .arg(LocationName(from)),
                Prompts::Icon::Information);
            // Finding nothing to move still returns true, so Save takes the new location.
            return true;
        case StorageMoveResult::NotMoved:
            break;
    }
    // Only NotMoved gets here, and the false return makes Save keep the old location and prefixes.
    QString text = Text(1255, QStringLiteral("The data could not be moved to %1. Nothing was lost: "
                                             "it stays in %2."))
                       .arg(LocationName(to), LocationName(from));
    if (!result.notCopied.isEmpty())
        text += QLatin1Char('\n') + Text(1256, QStringLiteral("Not copied:")) + QLatin1Char('\n') +
                FileList(result.notCopied);
    Platform::Ui().messageBox(caption, text, Prompts::Icon::Exclamation);
    return false;
}

void CSettingView::Save() {
    CMervoDoc* doc = GetDocument();
    CProperties& props = doc->Props;
    UpdateData(true);
    const QString caption = Text(6, QStringLiteral("Settings"));
    // The port is taken only as it stands when the settings are saved: a
    // number passed on the way while typing is no choice, and a field that
    // is no valid port keeps the port the screen was opened with.
    int port = 0;
    // For example, a field of "70000" when the screen opened with "8080" keeps port 8080.
    m_port = PortIsValid(m_portText, &port) ? port : ParseInt(m_loadedPortText);
    // The warning appears only when the user altered the field. An invalid port left as it was
    // loaded is saved back without a message.
    if (!PortIsValid(m_portText, nullptr) && m_portText != m_loadedPortText) {
        Platform::Ui().messageBox(
            caption,
            Text(1252, QStringLiteral("Port number: a whole number from 1 to 65535.")) +
                QLatin1Char('\n') + Text(1257, QStringLiteral("The port number was not changed.")),
            Prompts::Icon::Exclamation);
    }

    if (m_storage != props.Storagelocation) {
        // A failed move leaves the props and the stores' prefixes on the old place, but the
        // remaining settings are still saved below.
        if (MoveData(props.Storagelocation, m_storage)) {
            props.Storagelocation = m_storage;
            // The data in memory is written to its new place from now on.
            doc->CustData().SetStoragePrefix(m_storage);
            doc->Catalog().SetStoragePrefix(m_storage);
            doc->PlantConfig().SetStoragePrefix(m_storage);
        }
    }

    for (const auto& [box, flag] : CheckBindings()) props.*flag = Flag::Of(m_checked[box]);
    const bool languageChanged = m_language != props.Language;
    props.Language = m_language;
    props.ConfirmOrders = m_confirm == 1   ? OrderConfirmation::Now
                          : m_confirm == 2 ? OrderConfirmation::Later
                                           : OrderConfirmation::Ask;
    // An empty custom path stores the standard path explicitly.
    props.WarPath = m_customPath.isEmpty() ? StandardWarPath() : m_customPath;
    props.PlantCode = m_plantCode;
    props.PDA = m_pdaCode;
    props.HostIP = m_hostIp;
    props.PortNumber = m_port;

    // Main memory is spelled out in the file, as the start-up writes it.
    const bool written = WriteWithMainMemoryMark(props);
    // When the write fails, the props in memory keep the new values, which the message states.
    if (!written) {
        WriteLog(doc->Prefix(), QStringLiteral("Settings: cannot write ") + PropertiesFilePath(),
                 true, 0);
        Platform::Ui().messageBox(caption,
                                  Text(1258, QStringLiteral("The settings could not be saved. "
                                                            "They apply until the program ends.")),
                                  Prompts::Icon::Exclamation);
    }
    if (languageChanged) {
        if (written) {
            // The start screen reads the settings and the new texts.
            doc->FirstStart = true;
        } else {
            // Reading the old file back would undo the settings in force.
            doc->LangTable.SetFileName(LanguageFilePath(props.Language));
            doc->LangTable.Load();
        }
    }
}

// Ok and Cancel are the entries. offers is left empty, so both are always offered.
ScreenMenu CSettingView::Menu() {
    return {{CCommandEntry{Cmd::Ok, QStringLiteral("Ok")},
             CCommandEntry{Cmd::Cancel, QStringLiteral("Cancel")}},
            {}};
}
