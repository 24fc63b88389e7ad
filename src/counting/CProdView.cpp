/*
 * Counts the products of the current consumption point with a single entry field. That field holds
 * either the counted quantity or, in allocated mode, the allocated quantity. ShowDetails fills the
 * labels for the selected product and branches between order items (o == "Y") and stock items.
 * Each edit is filtered, and Order is shown as norm minus the typed count. StoreEntry checks the
 * field and hands the values to StoreEntered. The Allocated command switches the field and keeps
 * the typed count in m_savedCount, which StoreEntry uses as the count. The progress label counts
 * the products that have quantity text.
 */
#include "counting/CProdView.h"

#include "app/CColorEdit.h"
#include "app/CColorLabel.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "app/TextFit.h"
#include "counting/CountingUi.h"
#include "counting/ListControls.h"
#include "counting/NumberEntry.h"
#include "counting/ProductListModel.h"
#include "counting/ProductSteps.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

#include <QLabel>
#include <QRadioButton>
#include <QTreeView>

#include <algorithm>

using CountingUi::ArialFont;
using CountingUi::Place;

namespace {

// Row colour for products without a count while server quantities are shown.
const QColor kMissing(255, 51, 51);

bool IsYes(const QString& flag) {
    return flag == QLatin1String("Y");
}

}  // namespace

// Fixed pixel positions for a 240-pixel-wide layout. m_kind and m_allocated share one place, and
// the norm rows, radio buttons and allocated captions overlap; the detail methods show one set at
// a time.
CProdView::CProdView(CMainFrame* frame, CMervoDoc* doc)
    : CProductScreen(frame, doc, Screen::Prod,
                     {IdNext, IdBack, IdUp, IdAllUp, IdDown, IdAllDown}, Cmd::NextProduct) {
    setObjectName(QStringLiteral("CProdView"));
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

    // textEdited fires only on user edits, so the setText calls made here do not run the filter
    // again.
    connect(m_entry, &QLineEdit::textEdited, this, [this] { OnEntryChanged(); });
}

QList<QWidget*> CProdView::EntryFields() const {
    return {m_entry};
}

void CProdView::SetUpScreen() {
    CMervoDoc* doc = GetDocument();
    const int count = CurrentCP() ? CurrentCP()->GetProductCount() : 0;
    const bool few = count <= 4;
    // With four products or fewer the name column gets 0.86 and the quantity 0.17; with more, 0.76
    // and 0.23.
    SetUpListColumns(doc->Text(50, QStringLiteral("Qty")), few ? 0.86 : 0.76, few ? 0.17 : 0.23);
    m_allocMode = false;
    m_finishLabel->setText(doc->Text(52, QStringLiteral("Finishing method:")));
    m_normLabel->setText(doc->Text(54, QStringLiteral("Norm Level")));
    m_orderLabel->setText(doc->Text(55, QStringLiteral("Order")));
    // Captions a translation words longer than their place shrink to fit.
    for (QLabel* label : {m_sizeLabel, m_finishLabel, m_normLabel, m_orderLabel})
        TextFit::ShrinkFontToWidth(label, label->text(), 2);
    m_allocated->setText(doc->Text(131, QStringLiteral("ALLOCATED")));
    // When NegStockYN is "Y" the field takes five characters instead of four, so a text like
    // "-1234" fits.
    m_entry->setMaxLength(IsYes(doc->NegStockYN) ? 5 : 4);
}

// With server quantities shown and no count entered, an unconfirmed row shows dq as its quantity.
// The row is coloured red whether or not it is confirmed.
ProductRow CProdView::RowOf(const CProduct& product, bool confirmed) const {
    ProductRow row{product.d, product.q, {}};
    if (!confirmed && m_showServerQty && product.q.isEmpty())
        row.quantity = FormatNumber(product.dq, 0);
    if (m_showServerQty && product.q.isEmpty())
        row.colour = kMissing;
    return row;
}

void CProdView::FocusEntry() {
    m_entry->setFocus();
    m_entry->selectAll();
}

// The radio buttons are visible only for order items, so their visibility marks an order item.
bool CProdView::IsOrderItemShown() const {
    return !m_fixed->isHidden();
}

// The text the field reverts to after a rejected entry: the allocated quantity in allocated mode,
// otherwise the stored count text.
QString CProdView::StoredEntryText() const {
    const CCP* cp = CurrentCP();
    if (!cp)
        return QString();
    const int index = GetDocument()->CurProductIndex;
    if (m_allocMode)
        return FormatNumber(cp->GetAllocatedQuantity(index), 0);
    return cp->GetQuantityText(index);
}

// A product counts as counted when its quantity text is not empty, for example "3 of 8". raise()
// keeps the label above the controls placed over it.
void CProdView::UpdateProgress() {
    int counted = 0;
    const CCP* cp = CurrentCP();
    const int count = cp ? cp->GetProductCount() : 0;
    for (int i = 0; i < count; ++i)
        if (!cp->GetQuantityText(i).isEmpty())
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

void CProdView::ShowNoProduct() {
    UpdateProgress();
    for (QWidget* w : std::initializer_list<QWidget*>{m_normLabel, m_norm, m_rule, m_orderLabel,
                                                      m_order, m_standard, m_fixed})
        w->hide();
}

// Showing a product leaves allocated mode and drops any saved count.
void CProdView::ShowDetails(const CProduct& product) {
    CMervoDoc* doc = GetDocument();
    UpdateProgress();
    m_allocMode = false;
    m_savedCount.clear();
    m_finish->setText(product.f);
    m_norm->setText(FormatNumber(product.n, 0));
    m_entry->setText(ShownCount(product));
    // Order is norm minus count, or the norm when there is no count. For example, n = 10 with q
    // "4" shows 6.
    m_order->setText(product.q.isEmpty() ? m_norm->text()
                                         : FormatNumber(product.n - EntryIntValue(product.q), 0));
    m_allocated->hide();
    m_allocCaption->hide();
    m_allocValue->hide();
    m_kind->show();

    const QList<QWidget*> normRows = {m_normLabel, m_norm, m_rule, m_orderLabel, m_order};
    // Stock items are shown in blue, with the norm rows only when ShowNormStockLevel is on. Order
    // items are shown in red, with the Standard/Fixed choice.
    if (product.o != QLatin1String("Y")) {
        m_entry->SetTextColor(ColorRgb(0, 0, 255));
        m_kind->SetTextColor(ColorRgb(0, 0, 255));
        m_kind->setText(doc->Text(53, QStringLiteral("ON STOCK")));
        const bool norm = doc->Props.ShowNormStockLevel.IsOn();
        for (QWidget* w : normRows) w->setVisible(norm);
        m_standard->hide();
        m_fixed->hide();
        return;
    }
    m_entry->SetTextColor(ColorRgb(255, 0, 0));
    m_kind->SetTextColor(ColorRgb(255, 0, 0));
    m_kind->setText(doc->Text(56, QStringLiteral("ORDER")));
    for (QWidget* w : normRows) w->hide();
    m_standard->setText(doc->Text(57, QStringLiteral("Standard Variation")));
    m_fixed->setText(doc->Text(58, QStringLiteral("Fixed Order")));
    m_standard->show();
    m_fixed->show();
    // x == "Y" means fixed. An empty field takes the Fixed property as default, and a typed count
    // means standard. Shown server quantities always force fixed and lock both buttons.
    bool fixed;
    if (product.x == QLatin1String("Y"))
        fixed = true;
    else if (m_entry->text().isEmpty())
        fixed = doc->Props.Fixed.IsOn();
    else
        fixed = false;
    if (m_showServerQty)
        fixed = true;
    (fixed ? m_fixed : m_standard)->setChecked(true);
    m_standard->setEnabled(!m_showServerQty);
    m_fixed->setEnabled(!m_showServerQty);
}

void CProdView::OnEntryChanged() {
    const bool restored = ProductSteps::FilterEntryField(m_entry, GetDocument(),
                                                         StoredEntryText()) ==
                          ProductSteps::EntryFix::Restored;
    // When the filter restored the stored text, the field is focused and selected again; otherwise
    // it is only repainted. Order is recomputed in both cases.
    if (!restored)
        m_entry->update();
    UpdateOrderQuantity();
    if (restored)
        FocusEntry();
}

void CProdView::UpdateOrderQuantity() {
    const CProduct* product = CurrentProduct();
    // In allocated mode the field holds no count, so Order keeps its value.
    if (m_allocMode || !product)
        return;
    m_order->setText(FormatNumber(product->n - EntryIntValue(m_entry->text()), 0));
}

// Order items accept -9999..9999, allocated quantities 0 with no upper bound, and stock counts
// whatever ValidateCount allows.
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

// An invalid entry is reported and reverted, and false keeps the screen on the product. A valid
// entry without a product returns true with nothing stored.
bool CProdView::StoreEntry(int index) {
    const int valid = ValidateEntryField();
    if (valid != 0) {
        ShowEntryError(valid);
        m_entry->setText(StoredEntryText());
        UpdateOrderQuantity();
        FocusEntry();
        return false;
    }
    const QString text = NormaliseEntry(m_entry->text());
    const CProduct* product = CurrentCP() ? CurrentCP()->GetProduct(index) : nullptr;
    if (!product)
        return true;
    // Only an order item shows the choice; a count item never carries a fixed order.
    const bool fixed = IsOrderItemShown() && m_fixed->isChecked();
    if (m_allocMode) {
        // The allocated quantity goes in; the count stays, or is the one
        // typed before the field switched.
        const QString count = m_savedCount.isEmpty() ? product->q : m_savedCount;
        StoreEntered(index, count, text.isEmpty() ? 0.0 : EntryNumberValue(text), fixed);
        m_savedCount.clear();
    } else {
        // The count goes in with dq minus the count, never below zero. For example, dq 10 and
        // count 4 give 6, and count 12 gives 0.
        StoreEntered(index, text, std::max(product->dq - EntryNumberValue(text), 0.0), fixed);
    }
    m_allocMode = false;
    Log(QStringLiteral("Update productDesc =  %1  size =  %2  FM =  %3  enteredQty =  %4")
            .arg(product->d, product->s, product->f, text));
    return true;
}

// Switches the field to the allocated quantity. A valid typed count is kept in m_savedCount for
// StoreEntry; an invalid one is reported and not kept.
void CProdView::AllocatedEntry() {
    const CProduct* product = CurrentProduct();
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
    // The allocated quantity is aq. A product with no count and an aq of 0 shows the norm text
    // instead.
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

bool CProdView::HandleCommand(std::uint32_t command) {
    if (command == Cmd::Allocated) {
        AllocatedEntry();
        return true;
    }
    return CProductScreen::HandleCommand(command);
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

// OffersMove decides first. While a count date is set (nonzero), only Next Product and All Down
// remain.
ScreenMenu CProdView::Menu() {
    return {MenuEntries(Cmd::NextProduct), [](const CMervoDoc& doc, std::uint32_t command) {
                // While a count date is chosen: Next Product and All Down only.
                return OffersMove(doc, command) &&
                       (doc.CountDate == 0 || command == Cmd::NextProduct ||
                        command == Cmd::AllDown);
            }};
}
