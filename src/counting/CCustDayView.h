#pragma once

#include "app/CScreenView.h"
#include "app/ViewRegistry.h"

#include <QString>

class CColorEdit;
class CColorLabel;
class CCustomer;
class CDay;
class CIconButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The customer/day/route screen: the customer, delivery date and route of a count, chosen from
// three lists or by typing or scanning the customer number.
class CCustDayView : public CScreenView {
    Q_OBJECT
public:
    // Actions: Departments.
    static ScreenMenu Menu();
    enum Ids {
        IdTitle = 1007,
        IdCodeLabel = 1071,
        IdCode = 1041,
        IdCustomerLabel = 1023,
        IdCustomer = 1026,
        IdDayLabel = 1024,
        IdDay = 1027,
        IdRouteLabel = 1025,
        IdRoute = 1028,
        IdExported = 1054,
        IdNext = 1029,
        IdBack = 1030,
        IdStatus = 1056,
    };

    CCustDayView(CMainFrame* frame, CMervoDoc* doc);

    void OnActivateView() override;
    bool AcceptSelection() override;
    void TakeTypedId(bool fromReturnKey);
    // Return (while it does not advance) takes the typed or scanned ID.
    bool HandleKey(int key) override;

    void FillCustomers();
    void RefreshDays();
    void FillDays();
    void FillRoutes();
    void ShowExportedDate();
    void OnIdCodeUpdate();

    QComboBox* CustomerCombo() const { return m_customers; }
    QComboBox* DayCombo() const { return m_days; }
    QComboBox* RouteCombo() const { return m_routes; }
    QLineEdit* IdCodeField() const;
    QString ExportedDateText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadTexts();
    // The type that picks the customers, dates and routes offered for a customer.
    // The replenishment type this pass offers: the catalog's, or for a
    // catalog of both kinds the one of the chosen task.
    int ScreenType() const;
    CCustomer* SelectedCustomer() const;
    void ClearCandidateDatesOfSelected();
    // Whether the ID-code field is the window's focus widget.
    bool IdFieldHasFocus() const;
    // Return and Left/Right as the ID field's focus says.
    void ApplyIdFieldKeys();
    // Selects the offered customer whose number is the typed ID; a number
    // that begins another offered one waits unless evenIfAmbiguous. True
    // when a customer was selected.
    bool SelectTypedCustomer(bool evenIfAmbiguous);
    void OnBack();
    void OnNext();

    bool m_firstActivation = true;
    bool m_found = false;
    CDay* m_selectedDay = nullptr;

    CColorLabel* m_title = nullptr;
    QLabel* m_codeLabel = nullptr;
    CColorEdit* m_idCode = nullptr;
    QLabel* m_customerLabel = nullptr;
    QComboBox* m_customers = nullptr;
    QLabel* m_dayLabel = nullptr;
    QComboBox* m_days = nullptr;
    QLabel* m_routeLabel = nullptr;
    QComboBox* m_routes = nullptr;
    QLabel* m_exported = nullptr;
    CIconButton* m_next = nullptr;
    CIconButton* m_back = nullptr;
    CColorLabel* m_status = nullptr;
};
