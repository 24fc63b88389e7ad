#pragma once

#include "app/CScreenView.h"
#include "app/ViewRegistry.h"
#include "counting/ProductSteps.h"

#include <QString>

class CCP;
class CColorEdit;
class CColorLabel;
class CIconButton;
class CProduct;
class QLabel;
class ProductListModel;
class QTreeView;
struct ProductRow;

// What the counting screen (4) and the allocation screen (6) have in common:
// one consumption point's products in a list under the title, one product
// shown at a time below it, and the button row Next, Back, Up, All Up, Down,
// All Down. The base owns the list and its rows, the selection, the list
// steps, the sequence moves with their buttons and menu states, Back and the
// leave check, the end of Next and the key and click handling. A screen
// supplies its row text and colour, its detail panel, how an entry is
// checked and stored, and what follows the last product.
class CProductScreen : public CScreenView {
    Q_OBJECT
public:
    // Controls both screens have, with the same identifiers.
    enum SharedIds {
        IdList = 1039,
        IdDescription = 1040,
        IdSizeLabel = 1043,
        IdSize = 1045,
    };
    // The bottom row's control identifiers, which differ between the screens.
    struct ButtonIds {
        int next, back, up, allUp, down, allDown;
    };
    void OnActivateView() override;
    // Stores the entry and moves on: true while the screen stays.
    bool NextStep() override;
    // Leaves the CP without storing: false when the screen is left.
    bool Back();
    bool CanLeave(bool forExport) override;
    void ListStep(int delta, std::uint32_t tag) override;
    bool HandleCommand(std::uint32_t command) override;

    void MoveUp();
    void MoveDown();
    void MoveToTop();
    void MoveToEnd();

    QTreeView* List() const { return m_list; }

    // The menu of a product screen: its Next command and the sequence moves
    // (only with AllowProdChangeSeq "Y").
    static QList<CCommandEntry> MenuEntries(std::uint32_t nextCommand);
    static bool OffersMove(const CMervoDoc& doc, std::uint32_t command);

protected:
    // nextCommand is the screen's Next command of the Actions menu.
    CProductScreen(CMainFrame* frame, CMervoDoc* doc, int screen, const ButtonIds& ids,
                   std::uint32_t nextCommand);

    // --- What each screen supplies ------------------------------------------

    // Its own set-up after the base has found the CP: list columns,
    // captions, field lengths.
    virtual void SetUpScreen() = 0;
    // The row of a product; confirmed is true for the row of an entry just
    // stored (the counting screen shows the server's quantity only until then).
    virtual ProductRow RowOf(const CProduct& product, bool confirmed) const = 0;
    // Shows the current product (CurProductIndex) in the detail panel; the
    // base has checked that there is one. Display only: no record is written.
    virtual void ShowDetails(const CProduct& product) = 0;
    // Clears the detail panel when the CP has no current product.
    virtual void ShowNoProduct() {}
    // Puts the focus into the field the user types into.
    virtual void FocusEntry() = 0;
    // Checks the entry and stores it for the product at index (through
    // StoreEntered). False when it was refused: the screen has told the
    // user and put the stored value back.
    virtual bool StoreEntry(int index) = 0;
    // Every product has its entry and the CP is finished.
    virtual void AfterLastProduct() {}
    // Trace lines for Next, Back and the leave question (the counting screen).
    virtual bool LogsSteps() const { return false; }
    // The fields whose focus raises the soft keyboard and turns Left/Right
    // navigation off.
    virtual QList<QWidget*> EntryFields() const = 0;

    // --- For the screens ----------------------------------------------------

    // The list's two columns and their shares of its width: the products,
    // captioned with the selected day's name, and the screen's quantities.
    void SetUpListColumns(const QString& quantityCaption, double productShare,
                          double quantityShare);

    // The one store operation for an entered count: the count text
    // (normalised; empty: not counted), the quantity allocated for it (-1:
    // none) and the order choice go into the product, and the CP and the
    // customer data are marked changed.
    void StoreEntered(int index, const QString& count, double allocated, bool fixedOrder,
                      bool asCountItem = false);
    // The current product, or null.
    CProduct* CurrentProduct() const;
    CCP* CurrentCP() const { return m_cp; }
    // Shows the current product: description, size, the screen's details,
    // move buttons and menu states.
    void ShowProduct();
    // The text the count field starts with: the count, or while none is
    // entered and the server's quantities are shown, the server's quantity.
    QString ShownCount(const CProduct& product) const;
    // Makes the product at index the current one: row selected, shown, focused.
    void GoToProduct(int index);
    void RewriteRow(int index, bool confirmed = false);
    void Log(const QString& text) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    CColorLabel* m_title = nullptr;
    QTreeView* m_list = nullptr;
    ProductListModel* m_rows = nullptr;
    CColorLabel* m_description = nullptr;
    QLabel* m_sizeLabel = nullptr;
    CColorLabel* m_size = nullptr;
    CColorLabel* m_status = nullptr;
    // The title line's height (LayoutScreenControls; 0 is the default 20).
    int m_titleHeight = 0;
    bool m_showServerQty = false;

private:
    void SetUp();
    void FillList();
    void SelectRow(int index);
    void UpdateMoveButtons();
    void MoveCurrent(ProductSteps::Move move);
    // The end of Next and of Back: true when the screen stays.
    bool LeaveOrStay(bool fromNext);

    ButtonIds m_ids;
    std::uint32_t m_nextCommand;
    bool m_needsSetUp = true;
    CCP* m_cp = nullptr;
    CIconButton* m_next = nullptr;
    CIconButton* m_back = nullptr;
    CIconButton* m_up = nullptr;
    CIconButton* m_allUp = nullptr;
    CIconButton* m_down = nullptr;
    CIconButton* m_allDown = nullptr;
};
