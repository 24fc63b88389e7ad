/*
 * Helpers the product screens share; several depend on the document's NegStockYN flag and its
 * numbered texts, each of which has an English default. A field runs FilterEntryField on each
 * change. ValidateCount gives the answer that ShowEntryError expects, with CountRangeText as the
 * out-of-range message. ConfirmLeaveIncomplete asks the question, and after OK, LeaveIncompleteCP
 * moves the department line on. MoveProduct reorders a CP's products, and SetMoveCommandStates
 * enables the matching menu commands.
 */
#include "counting/ProductSteps.h"

#include "app/AppIds.h"
#include "app/CMervoDoc.h"
#include "config/Log.h"
#include "counting/CountingUi.h"
#include "counting/NumberEntry.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCustomerData.h"

#include <QLineEdit>

namespace ProductSteps {

namespace {

// Only an exact "Y" counts: "y" or "Yes" means no.
bool IsYes(const QString& flag) {
    return flag == QLatin1String("Y");
}

QString ErrorCaption(const CMervoDoc* doc) {
    return doc->Text(60, QStringLiteral("Error data"));
}

}  // namespace

EntryFix FilterEntryField(QLineEdit* field, const CMervoDoc* doc, const QString& storedText) {
    // With negative stock allowed, a leading minus passes the filter.
    const bool negative = IsYes(doc->NegStockYN);
    if (FilterNumberInput(field->text(), negative).removed) {
        // The field gets the stored value back, not the filtered text, and the message names the
        // alpha lock as a likely cause.
        field->setText(storedText);
        CountingUi::Message(
            ErrorCaption(doc),
            doc->Text(113, QStringLiteral("You tried to insert an alphanumerical character, this "
                                          "is not allowed here. Please check if the alpha lock is "
                                          "turned off.")));
        // Returning here keeps the length check off the restored text.
        return EntryFix::Restored;
    }
    const QString text = field->text();
    // Only with negative stock and no leading minus: "12345" becomes "1234" with the cursor at the
    // end. Otherwise a five-digit entry stays for ValidateCount to refuse.
    if (text.size() > 4 && !text.startsWith(u'-') && negative) {
        field->setText(text.left(4));
        field->setCursorPosition(4);
        CountingUi::Message(
            ErrorCaption(doc),
            doc->Text(68, QStringLiteral("Please enter a number between -9999 and 9999!")));
        return EntryFix::Cut;
    }
    return EntryFix::None;
}

int ValidateCount(const CMervoDoc* doc, const QString& text) {
    // Without negative stock the lower bound is 0, so a negative count answers 1.
    return ValidateEntry(text, 9999, IsYes(doc->NegStockYN) ? -9999 : 0);
}

QString CountRangeText(const CMervoDoc* doc) {
    if (IsYes(doc->NegStockYN))
        return doc->Text(68, QStringLiteral("Please enter a number between -9999 and 9999!"));
    return doc->Text(69, QStringLiteral("Please enter a number between 0 and 9999!"));
}

void ShowEntryError(const CMervoDoc* doc, int valid, const QString& outOfRangeText) {
    CountingUi::Message(
        ErrorCaption(doc),
        valid == -1 ? doc->Text(59, QStringLiteral("Invalid data entered!")) : outOfRangeText);
}

bool ConfirmLeaveIncomplete(CMervoDoc* doc, bool withLog) {
    // The keyboard state is taken before lowering it, so Cancel can restore it.
    const bool keyboardWasUp = Platform::Ui().softKeyboardUp();
    Platform::Ui().softKeyboard(false);
    if (withLog)
        Log(doc, QStringLiteral("Not all products are counted / ordered. Go to next department? "));
    const QString message = doc->Text(61, QStringLiteral("Not all products are counted/ordered.")) +
                            u'\n' + doc->Text(62, QStringLiteral("Go to next department ?"));
    const int answer = Platform::Ui().okCancel(doc->Text(63, QStringLiteral("Warning")), message,
                                               doc->Text(12, QStringLiteral("Ok")),
                                               doc->Text(13, QStringLiteral("Cancel")));
    // Only the answer 1 means OK; any other answer is handled as Cancel.
    if (answer == 1) {
        if (withLog)
            Log(doc, QStringLiteral("Option OK Selected"));
        return true;
    }
    if (withLog)
        Log(doc, QStringLiteral("Option Cancel Selected"));
    // The keyboard comes back only if it was up and the screen keyboard setting is still on.
    if (keyboardWasUp && doc->Props.ShowScreenKeyboard.IsOn())
        Platform::Ui().softKeyboard(true);
    return false;
}

void LeaveIncompleteCP(CMervoDoc* doc, CCP* cp) {
    CCustomerData& data = doc->CustData();
    if (cp) {
        if (CDept* dept = data.FindDeptByNr(doc->SelDeptNr)) {
            // Products are loaded first, so AnyQuantityEntered sees the quantities kept in the
            // file.
            data.LoadProducts(dept->DeptID, cp->CPID);
            if (!cp->AnyQuantityEntered())
                data.DeleteProductsFile(dept->DeptID, cp->CPID);
        }
    }
    // A null CP or an unknown department skips the file step, but the product index still resets
    // and the department line still advances.
    doc->CurProductIndex = 0;
    doc->DeptLineIndex += 1;
}

int MoveProduct(CMervoDoc* doc, CCP* cp, Move move) {
    const int k = doc->CurProductIndex;
    const int count = cp ? cp->GetProductCount() : 0;
    const bool up = move == Move::Up || move == Move::ToTop;
    // Example: with 5 products, Down at index 4 answers -1, and so does Up at index 0.
    if (k < 0 || k >= count || (up && k == 0) || (!up && k == count - 1))
        return -1;
    int to = 0;
    switch (move) {
        case Move::Up:
            cp->MoveProductUp(k);
            to = k - 1;
            break;
        case Move::Down:
            cp->MoveProductDown(k);
            to = k + 1;
            break;
        case Move::ToTop:
            cp->MoveProductToTop(k);
            to = 0;
            break;
        case Move::ToEnd:
            cp->MoveProductToEnd(k);
            to = count - 1;
            break;
    }
    // Reached only after a move, so a refused move leaves the modified flag as it was.
    doc->CustData().SetModified(true);
    return to;
}

// When false, *move is left unchanged.
bool MoveOfCommand(unsigned command, Move* move) {
    switch (command) {
        case Cmd::Up:
            *move = Move::Up;
            return true;
        case Cmd::Down:
            *move = Move::Down;
            return true;
        case Cmd::AllUp:
            *move = Move::ToTop;
            return true;
        case Cmd::AllDown:
            *move = Move::ToEnd;
            return true;
        default:
            return false;
    }
}

void SetMoveCommandStates(CMervoDoc* doc, int screen, bool notFirst, bool notLast) {
    const auto& table = doc->CommandTable(screen);
    // Every entry of the screen's command table is checked: Up and All Up follow notFirst, Down
    // and All Down follow notLast, and other commands are left alone.
    for (int i = 0; i < table.size(); ++i) {
        const auto id = table[i].id;
        if (id == Cmd::Up || id == Cmd::AllUp)
            doc->SetCommandEnabled(notFirst, screen, i);
        else if (id == Cmd::Down || id == Cmd::AllDown)
            doc->SetCommandEnabled(notLast, screen, i);
    }
}

void Log(const CMervoDoc* doc, const QString& text) {
    // Each line goes out under the document's prefix.
    WriteLog(doc->Prefix(), text, true, 0);
}

}  // namespace ProductSteps
