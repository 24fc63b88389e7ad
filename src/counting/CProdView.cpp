#include "counting/CProdView.h"

#include "app/CColorEdit.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "app/TextFit.h"
#include "counting/CountingUi.h"
#include "counting/ListControls.h"
#include "counting/NumberEntry.h"
#include "counting/ProductSteps.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

using CountingUi::ArialFont;
using CountingUi::Place;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 204, 0);
const QColor kMissing(255, 51, 51);

bool IsYes(const QString& flag) {
    return flag == QLatin1String("Y");
}

}  // namespace

CProdView::CProdView(CMainFrame* frame, CMervoDoc* doc) : CScreenView(frame, doc, Screen::Prod) {
    setObjectName(QStringLiteral("CProdView"));
    m_title = AddTitleLine();
    m_list = AddControl<QTreeWidget>(IdList);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setFocusPolicy(Qt::ClickFocus);
    m_description = AddControl<CColorLabel>(IdDescription);
    m_description->setFont(ArialFont(this, 16, true));
    m_sizeLabel = AddControl<QLabel>(IdSizeLabel);
    m_size = AddControl<CColorLabel>(IdSize);
    m_size->setFont(ArialFont(this, 14, true));
    m_finishLabel = AddControl<QLabel>(IdFinishLabel);
    m_finish = AddControl<CColorLabel>(IdFinish);
    m_finish->setFont(ArialFont(this, 14, true));
    m_kind = AddControl<CColorLabel>(IdKind);
    SetLabelStyle(*m_kind, 16, ColorRgb(255, 255, 255), kColorNone, true);
    m_entry = AddControl<CColorEdit>(IdEntry);
    SetFieldStyle(*m_entry, 14, true);
    m_entry->setAlignment(Qt::AlignRight);
    m_normLabel = AddControl<QLabel>(IdNormLabel);
    m_norm = AddControl<QLabel>(IdNorm);
    m_rule = AddControl<QLabel>(IdRule);
    m_rule->setText(QStringLiteral("________"));
    m_orderLabel = AddControl<QLabel>(IdOrderLabel);
    m_order = AddControl<QLabel>(IdOrder);
    for (QLabel* l : {m_normLabel, m_norm, m_orderLabel, m_order})
        l->setFont(ArialFont(this, 14, true));
    m_norm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_order->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rule->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_standard = AddControl<QRadioButton>(IdStandard);
    m_fixed = AddControl<QRadioButton>(IdFixed);
    m_allocated = AddControl<CColorLabel>(IdAllocated);
    SetLabelStyle(*m_allocated, 16, kColorNone, ColorRgb(0, 204, 0), true);
    m_allocCaption = AddControl<CColorLabel>(IdAllocCaption);
    m_allocValue = AddControl<CColorLabel>(IdAllocValue);
    for (CColorLabel* l : {m_allocCaption, m_allocValue}) l->SetTextColor(ColorRgb(0, 204, 0));
    m_next =
        CountingUi::IconButton(this, IdNext, IconNext, IconNextPressed, IconNextDisabled, true);
    m_back =
        CountingUi::IconButton(this, IdBack, IconBack, IconBackPressed, IconBackDisabled, true);
    m_up = CountingUi::IconButton(this, IdUp, IconUp, IconUpPressed, IconUpDisabled, true);
    m_allUp =
        CountingUi::IconButton(this, IdAllUp, IconAllUp, IconAllUpPressed, IconAllUpDisabled, true);
    m_down =
        CountingUi::IconButton(this, IdDown, IconDown, IconDownPressed, IconDownDisabled, true);
    m_allDown = CountingUi::IconButton(this, IdAllDown, IconAllDown, IconAllDownPressed,
                                       IconAllDownDisabled, true);
    m_status = AddStatusLine();
    m_status->lower();
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));

    Place(m_list, 0, 20, 240, 70);
    Place(m_description, 2, 90, 236, 20);
    Place(m_sizeLabel, 2, 110, 40, 16);
    Place(m_size, 44, 110, 194, 16);
    Place(m_finishLabel, 2, 126, 116, 16);
    Place(m_finish, 120, 126, 118, 16);
    Place(m_kind, 2, 143, 128, 22);
    Place(m_allocated, 2, 143, 128, 22);
    Place(m_entry, 134, 142, 70, 24);
    Place(m_normLabel, 2, 167, 128, 16);
    Place(m_norm, 134, 167, 70, 16);
    Place(m_rule, 134, 180, 70, 16);
    Place(m_orderLabel, 2, 203, 128, 16);
    Place(m_order, 134, 203, 70, 16);
    Place(m_standard, 2, 175, 236, 20);
    Place(m_fixed, 2, 197, 236, 20);
    Place(m_allocCaption, 2, 175, 128, 16);
    Place(m_allocValue, 134, 175, 70, 16);
    Place(m_progress, 4, 268, 232, 22);  // below the buttons, above the soft keys

    connect(m_next, &QAbstractButton::clicked, this, [this] {
        Log(QStringLiteral("Button NEXT Pressed"));
        Frame()->OnScreenCommand(Cmd::Advance);
    });
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        Log(QStringLiteral("Button BACK Pressed"));
        Frame()->OnScreenCommand(Cmd::Back);
    });
    connect(m_up, &QAbstractButton::clicked, this, &CProdView::MoveUp);
    connect(m_down, &QAbstractButton::clicked, this, &CProdView::MoveDown);
    connect(m_allUp, &QAbstractButton::clicked, this, &CProdView::MoveToTop);
    connect(m_allDown, &QAbstractButton::clicked, this, &CProdView::MoveToEnd);
    connect(m_entry, &QLineEdit::textEdited, this, [this] { OnEntryChanged(); });
    m_entry->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void CProdView::Log(const QString& text) const {
    ProductSteps::Log(GetDocument(), text);
}

void CProdView::OnActivateView() {
    if (m_needsSetUp) {
        m_needsSetUp = false;
        SetUp();
    }
}

void CProdView::SetUp() {
    CMervoDoc* doc = GetDocument();
    m_showServerQty = IsYes(doc->Props.BDE);
    CDept* dept = doc->CustData().FindDeptByNr(doc->SelDeptNr);
    m_cp = dept ? dept->FindCPByNr(doc->SelCPNr) : nullptr;
    // Labels show "&" as it is (no mnemonics), so names go in unchanged.
    const QString title = dept && m_cp ? dept->DeptName + u'-' + m_cp->CPName : QString();

    QString dayDesc;
    if (CCustomer* customer = doc->Catalog().FindCustomerByNr(doc->CustNr))
        if (CDay* day = customer->FindDayByNr(doc->DayNr))
            dayDesc = day->DayDesc;
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    const bool few = count <= 4;
    SetupListColumns(m_list,
                     {doc->Text(49, QStringLiteral("Product")) + QString(12, u' ') + dayDesc,
                      doc->Text(50, QStringLiteral("Qty"))},
                     {few ? 0.86 : 0.76, few ? 0.17 : 0.23}, {Qt::AlignLeft, Qt::AlignRight});

    m_allocMode = false;
    doc->CurProductIndex = 0;
    FillList();
    if (m_list->topLevelItemCount() > 0)
        SelectRow(0);

    m_sizeLabel->setText(doc->Text(51, QStringLiteral("Size:")));
    m_finishLabel->setText(doc->Text(52, QStringLiteral("Finishing method:")));
    m_normLabel->setText(doc->Text(54, QStringLiteral("Norm Level")));
    m_orderLabel->setText(doc->Text(55, QStringLiteral("Order")));
    // Captions a translation words longer than their place shrink to fit.
    for (QLabel* label : {m_sizeLabel, m_finishLabel, m_normLabel, m_orderLabel})
        TextFit::ShrinkFontToWidth(label, label->text(), 2);
    m_allocated->setText(doc->Text(131, QStringLiteral("ALLOCATED")));

    const bool sequence = IsYes(doc->Props.AllowProdChangeSeq);
    for (CIconButton* b : {m_up, m_allUp, m_down, m_allDown}) b->setVisible(sequence);
    Frame()->LayoutScreenControls(IdNext, IdBack, sequence ? IdUp : 0, sequence ? IdAllUp : 0,
                                  sequence ? IdDown : 0, sequence ? IdAllDown : 0, m_status, true);
    // A long department and CP name shrinks, then ends in "…", never cut mid-word.
    CountingUi::FitText(*m_title, title, 16, 11);

    ShowProduct();
    m_entry->setMaxLength(IsYes(doc->NegStockYN) ? 5 : 4);
    FocusEntry();
    if (Platform::Ui().softKeyboardUp() && doc->Props.ShowScreenKeyboard == QLatin1String("N"))
        Platform::Ui().softKeyboard(false);
    Frame()->SetReturnAdvances(true);
    Frame()->SetUpDownNavigation(true);
}

QTreeWidgetItem* CProdView::MakeRow(const CProduct& product, bool confirmed) const {
    auto* item = new QTreeWidgetItem();
    item->setText(0, product.d);
    QString qty = product.q;
    if (!confirmed && m_showServerQty && product.q.isEmpty())
        qty = FormatNumber(product.dq, 0);
    item->setText(1, qty);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    if (m_showServerQty && product.q.isEmpty()) {
        item->setForeground(0, kMissing);
        item->setForeground(1, kMissing);
    }
    return item;
}

void CProdView::FillList() {
    m_list->clear();
    if (!m_cp)
        return;
    for (const auto& product : m_cp->Products()) m_list->addTopLevelItem(MakeRow(*product, false));
}

void CProdView::RewriteRow(int index, bool confirmed) {
    const CProduct* product = m_cp ? m_cp->GetProduct(index) : nullptr;
    if (!product || index >= m_list->topLevelItemCount())
        return;
    delete m_list->takeTopLevelItem(index);
    m_list->insertTopLevelItem(index, MakeRow(*product, confirmed));
}

void CProdView::SelectRow(int index) {
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!item)
        return;
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

void CProdView::GoToProduct(int index) {
    GetDocument()->CurProductIndex = index;
    SelectRow(index);
    ShowProduct();
    FocusEntry();
}

void CProdView::FocusEntry() {
    m_entry->setFocus();
    m_entry->selectAll();
}

bool CProdView::IsOrderItemShown() const {
    return !m_fixed->isHidden();
}

QString CProdView::StoredEntryText() const {
    const CMervoDoc* doc = GetDocument();
    if (!m_cp)
        return QString();
    if (m_allocMode)
        return FormatNumber(m_cp->GetAllocatedQuantity(doc->CurProductIndex), 0);
    return m_cp->GetQuantityText(doc->CurProductIndex);
}

void CProdView::UpdateProgress() {
    int counted = 0;
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    for (int i = 0; i < count; ++i)
        if (!m_cp->GetQuantityText(i).isEmpty())
            ++counted;
    m_progress->setText(count == 0 ? QString()
                                   : GetDocument()
                                         ->Text(1004, QStringLiteral("%1 of %2"))
                                         .arg(QString::number(counted), QString::number(count)));
    m_progress->raise();
}

QString CProdView::ProgressText() const {
    return m_progress->text();
}

void CProdView::ShowProduct() {
    CMervoDoc* doc = GetDocument();
    UpdateProgress();
    const CProduct* product = m_cp ? m_cp->GetProduct(doc->CurProductIndex) : nullptr;
    if (!product) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_normLabel, m_norm, m_rule, m_orderLabel,
                                                          m_order, m_standard, m_fixed})
            w->hide();
        return;
    }
    m_allocMode = false;
    m_savedCount.clear();
    m_description->setText(product->d);
    m_size->setText(product->s);
    m_finish->setText(product->f);
    m_norm->setText(FormatNumber(product->n, 0));
    QString entry = product->q;
    if (m_showServerQty && product->q.isEmpty())
        entry = FormatNumber(product->dq, 0);
    m_entry->setText(entry);
    m_order->setText(product->q.isEmpty()
                         ? m_norm->text()
                         : FormatNumber(product->n - EntryIntValue(product->q), 0));
    m_allocated->hide();
    m_allocCaption->hide();
    m_allocValue->hide();
    m_kind->show();

    const bool orderItem = product->o == QLatin1String("Y");
    if (!orderItem) {
        m_entry->SetTextColor(ColorRgb(0, 0, 255));
        m_kind->SetTextColor(ColorRgb(0, 0, 255));
        m_kind->setText(doc->Text(53, QStringLiteral("ON STOCK")));
        const bool norm = IsYes(doc->Props.ShowNormStockLevel);
        for (QWidget* w : {static_cast<QWidget*>(m_normLabel), static_cast<QWidget*>(m_norm),
                           static_cast<QWidget*>(m_rule), static_cast<QWidget*>(m_orderLabel),
                           static_cast<QWidget*>(m_order)})
            w->setVisible(norm);
        m_standard->hide();
        m_fixed->hide();
    } else {
        m_entry->SetTextColor(ColorRgb(255, 0, 0));
        m_kind->SetTextColor(ColorRgb(255, 0, 0));
        m_kind->setText(doc->Text(56, QStringLiteral("ORDER")));
        for (QWidget* w : {static_cast<QWidget*>(m_normLabel), static_cast<QWidget*>(m_norm),
                           static_cast<QWidget*>(m_rule), static_cast<QWidget*>(m_orderLabel),
                           static_cast<QWidget*>(m_order)})
            w->hide();
        m_standard->setText(doc->Text(57, QStringLiteral("Standard Variation")));
        m_fixed->setText(doc->Text(58, QStringLiteral("Fixed Order")));
        m_standard->show();
        m_fixed->show();
        bool fixed;
        if (product->x == QLatin1String("Y"))
            fixed = true;
        else if (m_entry->text().isEmpty())
            fixed = IsYes(doc->Props.Fixed);
        else
            fixed = false;
        if (m_showServerQty)
            fixed = true;
        (fixed ? m_fixed : m_standard)->setChecked(true);
        m_standard->setEnabled(!m_showServerQty);
        m_fixed->setEnabled(!m_showServerQty);
    }
    UpdateMoveButtons();
}

void CProdView::UpdateMoveButtons() {
    CMervoDoc* doc = GetDocument();
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    const bool notFirst = count > 0 && doc->CurProductIndex > 0;
    const bool notLast = count > 0 && doc->CurProductIndex < count - 1;
    m_up->Enable(notFirst);
    m_allUp->Enable(notFirst);
    m_down->Enable(notLast);
    m_allDown->Enable(notLast);
    ProductSteps::SetMoveCommandStates(doc, Screen::Prod, notFirst, notLast);
}

void CProdView::OnEntryChanged() {
    if (ProductSteps::FilterEntryField(m_entry, GetDocument(), StoredEntryText()) ==
        ProductSteps::EntryFix::Restored) {
        UpdateOrderQuantity();
        FocusEntry();
        return;
    }
    m_entry->update();
    UpdateOrderQuantity();
}

void CProdView::UpdateOrderQuantity() {
    if (m_allocMode || !m_cp)
        return;
    const CProduct* product = m_cp->GetProduct(GetDocument()->CurProductIndex);
    if (!product)
        return;
    m_order->setText(FormatNumber(product->n - EntryIntValue(m_entry->text()), 0));
}

int CProdView::ValidateEntryField() const {
    if (IsOrderItemShown())
        return ValidateEntry(m_entry->text(), 9999, -9999);
    if (m_allocMode)
        return ValidateEntry(m_entry->text(), -1, 0);  // no upper bound
    return ProductSteps::ValidateCount(GetDocument(), m_entry->text());
}

void CProdView::ShowEntryError(int valid) const {
    const CMervoDoc* doc = GetDocument();
    const QString range =
        !IsOrderItemShown() && m_allocMode
            ? doc->Text(132, QStringLiteral("Please enter a number between 0 and")) +
                  QStringLiteral(" 999!")
            : ProductSteps::CountRangeText(doc);
    ProductSteps::ShowEntryError(doc, valid, range);
}

bool CProdView::NextStep() {
    CMervoDoc* doc = GetDocument();
    const bool orderItem = IsOrderItemShown();
    QString text = m_entry->text();
    const int valid = ValidateEntryField();
    if (valid != 0) {
        ShowEntryError(valid);
        m_entry->setText(StoredEntryText());
        UpdateOrderQuantity();
        FocusEntry();
        return true;
    }
    text = NormaliseEntry(text);

    const int index = doc->CurProductIndex;
    if (m_cp && m_cp->GetProduct(index)) {
        if (m_allocMode) {
            m_cp->SetAllocatedQuantity(index, text.isEmpty() ? QStringLiteral("0") : text);
            if (!m_savedCount.isEmpty()) {
                m_cp->SetQuantityText(index, m_savedCount);
                m_savedCount.clear();
            }
        } else {
            m_cp->SetQuantityText(index, text);
            const double rest = m_cp->GetDefaultQuantity(index) - EntryNumberValue(text);
            m_cp->SetAllocatedQuantity(index, FormatNumber(std::max(rest, 0.0), 0));
        }
        // Only an order item shows the choice; a count item never carries a fixed order.
        m_cp->SetFixedOrderChoice(index, orderItem && m_fixed->isChecked() ? IdFixed : IdStandard);
        m_cp->SetChanged(true);
        doc->CustData().SetModified(true);
        RewriteRow(index, true);
    }
    m_allocMode = false;

    const CProduct* stored = m_cp ? m_cp->GetProduct(index) : nullptr;
    const QString logLine =
        QStringLiteral("Update productDesc =  %1  size =  %2  FM =  %3  enteredQty =  %4")
            .arg(stored ? stored->d : QString(), stored ? stored->s : QString(),
                 stored ? stored->f : QString(), text);

    doc->CurProductIndex += 1;
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    if (doc->CurProductIndex < count) {
        Log(logLine);
        GoToProduct(doc->CurProductIndex);
        return true;
    }
    if (!m_cp || m_cp->AllQuantitiesEntered()) {
        doc->CurProductIndex = 0;
        doc->DeptLineIndex += 1;
        Log(logLine);
        return false;
    }
    if (ProductSteps::ConfirmLeaveIncomplete(GetDocument(), true)) {
        ProductSteps::LeaveIncompleteCP(GetDocument(), m_cp);
        return false;
    }
    GoToProduct(doc->CurProductIndex - 1);
    return true;
}

bool CProdView::Back() {
    CMervoDoc* doc = GetDocument();
    if (!m_cp || m_cp->AllQuantitiesEntered()) {
        doc->CurProductIndex = 0;
        doc->DeptLineIndex += 1;
        return false;
    }
    if (ProductSteps::ConfirmLeaveIncomplete(GetDocument(), false)) {
        ProductSteps::LeaveIncompleteCP(GetDocument(), m_cp);
        return false;
    }
    GoToProduct(doc->CurProductIndex);
    return true;
}

bool CProdView::CanLeave(bool) {
    return !Back();
}

void CProdView::ListStep(int delta, std::uint32_t tag) {
    if (tag != Cmd::Products || !m_cp || m_cp->GetProductCount() == 0)
        return;
    CMervoDoc* doc = GetDocument();
    GoToProduct(std::clamp(doc->CurProductIndex + delta, 0, m_cp->GetProductCount() - 1));
}

void CProdView::AllocatedEntry() {
    CMervoDoc* doc = GetDocument();
    const CProduct* product = m_cp ? m_cp->GetProduct(doc->CurProductIndex) : nullptr;
    if (!product)
        return;
    // Asked again while the field holds the allocated quantity: that is no
    // count, and keeping it as one would overwrite the product's count.
    if (m_allocMode) {
        FocusEntry();
        return;
    }
    const int valid = ValidateEntryField();
    m_savedCount.clear();
    if (valid == 0)
        m_savedCount = NormaliseEntry(m_entry->text());
    else
        ShowEntryError(valid);
    QString allocated = FormatNumber(product->aq, 0);
    if (product->q.isEmpty() && product->aq == 0)
        allocated = m_norm->text();
    m_allocValue->setText(allocated);
    m_entry->setText(allocated);
    m_allocMode = true;
    m_entry->SetTextColor(ColorRgb(0, 204, 0));
    m_kind->hide();
    m_allocCaption->hide();
    m_allocValue->hide();
    m_allocated->show();
    FocusEntry();
}

void CProdView::MoveCurrent(ProductSteps::Move move) {
    const int from = GetDocument()->CurProductIndex;
    const int to = ProductSteps::MoveProduct(GetDocument(), m_cp, move);
    if (to < 0)
        return;
    // A step swaps two rows; a jump to either end reorders the whole list.
    if (move == ProductSteps::Move::Up || move == ProductSteps::Move::Down) {
        RewriteRow(from, false);
        RewriteRow(to, false);
    } else {
        FillList();
    }
    GoToProduct(to);
}

void CProdView::MoveUp() {
    MoveCurrent(ProductSteps::Move::Up);
}

void CProdView::MoveDown() {
    MoveCurrent(ProductSteps::Move::Down);
}

void CProdView::MoveToTop() {
    MoveCurrent(ProductSteps::Move::ToTop);
}

void CProdView::MoveToEnd() {
    MoveCurrent(ProductSteps::Move::ToEnd);
}

bool CProdView::HandleCommand(std::uint32_t command) {
    switch (command) {
        case Cmd::NextProduct:
            Log(QStringLiteral("Button NEXT Pressed"));
            Frame()->OnScreenCommand(Cmd::Advance);
            return true;
        case Cmd::Allocated:
            AllocatedEntry();
            return true;
        default:
            break;
    }
    ProductSteps::Move move;
    if (!ProductSteps::MoveOfCommand(command, &move))
        return false;
    MoveCurrent(move);
    return true;
}

QString CProdView::OrderText() const {
    return m_order->text();
}

QString CProdView::NormText() const {
    return m_norm->text();
}

QString CProdView::KindText() const {
    return m_kind->text();
}

bool CProdView::FixedOrderChecked() const {
    return m_fixed->isChecked();
}

bool CProdView::RadiosEnabled() const {
    return m_fixed->isEnabled() && m_standard->isEnabled();
}

bool CProdView::eventFilter(QObject* watched, QEvent* event) {
    CMervoDoc* doc = GetDocument();
    if (watched == m_entry) {
        if (event->type() == QEvent::FocusIn) {
            m_entry->selectAll();
            if (!Platform::Ui().softKeyboardUp() && IsYes(doc->Props.ShowScreenKeyboard))
                Platform::Ui().softKeyboard(true);
            Frame()->SetLeftRightNavigation(false);
        } else if (event->type() == QEvent::FocusOut) {
            Frame()->SetLeftRightNavigation(true);
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = HitTestVisibleRow(m_list, mouse->globalPosition().toPoint());
        if (row >= 0) {
            doc->CurProductIndex = row;
            ShowProduct();
        }
        FocusEntry();
    } else if (watched == m_list && event->type() == QEvent::KeyRelease) {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row >= 0) {
            doc->CurProductIndex = row;
            ShowProduct();
        }
    }
    return CScreenView::eventFilter(watched, event);
}
