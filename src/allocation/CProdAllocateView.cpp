#include "allocation/CProdAllocateView.h"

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
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using CountingUi::ArialFont;
using CountingUi::Place;

namespace {

bool IsYes(const QString& flag) {
    return flag == QLatin1String("Y");
}

// The allocated column and field show nothing for "not allocated" (-1).
QString AllocatedText(double aq) {
    return aq < 0 ? QString() : FormatNumber(aq, 0);
}

}  // namespace

CProdAllocateView::CProdAllocateView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::Allocate) {
    setObjectName(QStringLiteral("CProdAllocateView"));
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
    m_parLabel = AddControl<QLabel>(IdParLabel);
    m_countLabel = AddControl<QLabel>(IdCountLabel);
    m_toAllocateLabel = AddControl<QLabel>(IdToAllocateLabel);
    for (QLabel* l : {m_parLabel, m_countLabel, m_toAllocateLabel})
        l->setFont(ArialFont(this, 15, true));
    m_par = AddControl<QLabel>(IdPar);
    m_minus = new QLabel(QStringLiteral("-"), this);
    m_count = AddControl<CColorEdit>(IdCount);
    SetFieldStyle(*m_count, 18, true);
    m_count->setAlignment(Qt::AlignRight);
    m_equals = new QLabel(QStringLiteral("="), this);
    m_toAllocate = AddControl<QLabel>(IdToAllocate);
    for (QLabel* l : {m_par, m_minus, m_equals, m_toAllocate})
        l->setFont(ArialFont(this, 18, true));
    m_par->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_minus->setAlignment(Qt::AlignCenter);
    m_equals->setAlignment(Qt::AlignCenter);
    m_toAllocate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_change = AddControl<QPushButton>(IdChange);
    m_change->setFocusPolicy(Qt::TabFocus);
    m_allocatedLabel = AddControl<QLabel>(IdAllocatedLabel);
    m_allocatedLabel->setFont(ArialFont(this, 15, true));
    m_allocated = AddControl<CColorEdit>(IdAllocated);
    SetFieldStyle(*m_allocated, 18, true);
    m_allocated->setAlignment(Qt::AlignRight);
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

    Place(m_list, 0, 18, 240, 72);
    Place(m_description, 2, 91, 236, 20);
    Place(m_sizeLabel, 2, 111, 40, 16);
    Place(m_size, 44, 111, 194, 16);
    Place(m_parLabel, 2, 130, 76, 18);
    Place(m_countLabel, 84, 130, 62, 18);
    Place(m_toAllocateLabel, 150, 130, 88, 18);
    Place(m_par, 2, 149, 56, 24);
    Place(m_minus, 60, 149, 20, 24);
    Place(m_count, 82, 149, 60, 24);
    Place(m_equals, 144, 149, 16, 24);
    Place(m_toAllocate, 162, 149, 62, 24);
    Place(m_change, 2, 177, 120, 22);
    Place(m_allocatedLabel, 2, 201, 140, 20);
    Place(m_allocated, 150, 200, 74, 22);

    connect(m_next, &QAbstractButton::clicked, this,
            [this] { Frame()->OnScreenCommand(Cmd::Advance); });
    connect(m_back, &QAbstractButton::clicked, this,
            [this] { Frame()->OnScreenCommand(Cmd::Back); });
    connect(m_up, &QAbstractButton::clicked, this, &CProdAllocateView::MoveUp);
    connect(m_down, &QAbstractButton::clicked, this, &CProdAllocateView::MoveDown);
    connect(m_allUp, &QAbstractButton::clicked, this, &CProdAllocateView::MoveToTop);
    connect(m_allDown, &QAbstractButton::clicked, this, &CProdAllocateView::MoveToEnd);
    connect(m_change, &QAbstractButton::clicked, this, &CProdAllocateView::OnChange);
    connect(m_count, &QLineEdit::textEdited, this, [this] { OnCountChanged(); });
    connect(m_allocated, &QLineEdit::textEdited, this, [this] { OnAllocatedChanged(); });
    for (QWidget* w : {static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_allocated),
                       static_cast<QWidget*>(m_list)})
        w->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void CProdAllocateView::OnActivateView() {
    if (m_needsSetUp) {
        m_needsSetUp = false;
        SetUp();
    }
}

void CProdAllocateView::SetUp() {
    CMervoDoc* doc = GetDocument();
    m_showServerQty = IsYes(doc->Props.BDE);
    CDept* dept = doc->CustData().FindDeptByNr(doc->SelDeptNr);
    m_cp = dept ? dept->FindCPByNr(doc->SelCPNr) : nullptr;
    m_title->setText(dept && m_cp ? dept->DeptName + u'-' + m_cp->CPName : QString());

    QString dayDesc;
    if (CCustomer* customer = doc->Catalog().FindCustomerByNr(doc->CustNr))
        if (CDay* day = customer->FindDayByNr(doc->DayNr))
            dayDesc = day->DayDesc;
    SetupListColumns(m_list,
                     {doc->Text(49, QStringLiteral("Product")) + QString(12, u' ') + dayDesc,
                      doc->Text(145, QStringLiteral("Allocated"))},
                     {0.7, 0.28}, {Qt::AlignLeft, Qt::AlignRight});

    m_changeMode = false;
    FillList();
    m_sizeLabel->setText(doc->Text(51, QStringLiteral("Size:")));
    m_parLabel->setText(doc->Text(129, QStringLiteral("PAR Level")));
    m_countLabel->setText(doc->Text(146, QStringLiteral("Count")));
    m_toAllocateLabel->setText(doc->Text(147, QStringLiteral("To Allocate")));
    m_allocatedLabel->setText(doc->Text(130, QStringLiteral("Actually Allocated")));
    // Captions a translation words longer than their place shrink to fit.
    for (QLabel* label : {m_sizeLabel, m_parLabel, m_countLabel, m_toAllocateLabel, m_allocatedLabel})
        TextFit::ShrinkFontToWidth(label, label->text(), 2);
    doc->CurProductIndex = 0;
    SelectRow(0);

    const bool sequence = IsYes(doc->Props.AllowProdChangeSeq);
    for (CIconButton* b : {m_up, m_allUp, m_down, m_allDown}) b->setVisible(sequence);
    Frame()->LayoutScreenControls(IdNext, IdBack, sequence ? IdUp : 0, sequence ? IdAllUp : 0,
                                  sequence ? IdDown : 0, sequence ? IdAllDown : 0, m_status, true,
                                  18);

    m_count->setMaxLength(IsYes(doc->NegStockYN) ? 5 : 4);
    m_allocated->setMaxLength(4);
    if (Platform::Ui().softKeyboardUp() && doc->Props.ShowScreenKeyboard == QLatin1String("N"))
        Platform::Ui().softKeyboard(false);
    ShowProduct();
    Frame()->SetReturnAdvances(true);
    Frame()->SetUpDownNavigation(true);
}

QTreeWidgetItem* CProdAllocateView::MakeRow(const CProduct& product) const {
    auto* item = new QTreeWidgetItem();
    item->setText(0, product.d);
    item->setText(1, AllocatedText(product.aq));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void CProdAllocateView::FillList() {
    m_list->clear();
    if (!m_cp)
        return;
    for (const auto& product : m_cp->Products()) m_list->addTopLevelItem(MakeRow(*product));
}

void CProdAllocateView::RewriteRow(int index) {
    const CProduct* product = m_cp ? m_cp->GetProduct(index) : nullptr;
    if (!product || index >= m_list->topLevelItemCount())
        return;
    delete m_list->takeTopLevelItem(index);
    m_list->insertTopLevelItem(index, MakeRow(*product));
}

void CProdAllocateView::SelectRow(int index) {
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!item)
        return;
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

void CProdAllocateView::GoToProduct(int index) {
    GetDocument()->CurProductIndex = index;
    SelectRow(index);
    ShowProduct();
}

void CProdAllocateView::FocusField(CColorEdit* field) {
    field->setFocus();
    field->selectAll();
}

void CProdAllocateView::ShowChangeRow(bool shown) {
    m_allocatedLabel->setVisible(shown);
    m_allocated->setVisible(shown);
}

bool CProdAllocateView::ChangeShown() const {
    return !m_allocated->isHidden();
}

void CProdAllocateView::ShowProduct() {
    CMervoDoc* doc = GetDocument();
    m_changeMode = false;
    CProduct* product = m_cp ? m_cp->GetProduct(doc->CurProductIndex) : nullptr;
    if (!product) {
        ShowChangeRow(false);
        m_change->setEnabled(false);
        UpdateMoveButtons();
        return;
    }
    m_description->setText(product->d);
    m_size->setText(product->s);
    // Everything on this screen is counted, whatever kind the server sent.
    product->o = QStringLiteral("N");
    m_par->setText(FormatNumber(product->dq, 0));
    QString count = product->q;
    if (m_showServerQty && product->q.isEmpty())
        count = FormatNumber(product->dq, 0);
    m_count->setText(count);
    const double d = product->q.isEmpty() ? 0.0 : product->dq - EntryIntValue(product->q);
    m_toAllocate->setText(product->q.isEmpty() ? m_par->text() : FormatNumber(std::max(d, 0.0), 0));
    m_allocated->setText(product->aq > 0 ? FormatNumber(product->aq, 0) : QString());

    // A stored allocation that is not what the count gives was changed by
    // hand: it opens as it was left, in change mode.
    if (product->aq > 0 && product->aq != d) {
        m_change->setEnabled(true);
        ShowChangeRow(true);
        m_allocated->setEnabled(true);
        m_count->setEnabled(false);
        m_change->setText(doc->Text(149, QStringLiteral("Remove change")));
        FocusField(m_allocated);
    } else {
        m_change->setEnabled(!m_count->text().isEmpty());
        ShowChangeRow(false);
        m_allocated->setEnabled(false);
        m_count->setEnabled(true);
        m_change->setText(doc->Text(148, QStringLiteral("Change")));
        FocusField(m_count);
    }
    UpdateMoveButtons();
    update();
}

void CProdAllocateView::UpdateMoveButtons() {
    CMervoDoc* doc = GetDocument();
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    const bool notFirst = count > 0 && doc->CurProductIndex > 0;
    const bool notLast = count > 0 && doc->CurProductIndex < count - 1;
    m_up->Enable(notFirst);
    m_allUp->Enable(notFirst);
    m_down->Enable(notLast);
    m_allDown->Enable(notLast);
    ProductSteps::SetMoveCommandStates(doc, Screen::Allocate, notFirst, notLast);
}

void CProdAllocateView::OnCountChanged() {
    CMervoDoc* doc = GetDocument();
    const CProduct* product = m_cp ? m_cp->GetProduct(doc->CurProductIndex) : nullptr;
    if (!product)
        return;
    // To Allocate always answers what the field holds, also after the filter
    // has put the stored count back or cut the entry.
    const bool restored = ProductSteps::FilterEntryField(m_count, doc, product->q) ==
                          ProductSteps::EntryFix::Restored;
    m_change->setEnabled(!m_count->text().isEmpty());
    m_count->update();
    const double rest = product->dq - EntryNumberValue(m_count->text());
    m_toAllocate->setText(FormatNumber(std::max(rest, 0.0), 0));
    if (restored)
        FocusField(m_count);
}

int CProdAllocateView::ValidateAllocated(bool showMessage) {
    const int valid = ValidateEntry(m_allocated->text(), 9999, -1);
    if (valid != 0 && showMessage)
        ProductSteps::ShowEntryError(GetDocument(), valid,
                                     ProductSteps::CountRangeText(GetDocument()));
    return valid;
}

void CProdAllocateView::OnAllocatedChanged() {
    ValidateAllocated(true);
}

void CProdAllocateView::OnChange() {
    CMervoDoc* doc = GetDocument();
    ValidateAllocated(true);
    if (!ChangeShown()) {
        m_change->setText(doc->Text(149, QStringLiteral("Remove change")));
        m_allocated->setEnabled(true);
        m_allocated->setText(m_toAllocate->text());
        m_changeMode = true;
        ShowChangeRow(true);
        m_count->setEnabled(false);
        FocusField(m_allocated);
        Platform::Ui().softKeyboard(false);
    } else {
        m_change->setText(doc->Text(148, QStringLiteral("Change")));
        m_allocated->setText(m_toAllocate->text());
        m_count->setEnabled(true);
        FocusField(m_count);
        m_allocated->setEnabled(false);
        ShowChangeRow(false);
        m_changeMode = false;
    }
}

bool CProdAllocateView::NextStep() {
    CMervoDoc* doc = GetDocument();
    m_count->setEnabled(true);
    // Change mode is what the user sees: the "Actually Allocated" row. A
    // hidden allocated field is never validated or stored in place of the count.
    const bool changeMode = m_changeMode || ChangeShown();
    const int index = doc->CurProductIndex;
    CProduct* product = m_cp ? m_cp->GetProduct(index) : nullptr;

    const int valid =
        changeMode ? ValidateEntry(m_allocated->text(), 9999, -1)
                   : ProductSteps::ValidateCount(doc, m_count->text());
    if (valid != 0) {
        ProductSteps::ShowEntryError(
            doc, valid,
            changeMode ? doc->Text(132, QStringLiteral("Please enter a number between 0 and")) +
                             QStringLiteral(" 999!")
                       : ProductSteps::CountRangeText(doc));
        if (changeMode && product)
            m_allocated->setText(FormatNumber(product->aq, 0));
        m_changeMode = false;
        FocusField(m_count);
        return true;
    }

    if (product) {
        const QString count = NormaliseEntry(m_count->text());
        if (changeMode) {
            const QString allocated = NormaliseEntry(m_allocated->text());
            m_cp->SetAllocatedQuantity(index,
                                       allocated.isEmpty() ? QStringLiteral("-1") : allocated);
            m_cp->SetQuantityText(index, count);
        } else {
            m_cp->SetQuantityText(index, count);
            const double rest = product->dq - EntryNumberValue(count);
            m_cp->SetAllocatedQuantity(index, count.isEmpty()
                                                  ? QStringLiteral("-1")
                                                  : FormatNumber(std::max(rest, 0.0), 0));
        }
        product->x = QStringLiteral("N");
        m_cp->SetChanged(true);
        doc->CustData().SetModified(true);
        RewriteRow(index);
    }
    m_changeMode = false;

    doc->CurProductIndex += 1;
    const int count = m_cp ? m_cp->GetProductCount() : 0;
    if (doc->CurProductIndex < count) {
        GoToProduct(doc->CurProductIndex);
        return true;
    }
    if (!m_cp || m_cp->AllQuantitiesEntered()) {
        doc->CurProductIndex = 0;
        doc->DeptLineIndex += 1;
        if (IsYes(doc->Props.AllowPrint))
            Frame()->PrintAllocationTicket();
        return false;
    }
    if (ProductSteps::ConfirmLeaveIncomplete(doc, false)) {
        ProductSteps::LeaveIncompleteCP(doc, m_cp);
        return false;
    }
    GoToProduct(doc->CurProductIndex - 1);
    return true;
}

bool CProdAllocateView::Back() {
    CMervoDoc* doc = GetDocument();
    if (!m_cp || m_cp->AllQuantitiesEntered()) {
        doc->CurProductIndex = 0;
        doc->DeptLineIndex += 1;
        return false;
    }
    if (ProductSteps::ConfirmLeaveIncomplete(doc, false)) {
        ProductSteps::LeaveIncompleteCP(doc, m_cp);
        return false;
    }
    GoToProduct(doc->CurProductIndex);
    return true;
}

bool CProdAllocateView::CanLeave(bool) {
    return !Back();
}

void CProdAllocateView::ListStep(int delta, std::uint32_t tag) {
    if (tag != Cmd::Products || !m_cp || m_cp->GetProductCount() == 0)
        return;
    GoToProduct(std::clamp(GetDocument()->CurProductIndex + delta, 0, m_cp->GetProductCount() - 1));
}

void CProdAllocateView::MoveCurrent(ProductSteps::Move move) {
    const int from = GetDocument()->CurProductIndex;
    const int to = ProductSteps::MoveProduct(GetDocument(), m_cp, move);
    if (to < 0)
        return;
    // A step swaps two rows; a jump to either end reorders the whole list.
    if (move == ProductSteps::Move::Up || move == ProductSteps::Move::Down) {
        RewriteRow(from);
        RewriteRow(to);
    } else {
        FillList();
    }
    GoToProduct(to);
}

void CProdAllocateView::MoveUp() {
    MoveCurrent(ProductSteps::Move::Up);
}

void CProdAllocateView::MoveDown() {
    MoveCurrent(ProductSteps::Move::Down);
}

void CProdAllocateView::MoveToTop() {
    MoveCurrent(ProductSteps::Move::ToTop);
}

void CProdAllocateView::MoveToEnd() {
    MoveCurrent(ProductSteps::Move::ToEnd);
}

bool CProdAllocateView::HandleCommand(std::uint32_t command) {
    if (command == Cmd::NextAllocate) {
        Frame()->OnScreenCommand(Cmd::Advance);
        return true;
    }
    ProductSteps::Move move;
    if (!ProductSteps::MoveOfCommand(command, &move))
        return false;
    MoveCurrent(move);
    return true;
}

QString CProdAllocateView::ParText() const {
    return m_par->text();
}

QString CProdAllocateView::ToAllocateText() const {
    return m_toAllocate->text();
}

bool CProdAllocateView::eventFilter(QObject* watched, QEvent* event) {
    CMervoDoc* doc = GetDocument();
    if (watched == m_count || watched == m_allocated) {
        if (event->type() == QEvent::FocusIn) {
            static_cast<CColorEdit*>(watched)->selectAll();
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
    } else if (watched == m_list && event->type() == QEvent::KeyRelease) {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row >= 0) {
            doc->CurProductIndex = row;
            ShowProduct();
        }
    }
    return CScreenView::eventFilter(watched, event);
}
