/*
 * Implements the shared behaviour of the product screens. The constructor builds the list, the
 * detail labels and the six icon buttons, and wires them to frame commands and sequence moves.
 * Full set-up waits for the first activation: it finds the selected department's CP, lets the
 * subclass configure itself, fills the rows and shows the first product. The document's
 * CurProductIndex is the shared cursor: Next, list clicks, list keys and moves each write it, then
 * ShowProduct refreshes the details and the move buttons. NextStep stores through the subclass's
 * StoreEntry, and after the last product LeaveOrStay decides whether the screen is left.
 */
#include "counting/CProductScreen.h"

#include "app/AppIds.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/Icons.h"
#include "counting/CountingUi.h"
#include "counting/ListControls.h"
#include "counting/ProductListModel.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"

#include "store/TextUtil.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>

CProductScreen::CProductScreen(CMainFrame* frame, CMervoDoc* doc, int screen,
                               const ButtonIds& ids, std::uint32_t nextCommand)
    : CScreenView(frame, doc, screen), m_ids(ids), m_nextCommand(nextCommand) {
    m_title = AddTitleLine();
    m_list = AddControl<QTreeView>(IdList);
    m_rows = new ProductListModel(m_list);
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // The list takes focus only from a click, not from Tab, so keyboard focus stays with the entry
    // fields.
    m_list->setFocusPolicy(Qt::ClickFocus);
    m_description = AddControl<CColorLabel>(IdDescription);
    m_description->setFont(CountingUi::ArialFont(this, 16, true));
    m_sizeLabel = AddControl<QLabel>(IdSizeLabel);
    m_size = AddControl<CColorLabel>(IdSize);
    m_size->setFont(CountingUi::ArialFont(this, 14, true));
    using CountingUi::IconButton;
    m_next = IconButton(this, ids.next, IconNext, IconNextPressed, IconNextDisabled, true);
    m_back = IconButton(this, ids.back, IconBack, IconBackPressed, IconBackDisabled, true);
    m_up = IconButton(this, ids.up, IconUp, IconUpPressed, IconUpDisabled, true);
    m_allUp = IconButton(this, ids.allUp, IconAllUp, IconAllUpPressed, IconAllUpDisabled, true);
    m_down = IconButton(this, ids.down, IconDown, IconDownPressed, IconDownDisabled, true);
    m_allDown =
        IconButton(this, ids.allDown, IconAllDown, IconAllDownPressed, IconAllDownDisabled, true);
    // lower() puts the status line at the bottom of the sibling stack, so controls that overlap it
    // are drawn over it.
    m_status = AddStatusLine();
    m_status->lower();

    // Same log line and frame command as the menu's Next in HandleCommand, so the button and the
    // menu act alike.
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        Log(QStringLiteral("Button NEXT Pressed"));
        Frame()->OnScreenCommand(Cmd::Advance);
    });
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        Log(QStringLiteral("Button BACK Pressed"));
        Frame()->OnScreenCommand(Cmd::Back);
    });
    connect(m_up, &QAbstractButton::clicked, this, &CProductScreen::MoveUp);
    connect(m_down, &QAbstractButton::clicked, this, &CProductScreen::MoveDown);
    connect(m_allUp, &QAbstractButton::clicked, this, &CProductScreen::MoveToTop);
    connect(m_allDown, &QAbstractButton::clicked, this, &CProductScreen::MoveToEnd);
    // The list receives the key releases, but mouse releases arrive at its viewport, so both need
    // the filter.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void CProductScreen::Log(const QString& text) const {
    if (LogsSteps())
        ProductSteps::Log(GetDocument(), text);
}

// The set-up runs once, at the first activation and not in the constructor, because it calls
// virtual methods (SetUpScreen, EntryFields, RowOf) that cannot reach the subclass while the base
// is being constructed.
void CProductScreen::OnActivateView() {
    if (m_needsSetUp) {
        m_needsSetUp = false;
        SetUp();
    }
}

void CProductScreen::SetUpListColumns(const QString& quantityCaption, double productShare,
                                      double quantityShare) {
    CMervoDoc* doc = GetDocument();
    QString dayDesc;
    // With no matching customer or day, dayDesc stays empty and the caption is the product text
    // alone.
    if (CCustomer* customer = doc->Catalog().FindCustomerByNr(doc->CustNr))
        if (CDay* day = customer->FindDayByNr(doc->DayNr))
            dayDesc = day->DayDesc;
    const QString products = doc->Text(49, QStringLiteral("Product"));
    SizeListColumns(m_list, {products, quantityCaption}, {productShare, quantityShare});
    // The day stands twelve blanks right of the caption, as on the handheld,
    // closer when the quantities' caption took room, never cut.
    m_rows->SetCaptions(SpacedCaption(m_list, 0, products, dayDesc, 12), quantityCaption);
}

void CProductScreen::SetUp() {
    CMervoDoc* doc = GetDocument();
    // Read once per set-up; ShownCount and the subclasses' rows rely on this flag.
    m_showServerQty = doc->Props.BDE.IsOn();
    CDept* dept = doc->CustData().FindDeptByNr(doc->SelDeptNr);
    // With no department or CP, m_cp stays null: the list is empty, ShowNoProduct runs and every
    // move button is disabled.
    m_cp = dept ? dept->FindCPByNr(doc->SelCPNr) : nullptr;
    // Installed here rather than in the constructor because EntryFields is virtual; eventFilter
    // reacts only to those fields that are QLineEdits.
    for (QWidget* field : EntryFields()) field->installEventFilter(this);
    m_sizeLabel->setText(doc->Text(51, QStringLiteral("Size:")));
    SetUpScreen();

    // Every set-up starts again at the first product.
    doc->CurProductIndex = 0;
    FillList();
    SelectRow(0);

    const bool sequence = doc->Props.AllowProdChangeSeq.IsOn();
    // With sequence changes off, the move buttons are hidden and the layout gets 0 in place of
    // their identifiers.
    for (CIconButton* b : {m_up, m_allUp, m_down, m_allDown}) b->setVisible(sequence);
    Frame()->LayoutScreenControls(m_ids.next, m_ids.back, sequence ? m_ids.up : 0,
                                  sequence ? m_ids.allUp : 0, sequence ? m_ids.down : 0,
                                  sequence ? m_ids.allDown : 0, m_status, true, m_titleHeight);
    // Labels show "&" as it is (no mnemonics), so names go in unchanged; a
    // long department and CP name shrinks, then ends in "…".
    CountingUi::FitText(*m_title, dept && m_cp ? dept->DeptName + u'-' + m_cp->CPName : QString(),
                        16, 11);

    // A soft keyboard that is already up is put away when the screen keyboard setting is off.
    if (Platform::Ui().softKeyboardUp() && doc->Props.ShowScreenKeyboard.IsOff())
        Platform::Ui().softKeyboard(false);
    ShowProduct();
    FocusEntry();
    Frame()->SetReturnAdvances(true);
    Frame()->SetUpDownNavigation(true);
}

CProduct* CProductScreen::CurrentProduct() const {
    return m_cp ? m_cp->GetProduct(GetDocument()->CurProductIndex) : nullptr;
}

void CProductScreen::FillList() {
    QList<ProductRow> rows;
    if (m_cp) {
        // Rows are built unconfirmed, so the counting screen may show server quantities until an
        // entry is stored.
        for (const auto& product : m_cp->Products()) rows.append(RowOf(*product, false));
    }
    m_rows->SetRows(std::move(rows));
}

void CProductScreen::RewriteRow(int index, bool confirmed) {
    if (const CProduct* product = m_cp ? m_cp->GetProduct(index) : nullptr)
        m_rows->SetRow(index, RowOf(*product, confirmed));
}

void CProductScreen::SelectRow(int index) {
    const QModelIndex row = m_rows->index(index, 0);
    // An index with no row (an empty list, or one past the end) changes neither the selection nor
    // the scroll position.
    if (!row.isValid())
        return;
    m_list->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(row);
}

void CProductScreen::ShowProduct() {
    if (const CProduct* product = CurrentProduct()) {
        m_description->setText(product->d);
        m_size->setText(product->s);
        ShowDetails(*product);
    } else {
        ShowNoProduct();
    }
    // Runs even when there is no product, so the buttons end up disabled in that case.
    UpdateMoveButtons();
}

// For an uncounted product, with server quantities on, the field starts from the server quantity
// dq; once q holds any text, even "0", that text is used.
QString CProductScreen::ShownCount(const CProduct& product) const {
    if (m_showServerQty && product.q.isEmpty())
        return FormatNumber(product.dq, 0);
    return product.q;
}

void CProductScreen::GoToProduct(int index) {
    GetDocument()->CurProductIndex = index;
    SelectRow(index);
    ShowProduct();
    FocusEntry();
}

void CProductScreen::UpdateMoveButtons() {
    CMervoDoc* doc = GetDocument();
    // Example: with 5 products, index 0 gives notFirst false and notLast true, and index 4 gives
    // notLast false; with 1 or 0 products both are false.
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    const bool notFirst = count > 0 && doc->CurProductIndex > 0;
    const bool notLast = count > 0 && doc->CurProductIndex < count - 1;
    m_up->Enable(notFirst);
    m_allUp->Enable(notFirst);
    m_down->Enable(notLast);
    m_allDown->Enable(notLast);
    // The menu's move commands follow the same two flags as the buttons.
    ProductSteps::SetMoveCommandStates(doc, ScreenNumber(), notFirst, notLast);
}

void CProductScreen::StoreEntered(int index, const QString& count, double allocated,
                                  bool fixedOrder, bool asCountItem) {
    // With no CP or an index with no product, nothing is stored and the data is not marked
    // modified.
    if (!m_cp || !m_cp->GetProduct(index))
        return;
    m_cp->StoreEntry(index, count, allocated, fixedOrder, asCountItem);
    GetDocument()->CustData().SetModified(true);
}

bool CProductScreen::NextStep() {
    CMervoDoc* doc = GetDocument();
    const int index = doc->CurProductIndex;
    // A refused entry keeps the screen on the same product; the subclass has already told the user
    // and restored the stored value.
    if (!StoreEntry(index))
        return true;
    RewriteRow(index, true);
    // The index is advanced even past the end. Example: with 5 products, index 4 becomes 5, which
    // is not below 5, so LeaveOrStay(true) runs, and if the screen stays it goes back to 4.
    doc->CurProductIndex = index + 1;
    if (doc->CurProductIndex < (m_cp ? m_cp->GetProductCount() : 0)) {
        GoToProduct(doc->CurProductIndex);
        return true;
    }
    return LeaveOrStay(true);
}

bool CProductScreen::Back() {
    return LeaveOrStay(false);
}

bool CProductScreen::LeaveOrStay(bool fromNext) {
    CMervoDoc* doc = GetDocument();
    // A missing CP counts as complete. The index is reset for the next CP and DeptLineIndex moves
    // on by one; AfterLastProduct runs only when this was reached through Next.
    if (!m_cp || m_cp->AllQuantitiesEntered()) {
        doc->CurProductIndex = 0;
        doc->DeptLineIndex += 1;
        if (fromNext)
            AfterLastProduct();
        return false;
    }
    // The answer is logged only on the Next path, and only for screens that log their steps.
    if (ProductSteps::ConfirmLeaveIncomplete(doc, fromNext && LogsSteps())) {
        ProductSteps::LeaveIncompleteCP(doc, m_cp);
        return false;
    }
    // Next stays on the last product, Back on the one shown.
    GoToProduct(fromNext ? doc->CurProductIndex - 1 : doc->CurProductIndex);
    return true;
}

// The flag is ignored. Leaving is allowed exactly when Back would leave, so this check has Back's
// effects: the index reset or the question to the user.
bool CProductScreen::CanLeave(bool) {
    return !Back();
}

void CProductScreen::ListStep(int delta, std::uint32_t tag) {
    // Only steps tagged as product steps move the list; an empty CP ignores them.
    if (tag != Cmd::Products || !m_cp || m_cp->GetProductCount() == 0)
        return;
    // Clamped to the list. Example: index 0 with delta -1 stays at 0, and index 4 of 5 with delta
    // +1 stays at 4.
    GoToProduct(std::clamp(GetDocument()->CurProductIndex + delta, 0, m_cp->GetProductCount() - 1));
}

void CProductScreen::MoveCurrent(ProductSteps::Move move) {
    const int from = GetDocument()->CurProductIndex;
    // A negative result means nothing moved, so the rows and the selection are left as they are.
    const int to = ProductSteps::MoveProduct(GetDocument(), m_cp, move);
    if (to < 0)
        return;
    // Every move takes one product to another place; the rows between shift.
    m_rows->MoveRow(from, to);
    // The moved row is rewritten unconfirmed, from the product's stored data.
    RewriteRow(to);
    GoToProduct(to);
}

void CProductScreen::MoveUp() {
    MoveCurrent(ProductSteps::Move::Up);
}

void CProductScreen::MoveDown() {
    MoveCurrent(ProductSteps::Move::Down);
}

void CProductScreen::MoveToTop() {
    MoveCurrent(ProductSteps::Move::ToTop);
}

void CProductScreen::MoveToEnd() {
    MoveCurrent(ProductSteps::Move::ToEnd);
}

bool CProductScreen::HandleCommand(std::uint32_t command) {
    // The Next command is checked before the moves; any other command that is not a move returns
    // false for the caller to handle.
    if (command == m_nextCommand) {
        Log(QStringLiteral("Button NEXT Pressed"));
        Frame()->OnScreenCommand(Cmd::Advance);
        return true;
    }
    ProductSteps::Move move;
    if (!ProductSteps::MoveOfCommand(command, &move))
        return false;
    MoveCurrent(move);
    return true;
}

bool CProductScreen::eventFilter(QObject* watched, QEvent* event) {
    CMervoDoc* doc = GetDocument();
    if (auto* field = qobject_cast<QLineEdit*>(watched); field) {
        if (event->type() == QEvent::FocusIn) {
            // Selecting the whole text on focus makes the next keystroke replace the value. The
            // frame's Left/Right navigation is off while a field has focus and comes back when the
            // field loses it.
            field->selectAll();
            if (!Platform::Ui().softKeyboardUp() && doc->Props.ShowScreenKeyboard.IsOn())
                Platform::Ui().softKeyboard(true);
            Frame()->SetLeftRightNavigation(false);
        } else if (event->type() == QEvent::FocusOut) {
            Frame()->SetLeftRightNavigation(true);
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click below the last row gives row -1: the current product stays, but the focus still
        // returns to the entry.
        const int row = m_list->indexAt(mouse->position().toPoint()).row();
        if (row >= 0) {
            doc->CurProductIndex = row;
            ShowProduct();
        }
        FocusEntry();
    } else if (watched == m_list && event->type() == QEvent::KeyRelease) {
        // By the time of the key release, the view has already moved its current row, and the
        // document follows it.
        const int row = m_list->currentIndex().row();
        if (row >= 0) {
            doc->CurProductIndex = row;
            ShowProduct();
        }
    }
    // The event is always passed on and never consumed here.
    return CScreenView::eventFilter(watched, event);
}

// Every entry is always listed; OffersMove decides which ones are offered.
QList<CCommandEntry> CProductScreen::MenuEntries(std::uint32_t nextCommand) {
    return {CCommandEntry{nextCommand, QStringLiteral("Next Product")},
            CCommandEntry{Cmd::Up, QStringLiteral("Up")},
            CCommandEntry{Cmd::AllUp, QStringLiteral("All Up")},
            CCommandEntry{Cmd::Down, QStringLiteral("Down")},
            CCommandEntry{Cmd::AllDown, QStringLiteral("All down")}};
}

bool CProductScreen::OffersMove(const CMervoDoc& doc, std::uint32_t command) {
    ProductSteps::Move move;
    // Commands that are not moves are always offered; the moves are offered only while
    // AllowProdChangeSeq is on.
    return !ProductSteps::MoveOfCommand(command, &move) || doc.Props.AllowProdChangeSeq.IsOn();
}
