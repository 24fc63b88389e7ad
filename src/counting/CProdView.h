#pragma once

#include "counting/CProductScreen.h"

#include <QString>

class CColorEdit;
class CColorLabel;
class QLabel;
class QRadioButton;

// The counting screen: counts the stock of one consumption point product by product and
// shows the order quantity (norm level - stock) as the user types.
class CProdView : public CProductScreen {
    Q_OBJECT
public:
    // Actions: Next Product, and the sequence moves when allowed; while a
    // count date is chosen only the first and the last of them.
    static ScreenMenu Menu();
    enum Ids {
        IdTitle = 1007,
        IdFinishLabel = 1044,
        IdFinish = 1046,
        IdKind = 1042,
        IdEntry = 1041,
        IdNormLabel = 1049,
        IdNorm = 1050,
        IdRule = 1053,
        IdOrderLabel = 1051,
        IdOrder = 1052,
        IdStandard = 1047,
        IdFixed = 1048,
        IdAllocated = 1055,
        IdAllocCaption = 1054,
        IdAllocValue = 1057,
        IdNext = 1029,
        IdBack = 1030,
        IdUp = 1001,
        IdAllUp = 1070,
        IdDown = 1002,
        IdAllDown = 1069,
    };

    CProdView(CMainFrame* frame, CMervoDoc* doc);

    bool HandleCommand(std::uint32_t command) override;
    // The Allocated command: the entry field takes the allocated quantity.
    void AllocatedEntry();

    CColorEdit* Entry() const { return m_entry; }
    QString OrderText() const;
    QString ProgressText() const;
    QString NormText() const;
    QString KindText() const;
    bool FixedOrderChecked() const;
    bool RadiosEnabled() const;
    bool IsAllocatedMode() const { return m_allocMode; }

protected:
    void SetUpScreen() override;
    ProductRow RowOf(const CProduct& product, bool confirmed) const override;
    void ShowDetails(const CProduct& product) override;
    void ShowNoProduct() override;
    void FocusEntry() override;
    bool StoreEntry(int index) override;
    bool LogsSteps() const override { return true; }
    QList<QWidget*> EntryFields() const override;

private:
    void OnEntryChanged();
    void UpdateOrderQuantity();
    void UpdateProgress();
    bool IsOrderItemShown() const;
    // The entry field against the range of the product's kind and mode
    // (ValidateEntry's answer), and the message for a refused entry.
    int ValidateEntryField() const;
    void ShowEntryError(int valid) const;
    QString StoredEntryText() const;

    bool m_allocMode = false;
    QString m_savedCount;

    QLabel* m_finishLabel = nullptr;
    CColorLabel* m_finish = nullptr;
    CColorLabel* m_kind = nullptr;
    CColorEdit* m_entry = nullptr;
    QLabel* m_normLabel = nullptr;
    QLabel* m_norm = nullptr;
    QLabel* m_rule = nullptr;
    QLabel* m_orderLabel = nullptr;
    QLabel* m_order = nullptr;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_fixed = nullptr;
    CColorLabel* m_allocated = nullptr;
    CColorLabel* m_allocCaption = nullptr;
    CColorLabel* m_allocValue = nullptr;
    QLabel* m_progress = nullptr;  // "3 of 5" counted
};
