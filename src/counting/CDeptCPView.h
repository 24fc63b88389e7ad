#pragma once

#include "app/CScreenView.h"
#include "app/ViewRegistry.h"

#include <QString>

class CColorEdit;
class CColorLabel;
class CIconButton;
class QLabel;
class QTreeWidget;

// The department screen: one line per consumption point of the chosen customer, day and
// route with its counting status; picks the line to count, by touch, arrow
// keys or a scanned department barcode, and starts the export.
class CDeptCPView : public CScreenView {
    Q_OBJECT
public:
    // Actions: Products, Export, Print (allocation task with printing
    // allowed), Review (order task, also F3).
    static ScreenMenu Menu();
    enum Ids {
        IdTitle = 1007,
        IdScanLabel = 1071,
        IdScan = 1041,
        IdList = 1033,
        IdNext = 1029,
        IdBack = 1030,
        IdExport = 1032,
        IdPrint = 1035,
        IdDayDesc = 1065,
    };
    // Column 0 of the list: "DeptNr-CPNr".
    static constexpr int kColumnKey = 0;

    CDeptCPView(CMainFrame* frame, CMervoDoc* doc);
    ~CDeptCPView() override;

    void OnActivateView() override;
    bool CanLeave(bool forExport) override;
    void TakeTypedId(bool fromReturnKey);
    // Return (while it does not advance) takes the typed or scanned ID.
    bool HandleKey(int key) override;
    // Before Products: the picked CP's products are loaded and, where the
    // customer works with occupancy, the department's percentage is asked;
    // Cancel keeps this screen.
    bool PrepareSwitch(std::uint32_t command) override;
    void ListStep(int delta, std::uint32_t tag) override;
    bool AllDoneCheck() override;
    // Review: shows the route's counts over this screen, read-only.
    bool HandleCommand(std::uint32_t command) override;
    void StoreColumnRatio() override;

    // Selects row r (its numbers become the picked line).
    void SelectLine(int row);
    // Row index of the scan field's code: -2 empty, -1 unknown or too short.
    int LookupScanCode();
    // The Enter key: go on with the scanned (or selected) line.
    void ScanAction();

    QTreeWidget* List() const { return m_list; }
    QString ProgressText() const;
    CColorEdit* ScanField() const { return m_scan; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUp();
    void FillList();
    void OnScanChanged();
    void OnNext();
    void OnBack();
    void OnExport();
    void OnPrint();
    void OpenReview();
    bool ScanEnabled() const;
    void Log(const QString& text) const;
    QString Ratio() const;

    bool m_needsSetUp = true;
    bool m_columnsReady = false;

    CColorLabel* m_title = nullptr;
    QLabel* m_scanLabel = nullptr;
    CColorEdit* m_scan = nullptr;
    QTreeWidget* m_list = nullptr;
    CIconButton* m_next = nullptr;
    CIconButton* m_back = nullptr;
    CIconButton* m_export = nullptr;
    CIconButton* m_print = nullptr;
    CColorLabel* m_dayDesc = nullptr;
    QLabel* m_progress = nullptr;  // "2 of 3 done"
};
