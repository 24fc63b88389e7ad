#pragma once

#include "counting/CProductScreen.h"

#include <QString>

class CColorEdit;
class QLabel;
class QPushButton;

// The allocation screen: allocates delivered linen to one consumption point product by
// product. The user counts what is on the shelf and sees To Allocate =
// PAR level - count (never below 0); Change lets the user put in the
// quantity actually allocated instead.
class CProdAllocateView : public CProductScreen {
    Q_OBJECT
public:
    // Actions: Next Product, and the sequence moves when allowed.
    static ScreenMenu Menu();
    enum Ids {
        IdTitle = 1007,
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

    // The Change / Remove change button.
    void OnChange();

    CColorEdit* CountField() const { return m_count; }
    CColorEdit* AllocatedField() const { return m_allocated; }
    QPushButton* ChangeButton() const { return m_change; }
    QString ParText() const;
    QString ToAllocateText() const;
    // The "Actually Allocated" row is shown: change mode.
    bool ChangeShown() const;

protected:
    void SetUpScreen() override;
    ProductRow RowOf(const CProduct& product, bool confirmed) const override;
    void ShowDetails(const CProduct& product) override;
    void ShowNoProduct() override;
    void FocusEntry() override;
    bool StoreEntry(int index) override;
    void AfterLastProduct() override;
    QList<QWidget*> EntryFields() const override;

private:
    void FocusField(CColorEdit* field);
    void ShowChangeRow(bool shown);
    void OnCountChanged();
    // ValidateEntry of the allocated field (-1..9999) and its message.
    int ValidateAllocated(bool showMessage);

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
};
