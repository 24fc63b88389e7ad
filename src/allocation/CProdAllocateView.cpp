/*
 * Builds the allocation screen on CProductScreen. For the current product it shows the PAR level,
 * a count field and To Allocate = PAR − count, floored at 0. A Change button toggles an "Actually
 * Allocated" row, where the allocated quantity is typed by hand. ShowDetails fills the fields when
 * a product is shown and decides whether it opens in change mode; OnCountChanged keeps To Allocate
 * in step while the count is typed, and OnChange toggles the mode. StoreEntry validates whichever
 * field the visible mode uses and stores the count with the allocated quantity. Change mode is
 * read from the allocated field's visibility; there is no separate flag.
 */
#include "allocation/CProdAllocateView.h"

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
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCustomerData.h"
#include "store/TextUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

using CountingUi::ArialFont;
using CountingUi::Place;

namespace {

// The allocated column and field show nothing for "not allocated" (-1).
QString AllocatedText(double aq) {
    // Any negative aq, the "not allocated" value, shows as an empty cell.
    return aq < 0 ? QString() : FormatNumber(aq, 0);
}

}  // namespace

// The base class gets the screen's navigation button ids and the Next Allocate command. The
// controls are then placed at fixed pixel positions within a 240-pixel width.
CProdAllocateView::CProdAllocateView(CMainFrame* frame, CMervoDoc* doc)
    : CProductScreen(frame, doc, Screen::Allocate,
                     {IdNext, IdBack, IdUp, IdAllUp, IdDown, IdAllDown}, Cmd::NextAllocate) {
    setObjectName(QStringLiteral("CProdAllocateView"));
    m_titleHeight = 18;
    m_parLabel = AddControl<QLabel>(IdParLabel);
    m_countLabel = AddControl<QLabel>(IdCountLabel);
    m_toAllocateLabel = AddControl<QLabel>(IdToAllocateLabel);
    for (QLabel* l : {m_parLabel, m_countLabel, m_toAllocateLabel})
        l->setFont(ArialFont(this, 15, true));
    m_par = AddControl<QLabel>(IdPar);
    // The minus and equals signs are created directly on the view with no control id, since they
    // are only labels between the values.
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
    // Tab focus only: clicking the button does not take focus from the entry field; OnChange then
    // moves focus itself.
    m_change->setFocusPolicy(Qt::TabFocus);
    m_allocatedLabel = AddControl<QLabel>(IdAllocatedLabel);
    m_allocatedLabel->setFont(ArialFont(this, 15, true));
    m_allocated = AddControl<CColorEdit>(IdAllocated);
    SetFieldStyle(*m_allocated, 18, true);
    m_allocated->setAlignment(Qt::AlignRight);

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

    connect(m_change, &QAbstractButton::clicked, this, &CProdAllocateView::OnChange);
    // textEdited fires only for user typing, so the setText calls in ShowDetails and OnChange do
    // not rerun these handlers.
    connect(m_count, &QLineEdit::textEdited, this, [this] { OnCountChanged(); });
    // Every change of the allocated quantity is checked at once.
    connect(m_allocated, &QLineEdit::textEdited, this, [this] { ValidateAllocated(true); });
}

QList<QWidget*> CProdAllocateView::EntryFields() const {
    return {m_count, m_allocated};
}

void CProdAllocateView::SetUpScreen() {
    CMervoDoc* doc = GetDocument();
    SetUpListColumns(doc->Text(145, QStringLiteral("Allocated")), 0.7, 0.28);
    m_parLabel->setText(doc->Text(129, QStringLiteral("PAR Level")));
    m_countLabel->setText(doc->Text(146, QStringLiteral("Count")));
    m_toAllocateLabel->setText(doc->Text(147, QStringLiteral("To Allocate")));
    m_allocatedLabel->setText(doc->Text(130, QStringLiteral("Actually Allocated")));
    // Captions a translation words longer than their place shrink to fit.
    for (QLabel* label : {m_sizeLabel, m_parLabel, m_countLabel, m_toAllocateLabel, m_allocatedLabel})
        TextFit::ShrinkFontToWidth(label, label->text(), 2);
    // The count field takes one character more when the document's NegStockYN is "Y".
    m_count->setMaxLength(doc->NegStockYN == QLatin1String("Y") ? 5 : 4);
    m_allocated->setMaxLength(4);
}

ProductRow CProdAllocateView::RowOf(const CProduct& product, bool) const {
    return {product.d, AllocatedText(product.aq), {}};
}

void CProdAllocateView::FocusField(CColorEdit* field) {
    field->setFocus();
    field->selectAll();
}

void CProdAllocateView::FocusEntry() {
    // The allocated field gets focus only while the change row is shown and enabled; otherwise the
    // count field does.
    FocusField(ChangeShown() && m_allocated->isEnabled() ? m_allocated : m_count);
}

void CProdAllocateView::ShowChangeRow(bool shown) {
    m_allocatedLabel->setVisible(shown);
    m_allocated->setVisible(shown);
}

bool CProdAllocateView::ChangeShown() const {
    // isHidden rather than isVisible, so the mode reads correctly even while the view itself is
    // not shown.
    return !m_allocated->isHidden();
}

void CProdAllocateView::ShowNoProduct() {
    ShowChangeRow(false);
    m_change->setEnabled(false);
}

void CProdAllocateView::ShowDetails(const CProduct& product) {
    CMervoDoc* doc = GetDocument();
    m_par->setText(FormatNumber(product.dq, 0));
    m_count->setText(ShownCount(product));
    // d is PAR − count, or 0 when no count is stored. With PAR 20 and count 12, d = 8 and To
    // Allocate shows 8; a count of 25 gives −5, which shows as 0. With no count, To Allocate shows
    // the PAR itself.
    const double d = product.q.isEmpty() ? 0.0 : product.dq - EntryIntValue(product.q);
    m_toAllocate->setText(product.q.isEmpty() ? m_par->text() : FormatNumber(std::max(d, 0.0), 0));
    // The field stays blank for an aq of 0, not only for a negative one.
    m_allocated->setText(product.aq > 0 ? FormatNumber(product.aq, 0) : QString());

    // A stored allocation that is not what the count gives was changed by
    // hand: it opens as it was left, in change mode.
    const bool changed = product.aq > 0 && product.aq != d;
    m_change->setEnabled(changed || !m_count->text().isEmpty());
    ShowChangeRow(changed);
    // Only one field is editable at a time: the allocated field in change mode, otherwise the
    // count.
    m_allocated->setEnabled(changed);
    m_count->setEnabled(!changed);
    m_change->setText(changed ? doc->Text(149, QStringLiteral("Remove change"))
                              : doc->Text(148, QStringLiteral("Change")));
    FocusEntry();
    update();
}

void CProdAllocateView::OnCountChanged() {
    const CProduct* product = CurrentProduct();
    if (!product)
        return;
    // To Allocate always answers what the field holds, also after the filter
    // has put the stored count back or cut the entry.
    const bool restored = ProductSteps::FilterEntryField(m_count, GetDocument(), product->q) ==
                          ProductSteps::EntryFix::Restored;
    m_change->setEnabled(!m_count->text().isEmpty());
    m_count->update();
    // The same floor at 0 as in ShowDetails, applied to what the field holds now.
    const double rest = product->dq - EntryNumberValue(m_count->text());
    m_toAllocate->setText(FormatNumber(std::max(rest, 0.0), 0));
    if (restored)
        FocusField(m_count);
}

int CProdAllocateView::ValidateAllocated(bool showMessage) {
    // Accepts −1 to 9999; 0 means valid, and any other value is the error code handed to
    // ShowEntryError.
    const int valid = ValidateEntry(m_allocated->text(), 9999, -1);
    if (valid != 0 && showMessage)
        ProductSteps::ShowEntryError(GetDocument(), valid,
                                     ProductSteps::CountRangeText(GetDocument()));
    return valid;
}

void CProdAllocateView::OnChange() {
    CMervoDoc* doc = GetDocument();
    ValidateAllocated(true);
    const bool entering = !ChangeShown();
    m_change->setText(entering ? doc->Text(149, QStringLiteral("Remove change"))
                               : doc->Text(148, QStringLiteral("Change")));
    // The allocated field is refilled from To Allocate on every toggle, so entering change mode
    // starts from the computed quantity.
    m_allocated->setText(m_toAllocate->text());
    m_allocated->setEnabled(entering);
    m_count->setEnabled(!entering);
    ShowChangeRow(entering);
    FocusEntry();
    if (entering)
        Platform::Ui().softKeyboard(false);
}

bool CProdAllocateView::StoreEntry(int index) {
    CMervoDoc* doc = GetDocument();
    // Re-enabled first, so the count field can take focus when a refusal sends focus there.
    m_count->setEnabled(true);
    // Change mode is what the user sees: the "Actually Allocated" row. A
    // hidden allocated field is never checked or stored in place of the
    // count, so a count is refused or taken by the one rule of both screens.
    const bool changeMode = ChangeShown();
    // With no current CP or no product at the index, validation still runs, but a valid entry
    // returns true without storing anything.
    const CProduct* product = CurrentCP() ? CurrentCP()->GetProduct(index) : nullptr;
    const int valid = changeMode ? ValidateEntry(m_allocated->text(), 9999, -1)
                                 : ProductSteps::ValidateCount(doc, m_count->text());
    if (valid != 0) {
        ProductSteps::ShowEntryError(
            doc, valid,
            changeMode ? doc->Text(132, QStringLiteral("Please enter a number between 0 and")) +
                             QStringLiteral(" 999!")
                       : ProductSteps::CountRangeText(doc));
        // On a refused entry in change mode, the field goes back to the stored allocation.
        if (changeMode && product)
            m_allocated->setText(FormatNumber(product->aq, 0));
        FocusField(m_count);
        return false;
    }
    if (!product)
        return true;
    const QString count = NormaliseEntry(m_count->text());
    // Change mode stores the typed quantity, or −1 when it is blank. Otherwise a count of 12
    // against PAR 20 stores 8, and a blank count stores −1.
    double allocated = -1;  // not counted: not allocated
    if (changeMode) {
        const QString typed = NormaliseEntry(m_allocated->text());
        if (!typed.isEmpty())
            allocated = EntryNumberValue(typed);
    } else if (!count.isEmpty()) {
        allocated = std::max(product->dq - EntryNumberValue(count), 0.0);
    }
    // Everything on this screen is counted, whatever kind the server sent.
    StoreEntered(index, count, allocated, false, true);
    return true;
}

void CProdAllocateView::AfterLastProduct() {
    // The ticket is printed through the frame only when the document's AllowPrint property is on.
    if (GetDocument()->Props.AllowPrint.IsOn())
        Frame()->PrintAllocationTicket();
}

QString CProdAllocateView::ParText() const {
    return m_par->text();
}

QString CProdAllocateView::ToAllocateText() const {
    return m_toAllocate->text();
}

ScreenMenu CProdAllocateView::Menu() {
    // The menu entries for Next Allocate, with CProductScreen::OffersMove passed along with them.
    return {MenuEntries(Cmd::NextAllocate), &CProductScreen::OffersMove};
}
