#pragma once

#include "store/CProduct.h"

#include <QString>

#include <memory>
#include <vector>

// A consumption point (shelf, cupboard) with its products, once loaded.
class CCP {
public:
    // Progress of a CP: every product counted, some, none.
    enum StatusCode { StatusDone = 33, StatusInProgress = 34, StatusToDo = 35 };

    double CPNr = 0.0;
    QString CPName;
    double CPID = 0.0;
    QString Status;  // "0", "1" or "2" as last stored

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    const std::vector<std::unique_ptr<CProduct>>& Products() const { return m_products; }
    int GetProductCount() const { return static_cast<int>(m_products.size()); }
    // Product at index (from 0); null when out of range.
    CProduct* GetProduct(int index) const;
    // Appends a product numbered (count before) + 1, not moved.
    CProduct* AddProduct(double i, const QString& c, const QString& d, const QString& s,
                         const QString& f, const QString& o, double n, const QString& q,
                         const QString& x, double dq, double aq);
    void RemoveAllProducts() { m_products.clear(); }

    // Field accessors by index; getters answer empty / 0 and setters do
    // nothing for an invalid index.
    QString GetQuantityText(int index) const;
    void SetQuantityText(int index, const QString& text);
    double GetDefaultQuantity(int index) const;
    double GetAllocatedQuantity(int index) const;
    void SetAllocatedQuantity(int index, const QString& text);
    // x = "Y" for a fixed order, else "N".
    void SetFixedOrder(int index, bool fixed);
    // What the user entered for a product: the count text (normalised;
    // empty: not counted), the quantity allocated for it (-1: none) and the
    // order choice; asCountItem makes the product a count item whatever the
    // server sent. The CP is marked changed. The one way an entry is stored.
    void StoreEntry(int index, const QString& count, double allocated, bool fixedOrder,
                    bool asCountItem = false);

    // Reordering; out-of-range positions change nothing. Moved products are
    // flagged and renumbered.
    void MoveProductUp(int index);
    void MoveProductDown(int index);
    void MoveProductToEnd(int index);
    void MoveProductToTop(int index);
    bool AnySequenceChanged() const;

    bool AllQuantitiesEntered() const;
    bool AnyQuantityEntered() const;
    // Some product has a description, size, finishing or kind.
    bool HasProductDetails() const;

    // 33 all counted, 34 some, 35 none; without products the stored Status decides.
    int GetStatusCode(bool treatMovedAsEntered = false) const;
    bool IsStarted(bool treatMovedAsEntered = false) const;
    // Status text of a status code: 35 "0", 34 "1", otherwise "2".
    static QString StatusText(int statusCode);

private:
    void Renumber(int from, int to);

    std::vector<std::unique_ptr<CProduct>> m_products;
    bool m_changed = false;
};
