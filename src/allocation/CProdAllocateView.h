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
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Screen 6: allocates delivered linen to one consumption point product by
// product. The user counts what is on the shelf and sees To Allocate =
// PAR level - count (never below 0); Change lets the user put in the
// quantity actually allocated instead.
class CProdAllocateView : public CScreenView {
    Q_OBJECT
public:
    enum Ids {
        IdTitle = 1007,
        IdList = 1039,
        IdDescription = 1040,
        IdSizeLabel = 1043,
        IdSize = 1045,
        IdParLabel = 1075,
        IdCountLabel = 1076,
        IdToAllocateLabel = 1077,
        IdPar = 1079,
        IdCount = 1041,
        IdToAllocate = 1080,
        IdChange = 1001,
        IdAllocatedLabel = 1081,
        IdAllocated = 1083,
        IdNext = 1029,
        IdBack = 1030,
        IdUp = 1002,
        IdAllUp = 1084,
        IdDown = 1003,
        IdAllDown = 1085,
    };

    CProdAllocateView(CMainFrame* frame, CMervoDoc* doc);

    void OnActivateView() override;
    // Stores the entry and moves on: true while the screen stays.
    bool NextStep() override;
    // Leaves the CP without storing: false when the screen is left.
    bool Back();
    bool CanLeave(bool forExport) override;
    void ListStep(int delta, std::uint32_t tag) override;
    bool HandleCommand(std::uint32_t command) override;

    void ShowProduct();
    // The Change / Remove change button.
    void OnChange();
    void MoveUp();
    void MoveDown();
    void MoveToTop();
    void MoveToEnd();

    CColorEdit* CountField() const { return m_count; }
    CColorEdit* AllocatedField() const { return m_allocated; }
    QPushButton* ChangeButton() const { return m_change; }
    QTreeWidget* List() const { return m_list; }
    QString ParText() const;
    QString ToAllocateText() const;
    // The "Actually Allocated" row is shown.
    bool ChangeShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUp();
    void MoveCurrent(ProductSteps::Move move);
    void FillList();
    QTreeWidgetItem* MakeRow(const CProduct& product) const;
    void RewriteRow(int index);
    void SelectRow(int index);
    void GoToProduct(int index);
    void FocusField(CColorEdit* field);
    void ShowChangeRow(bool shown);
    void OnCountChanged();
    void OnAllocatedChanged();
    // ValidateEntry of the allocated field (-1..9999) and its message.
    int ValidateAllocated(bool showMessage);
    void UpdateMoveButtons();

    bool m_needsSetUp = true;
    bool m_showServerQty = false;
    bool m_changeMode = false;
    CCP* m_cp = nullptr;

    CColorLabel* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    CColorLabel* m_description = nullptr;
    QLabel* m_sizeLabel = nullptr;
    CColorLabel* m_size = nullptr;
    QLabel* m_parLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_toAllocateLabel = nullptr;
    QLabel* m_par = nullptr;
    QLabel* m_minus = nullptr;
    CColorEdit* m_count = nullptr;
    QLabel* m_equals = nullptr;
    QLabel* m_toAllocate = nullptr;
    QPushButton* m_change = nullptr;
    QLabel* m_allocatedLabel = nullptr;
    CColorEdit* m_allocated = nullptr;
    CIconButton* m_next = nullptr;
    CIconButton* m_back = nullptr;
    CIconButton* m_up = nullptr;
    CIconButton* m_allUp = nullptr;
    CIconButton* m_down = nullptr;
    CIconButton* m_allDown = nullptr;
    CColorLabel* m_status = nullptr;
};
