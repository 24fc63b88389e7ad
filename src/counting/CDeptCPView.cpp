/*
 * Shows one list row per consumption point of the chosen customer, day and route, each with its
 * counting status, and records which row is picked. The constructor only creates the controls and
 * connects their signals. The first OnActivateView runs SetUp once: SetUp sizes the controls from
 * the frame, selects the customer data, fills the list and restores the remembered row. Touch,
 * list keys, ListStep and scan lookups all end in SelectLine. SelectLine writes the picked
 * department and consumption point numbers and the row index into the document, and enables Print
 * only for a done row. The buttons forward to the frame's screen commands. CanLeave and
 * AllDoneCheck ask the user before leaving or exporting.
 */
#include "counting/CDeptCPView.h"

#include "app/CColorEdit.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "app/TextFit.h"
#include "config/GridLayout.h"
#include "config/Log.h"
#include "counting/CountingUi.h"
#include "counting/ListControls.h"
#include "counting/NumberEntry.h"
#include "counting/RouteReview.h"
#include "counting/ScanCode.h"
#include "counting/StatusCell.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DateText.h"
#include "store/TextUtil.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

using CountingUi::ArialFont;
using CountingUi::Place;
using namespace Qt::Literals::StringLiterals;

namespace {

// Share of the list width given to the name column when the stored layout ratio is not within (0,
// 1].
constexpr double kDefaultNameRatio = 0.47;

// Total of consumption points over all departments. CanLeave and AllDoneCheck use it to treat data
// with no consumption points apart from finished data.
int CPCount(const CCustomerData& data) {
    int n = 0;
    for (const auto& dept : data.Depts()) n += dept->GetCPCount();
    return n;
}

// Beside four buttons a long day name would be cut: the label's font
// shrinks from its own height until the text fits (to 9 pixels at least).
void FitFontToWidth(CColorLabel& label, int height) {
    // The label's own font is the base when it has one, otherwise the inherited font. Two pixels
    // of the width are kept free, and the result never drops below 9 pixels.
    const std::optional<QFont> own = label.OwnFont();
    label.SetFontHeight(TextFit::PixelSizeFor(own ? *own : label.font(), label.text(),
                                              label.width() - 2, height, 9));
}

}  // namespace

// Positions are left to SetUp, because they depend on the frame's screen size. The event filters
// on the scan field, the list and the list viewport all feed eventFilter.
CDeptCPView::CDeptCPView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::DeptCP) {
    setObjectName(QStringLiteral("CDeptCPView"));
    m_title = AddTitleLine();
    m_scanLabel = AddControl<QLabel>(IdScanLabel);
    m_scanLabel->setFont(ArialFont(m_scanLabel, 16, true));
    m_scan = AddControl<CColorEdit>(IdScan);
    SetFieldStyle(*m_scan, 20, true);
    m_list = AddControl<QTreeWidget>(IdList);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Column 2 holds the status, which SetStatusCell fills and this delegate draws.
    m_list->setItemDelegateForColumn(2, new StatusCellDelegate(m_list));
    m_next = CountingUi::IconButton(this, IdNext, IconNext, IconNextPressed, IconNextDisabled);
    m_back = CountingUi::IconButton(this, IdBack, IconBack, IconBackPressed, IconBackDisabled);
    m_export =
        CountingUi::IconButton(this, IdExport, IconExport, IconExportPressed, IconExportDisabled);
    m_print = CountingUi::IconButton(this, IdPrint, IconPrint, IconPrintPressed, IconPrintDisabled);
    m_dayDesc = AddControl<CColorLabel>(IdDayDesc);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));

    connect(m_next, &QAbstractButton::clicked, this, &CDeptCPView::OnNext);
    connect(m_back, &QAbstractButton::clicked, this, &CDeptCPView::OnBack);
    connect(m_export, &QAbstractButton::clicked, this, &CDeptCPView::OnExport);
    connect(m_print, &QAbstractButton::clicked, this, &CDeptCPView::OnPrint);
    connect(m_scan, &QLineEdit::textChanged, this, [this] { OnScanChanged(); });
    // SetupListColumns also resizes sections. m_columnsReady becomes true only after it has run,
    // so only later resizes mark the document's ColumnWidthChanged.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this] {
        if (m_columnsReady)
            GetDocument()->ColumnWidthChanged = true;
    });
    m_scan->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

// The ratio is written only when SetUp ran; before that the list has no columns set up to measure.
CDeptCPView::~CDeptCPView() {
    if (!m_needsSetUp)
        StoreColumnRatio();
}

bool CDeptCPView::ScanEnabled() const {
    return GetDocument()->Props.ScanDepartmentID.IsOn();
}

void CDeptCPView::Log(const QString& text) const {
    WriteLog(GetDocument()->Prefix(), text, true, 0);
}

// SetUp runs on the first activation only. Later activations, including the one PrepareSwitch
// makes after a cancelled occupancy prompt, leave the list as it is.
void CDeptCPView::OnActivateView() {
    if (m_needsSetUp) {
        m_needsSetUp = false;
        SetUp();
    }
}

void CDeptCPView::SetUp() {
    CMervoDoc* doc = GetDocument();
    WaitCursor wait(Platform::Ui());
    m_title->setText(doc->Text(33, QStringLiteral("Department Selection")));

    const bool scan = ScanEnabled();
    const bool print = doc->Props.AllowPrint.IsOn() && doc->Task != 0;
    const int width = Frame()->ScreenWidth();
    const int height = Frame()->ScreenHeight();
    // With the scan row shown, the list starts below it at 52; without it, the list starts at 22,
    // right under the title.
    const int listY = scan ? 52 : 22;
    Place(m_scanLabel, 2, 24, 80, 24);
    Place(m_scan, 84, 23, width - 88, 27);
    // The list leaves 100 pixels at the bottom for the button row, the day label and the progress
    // line.
    Place(m_list, 0, listY, width, height - listY - 100);
    m_scanLabel->setVisible(scan);
    m_scan->setVisible(scan);
    m_print->setVisible(print);
    Frame()->LayoutScreenControls(IdNext, IdBack, IdExport, print ? IdPrint : 0, 0, 0, nullptr);
    const int buttons = print ? 4 : 3;
    // The day label starts after the button row, at 44 pixels per button plus margins. With Print
    // this is 1 + 4*44 + 2 = 179, so a 240-pixel-wide screen leaves it 240 - 179 - 2 = 59 pixels;
    // without Print it starts at 135.
    const int labelX = 1 + buttons * 44 + 2;
    Place(m_dayDesc, labelX, height - 96 + 11, width - labelX - 2, 20);
    SetLabelStyle(*m_dayDesc, print ? 14 : 16, SysColor(SysBtnFace), ColorRgb(0, 0, 0), true);
    // Below the buttons, above the soft keys.
    Place(m_progress, 4, height - 52, width - 8, 22);

    // The counts of the chosen customer, day and route.
    CCustomerData& data = doc->CustData();
    // The storage location comes from the properties on every SetUp, before Select is called.
    data.SetStoragePrefix(doc->Props.Storagelocation);
    // Each lookup depends on the one before it. A missing customer, day or route passes zero IDs
    // and empty texts to Select.
    CCustomer* customer = doc->Catalog().FindCustomerByNr(doc->CustNr);
    CDay* day = customer ? customer->FindDayByNr(doc->DayNr) : nullptr;
    CRoute* route = day ? day->FindRouteByCode(doc->RouteCode) : nullptr;
    data.Select(doc->RouteCode, doc->CustNr, doc->DayNr, day ? day->DayID : 0.0,
                day ? day->DayDesc : QString(), route ? route->RouteDesc : QString(),
                route ? route->RouteID : 0.0, customer ? customer->CustName : QString(),
                customer ? customer->CustID : 0.0, &doc->ReloadRequest);
    // Labels here show "&" as it is (no mnemonics), so names are not doubled.
    m_dayDesc->setText(day ? day->DayDesc : QString());
    // Fitting measures the label's current text, so it has to follow setText.
    FitFontToWidth(*m_dayDesc, print ? 14 : 16);

    // The document's count date is written into the data only when there are departments and the
    // formatted date differs from the stored one. It is then saved at once.
    if (doc->CountDate != 0 && data.GetDeptCount() > 0) {
        const QString countDate = FormatDateOfTime(doc->CountDate);
        if (countDate != data.CountDate) {
            data.CountDate = countDate;
            data.SetModified(true);
            data.SaveCustomerData();
        }
    }
    // PrepareSwitch reads OccYN from the document, so both flags are copied there as soon as the
    // data is selected.
    doc->OccYN = data.OccYN;
    doc->NegStockYN = data.NegStockYN;
    m_scanLabel->setText(doc->Text(153, QStringLiteral("Scan ID")));

    // A stored ratio of 0, a negative one or one above 1 (for example 1.2) falls back to 0.47.
    double ratio = ParseNumber(ReadGridLayout(doc->Prefix()));
    if (ratio <= 0 || ratio > 1)
        ratio = kDefaultNameRatio;
    doc->DeptColumnRatio = ratio;
    SetupListColumns(m_list,
                     {doc->Text(37, QStringLiteral("Dept#")), doc->Text(38, QStringLiteral("Name")),
                      doc->Text(39, QStringLiteral("Status"))},
                     {0.25, ratio, 0.33});
    m_columnsReady = true;
    FillList();

    // The remembered row is clamped to the last row. For example, index 5 with 3 rows becomes 2.
    // On an empty list it becomes -1 and nothing is selected.
    const int count = m_list->topLevelItemCount();
    if (doc->DeptLineIndex >= count)
        doc->DeptLineIndex = count - 1;
    if (count > 0)
        SelectLine(std::max(doc->DeptLineIndex, 0));

    if (scan) {
        m_scan->setFocus();
        if (doc->Props.ShowScreenKeyboard.IsOn())
            Platform::Ui().softKeyboard(true);
    } else {
        m_list->setFocus();
        Platform::Ui().softKeyboard(false);
    }
    // Return is not used to advance here; HandleKey takes it for the typed or scanned ID.
    Frame()->SetReturnAdvances(false);
    Frame()->SetUpDownNavigation(true);
}

// Rows follow department order, then consumption point order, so k is the row index. The row equal
// to DeptLineIndex sets the picked numbers while filling, before SelectLine runs.
void CDeptCPView::FillList() {
    CMervoDoc* doc = GetDocument();
    m_list->clear();
    // Bold Arial 14 as the handheld measures it: over the whole character
    // cell, which is an em of about 12 pixels; "In Progress" then fits its column.
    const QFont statusFont = ArialFont(m_list, 12, true);
    int k = 0;
    int done = 0;
    for (const auto& dept : doc->CustData().Depts()) {
        for (const auto& cp : dept->CPs()) {
            auto* item = new QTreeWidgetItem(m_list);
            // Key text "DeptNr-CPNr" (for example "12-3"). SelectLine splits it at the first dash,
            // and LookupScanCode compares whole keys.
            item->setText(0, FormatNumber(dept->DeptNr, 0) + u'-' + FormatNumber(cp->CPNr, 0));
            item->setText(1, dept->DeptName + u'-' + cp->CPName);
            const int status = cp->GetStatusCode();
            const QString text = status == CCP::StatusDone ? doc->Text(34, QStringLiteral("Done"))
                                 : status == CCP::StatusInProgress
                                     ? doc->Text(35, QStringLiteral("In Progress"))
                                     : doc->Text(36, QStringLiteral("To Do"));
            SetStatusCell(item, 2, status, text);
            item->setFont(2, statusFont);
            if (status == CCP::StatusDone)
                ++done;
            if (k == doc->DeptLineIndex) {
                doc->SelDeptNr = dept->DeptNr;
                doc->SelCPNr = cp->CPNr;
            }
            ++k;
        }
    }
    // Done rows against all rows, for example "2 of 3 done". The text is empty when there are no
    // rows.
    m_progress->setText(k == 0 ? QString()
                               : doc->Text(1003, QStringLiteral("%1 of %2 done"))
                                     .arg(QString::number(done), QString::number(k)));
}

QString CDeptCPView::ProgressText() const {
    return m_progress->text();
}

// An out-of-range row gives no item and no dash. The remembered row is then only made current, and
// the document's numbers are left as they are.
void CDeptCPView::SelectLine(int row) {
    CMervoDoc* doc = GetDocument();
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    QString key = item ? item->text(kColumnKey) : QString();
    const int dash = key.indexOf(u'-');
    if (dash < 0) {
        row = std::max(doc->DeptLineIndex, 0);
        item = m_list->topLevelItem(row);
        if (item)
            m_list->setCurrentItem(item);
    } else {
        // For example, "12-3" gives SelDeptNr 12, SelCPNr 3 and DeptLineIndex = row.
        doc->SelDeptNr = ParseNumber(key.left(dash));
        doc->SelCPNr = ParseNumber(key.mid(dash + 1));
        doc->DeptLineIndex = row;
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
        m_list->setFocus();
    }
    const QString deptPart = dash < 0 ? QString() : key.left(dash);
    const QString cpPart = dash < 0 ? QString() : key.mid(dash + 1);
    Log(QStringLiteral("DEP. SELECTION deptNumber =  %1  consPointNumber =  %2  deptName =  %3  "
                       "status =  %4")
            .arg(deptPart, cpPart, item ? item->text(1) : QString(),
                 item ? item->text(2) : QString()));

    // Print follows the stored status of the picked consumption point. It is disabled when that
    // point cannot be found. The button and the Print entry of the command table change together.
    bool done = false;
    if (CDept* dept = doc->CustData().FindDeptByNr(doc->SelDeptNr))
        if (CCP* cp = dept->FindCPByNr(doc->SelCPNr))
            done = cp->GetStatusCode() == CCP::StatusDone;
    m_print->Enable(done);
    const auto& table = doc->CommandTable(Screen::DeptCP);
    for (int i = 0; i < table.size(); ++i)
        if (table[i].id == Cmd::Print)
            doc->SetCommandEnabled(done, Screen::DeptCP, i);

    // With scanning on, focus goes back to the scan field after every selection. This overrides
    // the list focus set above, so the next scan lands in the field.
    if (ScanEnabled()) {
        m_scan->setFocus();
        if (doc->Props.ShowScreenKeyboard.IsOn())
            Platform::Ui().softKeyboard(true);
    }
}

// The first row whose whole key equals ScanCodeKey's result is selected. An empty field gives -2;
// an empty key or no match gives -1.
int CDeptCPView::LookupScanCode() {
    const QString code = m_scan->text();
    if (code.isEmpty())
        return -2;
    const QString key = ScanCodeKey(code);
    if (key.isEmpty())
        return -1;
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        if (m_list->topLevelItem(r)->text(kColumnKey) == key) {
            SelectLine(r);
            return r;
        }
    }
    return -1;
}

void CDeptCPView::OnScanChanged() {
    CMervoDoc* doc = GetDocument();
    // A code that lost characters to the filter is dropped completely instead of being trimmed.
    const FilterResult r = FilterNumberInput(m_scan->text(), false);
    if (r.removed) {
        // A code with a stray character is no code: nothing of it is kept,
        // so the field is empty and focused for the next scan.
        m_scan->clear();
        CountingUi::Message(doc->Text(60, QStringLiteral("Error data")),
                            doc->Text(151, QStringLiteral("Scan Department ID")));
        m_scan->setFocus();
        return;
    }
    // The lookup starts only beyond three kept characters, so "123" selects nothing and "1234" is
    // looked up. A miss is reported only by ScanAction, on Enter.
    if (r.text.size() > 3)
        LookupScanCode();
}

// With scanning off, Enter acts as Next for the selected row. An empty field (-2) also goes on to
// Next with the current row; only -1 stops with a message.
void CDeptCPView::ScanAction() {
    CMervoDoc* doc = GetDocument();
    if (!ScanEnabled()) {
        OnNext();
        return;
    }
    const int row = LookupScanCode();
    Log(QStringLiteral("Enter action, selected line after scan =  %1").arg(row));
    if (row == -1) {
        CountingUi::Message(doc->Text(153, QStringLiteral("Scan ID")),
                            doc->Text(154, QStringLiteral("Department does not exist!")));
        m_scan->clear();
        m_scan->setFocus();
        return;
    }
    OnNext();
}

void CDeptCPView::TakeTypedId(bool) {
    ScanAction();
}

// The step is clamped at both ends. For example, index 0 with delta -1 stays 0, and the last row
// with +1 stays last. The scan field is cleared after a manual step.
void CDeptCPView::ListStep(int delta, std::uint32_t) {
    CMervoDoc* doc = GetDocument();
    const int count = m_list->topLevelItemCount();
    if (count == 0)
        return;
    doc->DeptLineIndex = std::clamp(doc->DeptLineIndex + delta, 0, count - 1);
    SelectLine(doc->DeptLineIndex);
    m_scan->clear();
}

// When every point is done, the screen is left without a question. An export with no consumption
// points at all skips this shortcut and goes on to the started check below.
bool CDeptCPView::CanLeave(bool forExport) {
    CMervoDoc* doc = GetDocument();
    const CCustomerData& data = doc->CustData();
    const bool allDone = data.AllCPsDone();
    if (allDone && !(forExport && CPCount(data) == 0)) {
        m_list->setFocus();
        return true;
    }
    // A CP whose products were only moved counts as started here.
    if (forExport && !data.AnyCPStarted(true)) {
        Platform::Ui().messageBox(
            doc->Text(48, QStringLiteral("Export")),
            doc->Text(102, QStringLiteral("There are no counts filled to be exported")),
            Prompts::Icon::Exclamation);
        m_list->setFocus();
        return false;
    }
    // Only leaving by Back writes these log lines; an export asks the same question without them.
    if (!forExport) {
        Log(QStringLiteral("Button Back pressed"));
        Log(QStringLiteral("Not all departments are counted? Do you want to continue?"));
    }
    const QString message =
        doc->Text(41, QStringLiteral("Not all departments are counted!")) + u'\n' +
        (forExport ? doc->Text(65, QStringLiteral("Do you want to export them ?"))
                   : doc->Text(42, QStringLiteral("Do you want to continue ?")));
    const int answer = Platform::Ui().okCancel(doc->Text(124, QStringLiteral("Question")), message,
                                               doc->Text(12, QStringLiteral("Ok")),
                                               doc->Text(13, QStringLiteral("Cancel")));
    // okCancel returns 1 for the first button (Ok); any other answer keeps the screen.
    if (answer == 1) {
        Log(QStringLiteral("Option OK selected"));
        return true;
    }
    Log(QStringLiteral("Option Cancel selected"));
    m_list->setFocus();
    return false;
}

// Returns true only when the export was chosen and started. The user is offered an export when
// there is at least one consumption point and all are done.
bool CDeptCPView::AllDoneCheck() {
    CMervoDoc* doc = GetDocument();
    CCustomerData& data = doc->CustData();
    // Counts whose save failed are still only in memory: reading the file
    // again would drop them.
    if (!data.IsModified())
        data.LoadCustomerData();
    doc->OccYN = data.OccYN;
    doc->NegStockYN = data.NegStockYN;
    // The list was filled from the same counts by the set-up just before.
    if (CPCount(data) == 0 || !data.AllCPsDone())
        return false;
    const QString message = doc->Text(64, QStringLiteral("All departments are counted!")) + u'\n' +
                            doc->Text(65, QStringLiteral("Do you want to export them ?"));
    const int answer = Platform::Ui().okCancel(doc->Text(40, QStringLiteral("Select department")),
                                               message, doc->Text(66, QStringLiteral("Yes")),
                                               doc->Text(67, QStringLiteral("No")));
    if (answer != 1)
        return false;
    OnExport();
    return true;
}

// The name column width is divided by the list's content width less 13 pixels, to two decimals.
// For example, 100 of 200 usable gives "0.50". A list too narrow to measure gives "0.00".
QString CDeptCPView::Ratio() const {
    const int usable = m_list->contentsRect().width() - 13;
    const double ratio = usable > 0 ? double(m_list->columnWidth(1)) / usable : 0.0;
    return FormatNumber(ratio, 2);
}

void CDeptCPView::StoreColumnRatio() {
    CMervoDoc* doc = GetDocument();
    const QString ratio = Ratio();
    // The document and the layout file both get the same two-decimal text, so the ratio SetUp
    // reads back matches the one in memory.
    doc->DeptColumnRatio = ParseNumber(ratio);
    WriteGridLayout(doc->Prefix(), ratio);
}

void CDeptCPView::OnNext() {
    Log(QStringLiteral("DEP. SELECTION Button NEXT pressed "));
    // Without a line there is no consumption point to count.
    if (m_list->topLevelItemCount() == 0)
        return;
    Frame()->OnScreenCommand(Cmd::Advance);
}

void CDeptCPView::OnBack() {
    Log(QStringLiteral("DEP. SELECTION Button BACK pressed "));
    Frame()->OnScreenCommand(Cmd::Back);
}

void CDeptCPView::OnExport() {
    Log(QStringLiteral("DEP. SELECTION Button EXPORT pressed "));
    Frame()->OnScreenCommand(Cmd::Export);
}

void CDeptCPView::OnPrint() {
    Frame()->OnScreenCommand(Cmd::Print);
}

// Only Review is handled here; false hands every other command back to the caller.
bool CDeptCPView::HandleCommand(std::uint32_t command) {
    if (command != Cmd::Review)
        return false;
    OpenReview();
    return true;
}

void CDeptCPView::OpenReview() {
    CMervoDoc* doc = GetDocument();
    // A review already open over the frame is not opened a second time.
    if (Frame()->findChild<RouteReview*>())
        return;
    const CCustomerData& data = doc->CustData();
    std::vector<ReviewLine> lines;
    {
        WaitCursor wait(Platform::Ui());
        lines = BuildReviewLines(data);
    }
    // For example, "Review: <customer>, <route>"; each part is added only when it is not empty.
    QString title = doc->Text(1020, QStringLiteral("Review"));
    if (!data.CustName.isEmpty())
        title += u": "_s + data.CustName;
    if (!data.RouteDesc.isEmpty())
        title += u", "_s + data.RouteDesc;
    // Window-modal over the frame: this screen and its selected line stay
    // as they are, and nothing behind it runs until it is closed.
    auto* review = new RouteReview(
        title, std::move(lines), doc->DeptLineIndex,
        [doc](int key, const QString& text) { return doc->Text(key, text); }, Frame());
    // open() returns at once. The dialog deletes itself on close, and its finished signal restores
    // focus.
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &QDialog::finished, this, [this] {
        // The keys belong to this screen again.
        Frame()->activateWindow();
        if (ScanEnabled())
            m_scan->setFocus();
        else
            m_list->setFocus();
    });
    review->open();
}

// While the scan field has focus, left/right navigation is off so those keys move the text cursor;
// it is restored on focus out. A click selects the row under the pointer. Every event is still
// passed on to the base filter.
bool CDeptCPView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scan) {
        if (event->type() == QEvent::FocusIn) {
            Frame()->SetLeftRightNavigation(false);
            if (GetDocument()->Props.ShowScreenKeyboard.IsOn())
                Platform::Ui().softKeyboard(true);
        } else if (event->type() == QEvent::FocusOut) {
            Frame()->SetLeftRightNavigation(true);
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The hit test works on the global pointer position and gives a negative row for a click
        // beside the rows.
        const int row = HitTestVisibleRow(m_list, mouse->globalPosition().toPoint());
        if (row >= 0)
            SelectLine(row);
    } else if (watched == m_list && event->type() == QEvent::KeyRelease) {
        // Keys that moved the list itself (Home, End, page keys); the arrow
        // keys already stepped through the frame, and a key released here
        // after it was pressed on another screen picks nothing.
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        // Comparing with DeptLineIndex keeps SelectLine from running again for a row already
        // picked.
        if (row >= 0 && row != GetDocument()->DeptLineIndex)
            SelectLine(row);
    }
    return CScreenView::eventFilter(watched, event);
}

// The lambda decides, per command, whether its menu entry is offered: Print only with printing
// allowed and a nonzero Task, Review only when Task is 0. Products and Export are always offered.
ScreenMenu CDeptCPView::Menu() {
    return {{CCommandEntry{Cmd::Products, QStringLiteral("Products")},
             CCommandEntry{Cmd::Export, QStringLiteral("Export")},
             CCommandEntry{Cmd::Print, QStringLiteral("Print")},
             CCommandEntry{Cmd::Review, QStringLiteral("Review"), true, 1020, QStringLiteral("F3")}},
            [](const CMervoDoc& doc, std::uint32_t command) {
                // The ticket belongs to the allocation, the review of the
                // order quantities to the order task.
                if (command == Cmd::Print)
                    return doc.Props.AllowPrint.IsOn() && doc.Task != 0;
                if (command == Cmd::Review)
                    return doc.Task == 0;
                return true;
            }};
}

// F3 goes through the frame's ExecuteCommand, not OpenReview directly. Return and Enter take the
// ID, and other keys return false.
bool CDeptCPView::HandleKey(int key) {
    if (key == Qt::Key_F3) {
        // The review, where the Actions menu offers it (order task).
        Frame()->ExecuteCommand(Cmd::Review);
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    TakeTypedId(true);
    return true;
}

// Only the switch to Products does work here. The picked products are loaded and this screen is
// hidden before the occupancy prompt appears.
bool CDeptCPView::PrepareSwitch(std::uint32_t command) {
    if (command != Cmd::Products)
        return true;
    CMervoDoc* doc = GetDocument();
    doc->LoadPickedProducts();
    hide();
    Platform::Ui().softKeyboard(false);
    // The question is asked only when OccYN is "Y" and a picked department exists; otherwise the
    // switch goes ahead.
    if (doc->OccYN != QLatin1String("Y"))
        return true;
    CDept* dept = doc->PickedDept();
    if (!dept)
        return true;
    const std::optional<QString> answer =
        Platform::Ui().occupancy(dept->DeptName, QString::number(dept->Occ));
    // Cancel shows this screen again and returns false, which keeps it.
    if (!answer) {
        show();
        OnActivateView();
        return false;
    }
    // The answer is stored as an integer, and the data is marked modified so it is saved.
    dept->Occ = ParseInt(*answer);
    doc->CustData().SetModified(true);
    return true;
}
