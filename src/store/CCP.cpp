/*
 * Keeps a consumption point's products as owned CProduct objects in a vector, with accessors
 * checked by index, entry storage, reordering and progress status. Positions start at 0, and a
 * product's cs is its position plus one. AddProduct numbers each new product that way, and every
 * move renumbers the products it shifted and flags them SequenceChanged. GetStatusCode derives 33,
 * 34 or 35 from the entered quantity texts, or from the stored Status when there are no products,
 * and StatusText turns a code back into that stored text.
 */
#include "store/CCP.h"

#include "store/TextUtil.h"

#include <algorithm>

CProduct* CCP::GetProduct(int index) const {
    // This bounds check makes every index-based accessor below answer a default or do nothing for
    // an invalid position. Moves swap the owning pointers, so a returned pointer keeps naming the
    // same product after a reorder, until RemoveAllProducts.
    if (index < 0 || index >= GetProductCount())
        return nullptr;
    return m_products[static_cast<size_t>(index)].get();
}

CProduct* CCP::AddProduct(double i, const QString& c, const QString& d, const QString& s,
                          const QString& f, const QString& o, double n, const QString& q,
                          const QString& x, double dq, double aq) {
    auto p = std::make_unique<CProduct>();
    p->i = i;
    p->c = c;
    p->d = d;
    p->s = s;
    p->f = f;
    p->o = o;
    p->n = n;
    p->q = q;
    p->x = x;
    p->dq = dq;
    p->aq = aq;
    // The count is read before the push, so the first product gets cs 1 and the third gets cs 3.
    p->cs = GetProductCount() + 1;
    p->SequenceChanged = false;
    m_products.push_back(std::move(p));
    return m_products.back().get();
}

QString CCP::GetQuantityText(int index) const {
    const CProduct* p = GetProduct(index);
    return p ? p->q : QString();
}

void CCP::SetQuantityText(int index, const QString& text) {
    if (CProduct* p = GetProduct(index))
        p->q = text;
}

double CCP::GetDefaultQuantity(int index) const {
    const CProduct* p = GetProduct(index);
    return p ? p->dq : 0.0;
}

double CCP::GetAllocatedQuantity(int index) const {
    const CProduct* p = GetProduct(index);
    return p ? p->aq : 0.0;
}

void CCP::SetAllocatedQuantity(int index, const QString& text) {
    if (CProduct* p = GetProduct(index))
        p->aq = ParseNumber(text);
}

void CCP::SetFixedOrder(int index, bool fixed) {
    if (CProduct* p = GetProduct(index))
        p->x = fixed ? QStringLiteral("Y") : QStringLiteral("N");
}

void CCP::StoreEntry(int index, const QString& count, double allocated, bool fixedOrder,
                     bool asCountItem) {
    CProduct* p = GetProduct(index);
    if (!p)
        return;
    p->q = count;
    p->aq = allocated;
    SetFixedOrder(index, fixedOrder);
    if (asCountItem)
        p->o = QStringLiteral("N");
    // Only StoreEntry sets the changed mark; the single-field setters above leave it as it was.
    m_changed = true;
}

// Products at positions from..to (inclusive) have moved: flag them and number
// them by their new position, which keeps cs distinct within the CP.
void CCP::Renumber(int from, int to) {
    // No bounds check is made here; the move methods pass only ranges they have already validated.
    for (int k = from; k <= to; ++k) {
        CProduct* p = m_products[static_cast<size_t>(k)].get();
        p->SequenceChanged = true;
        p->cs = k + 1;
    }
}

void CCP::MoveProductUp(int index) {
    if (index < 1 || index >= GetProductCount())
        return;
    std::swap(m_products[static_cast<size_t>(index - 1)], m_products[static_cast<size_t>(index)]);
    // For example, index 2 swaps positions 1 and 2, and those two get cs 2 and 3.
    Renumber(index - 1, index);
}

void CCP::MoveProductDown(int index) {
    if (index < 0 || index + 1 >= GetProductCount())
        return;
    std::swap(m_products[static_cast<size_t>(index)], m_products[static_cast<size_t>(index + 1)]);
    Renumber(index, index + 1);
}

void CCP::MoveProductToEnd(int index) {
    const int count = GetProductCount();
    // The last product is already at the end, so it is rejected too. With [a,b,c,d] and index 1,
    // the rotation gives [a,c,d,b], and positions 1 to 3 get cs 2 to 4.
    if (index < 0 || index >= count - 1)
        return;
    std::rotate(m_products.begin() + index, m_products.begin() + index + 1, m_products.end());
    Renumber(index, count - 1);
}

void CCP::MoveProductToTop(int index) {
    if (index < 1 || index >= GetProductCount())
        return;
    // Rotating the first index+1 products brings the chosen one to the front and shifts the ones
    // before it down one place. For example, index 2 on [a,b,c,d] gives [c,a,b,d], and positions 0
    // to 2 are renumbered.
    std::rotate(m_products.begin(), m_products.begin() + index, m_products.begin() + index + 1);
    Renumber(0, index);
}

bool CCP::AnySequenceChanged() const {
    return std::any_of(m_products.begin(), m_products.end(),
                       [](const auto& p) { return p->SequenceChanged; });
}

bool CCP::AllQuantitiesEntered() const {
    return std::none_of(m_products.begin(), m_products.end(),
                        [](const auto& p) { return p->q.isEmpty(); });
}

bool CCP::AnyQuantityEntered() const {
    return std::any_of(m_products.begin(), m_products.end(),
                       [](const auto& p) { return !p->q.isEmpty(); });
}

bool CCP::HasProductDetails() const {
    return std::any_of(m_products.begin(), m_products.end(), [](const auto& p) {
        return !p->d.isEmpty() || !p->s.isEmpty() || !p->f.isEmpty() || !p->o.isEmpty();
    });
}

int CCP::GetStatusCode(bool treatMovedAsEntered) const {
    // With no products loaded, the stored text decides: "0" is to-do, "1" is in progress, and any
    // other text counts as done.
    if (m_products.empty()) {
        if (Status == QLatin1String("0"))
            return StatusToDo;
        if (Status == QLatin1String("1"))
            return StatusInProgress;
        return StatusDone;
    }
    bool anyEntered = false;
    bool anyMissing = false;
    for (const auto& p : m_products) {
        // A moved but uncounted product makes the CP in progress, yet it still counts as missing,
        // so it can never make the CP done. For example, 3 products with one counted give 34.
        if (!p->q.isEmpty() || (treatMovedAsEntered && p->SequenceChanged))
            anyEntered = true;
        if (p->q.isEmpty())
            anyMissing = true;
    }
    if (!anyMissing)
        return StatusDone;
    return anyEntered ? StatusInProgress : StatusToDo;
}

bool CCP::IsStarted(bool treatMovedAsEntered) const {
    return GetStatusCode(treatMovedAsEntered) != StatusToDo;
}

// Any code other than 34 or 35, including 33, becomes "2".
QString CCP::StatusText(int statusCode) {
    if (statusCode == StatusToDo)
        return QStringLiteral("0");
    if (statusCode == StatusInProgress)
        return QStringLiteral("1");
    return QStringLiteral("2");
}
