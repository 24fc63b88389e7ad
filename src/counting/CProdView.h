#pragma once

#include "app/CScreenView.h"
#include "counting/ProductSteps.h"

#include <QString>

class CCP;
class CColorEdit;
class CColorLabel;
class CIconButton;
class CProduct;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// Screen 4: counts the stock of one consumption point product by product and
// shows the order quantity (norm level - stock) as the user types.
class CProdView : public CScreenView {
    Q_OBJECT
public:
    enum Ids {
        IdTitle = 1007,
        IdList = 1039,
        IdDescription = 1040,
        IdSizeLabel = 1043,
        IdSize = 1045,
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

    void OnActivateView() override;
    // Confirms the entry and moves on: true while the screen stays.
    bool NextStep() override;
    // Leaves the CP without confirming: false when the screen is left.
    bool Back();
    bool CanLeave(bool forExport) override;
    void ListStep(int delta, std::uint32_t tag) override;
    bool HandleCommand(std::uint32_t command) override;

    void ShowProduct();
    void AllocatedEntry();
    void MoveUp();
    void MoveDown();
    void MoveToTop();
    void MoveToEnd();

    CColorEdit* Entry() const { return m_entry; }
    QTreeWidget* List() const { return m_list; }
    QString OrderText() const;
    QString NormText() const;
    QString KindText() const;
    bool FixedOrderChecked() const;
    bool RadiosEnabled() const;
    bool IsAllocatedMode() const { return m_allocMode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUp();
    void MoveCurrent(ProductSteps::Move move);
    void FillList();
    QTreeWidgetItem* MakeRow(const CProduct& product, bool confirmed) const;
    void RewriteRow(int index, bool confirmed);
    void SelectRow(int index);
    // Makes the product at index the current one: row selected, details
    // shown, entry focused.
    void GoToProduct(int index);
    void FocusEntry();
    void OnEntryChanged();
    void UpdateOrderQuantity();
    void UpdateMoveButtons();
    bool IsOrderItemShown() const;
    // The entry field against the range of the product's kind and mode
    // (ValidateEntry's answer), and the message for a refused entry.
    int ValidateEntryField() const;
    void ShowEntryError(int valid) const;
    QString StoredEntryText() const;
    void Log(const QString& text) const;

    bool m_needsSetUp = true;
    bool m_showServerQty = false;
    bool m_allocMode = false;
    bool m_filtering = false;
    QString m_savedCount;
    CCP* m_cp = nullptr;

    CColorLabel* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    CColorLabel* m_description = nullptr;
    QLabel* m_sizeLabel = nullptr;
    CColorLabel* m_size = nullptr;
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
    CIconButton* m_next = nullptr;
    CIconButton* m_back = nullptr;
    CIconButton* m_up = nullptr;
    CIconButton* m_allUp = nullptr;
    CIconButton* m_down = nullptr;
    CIconButton* m_allDown = nullptr;
    CColorLabel* m_status = nullptr;
};
