#pragma once

#include <QString>

class CCP;
class CMervoDoc;
class QLineEdit;

// Steps the counting screen and the allocation screen share: the entry
// filter with its messages, the range messages, leaving a CP that is not
// fully counted, and the Up/Down command states.
namespace ProductSteps {

// What the entry filter did to a field.
enum class EntryFix {
    None,
    Restored,  // an unwanted character: the stored value is back in the field
    Cut,       // a five-digit positive entry was cut to four digits
};
// Checks the field after a change: an unwanted character (a letter, a
// minus where no negative stock is allowed, a scanned product label typed
// over the selected count) brings storedText back, since the field would
// otherwise be left empty for the next Enter; a five-digit positive entry is
// cut to four digits when negative stock is allowed. Each correction shows
// its message.
EntryFix FilterEntryField(QLineEdit* field, const CMervoDoc* doc, const QString& storedText);

// The message of a refused entry (ValidateEntry's answer -1 or 1) with the
// caption "Error data"; outOfRangeText is shown for 1.
void ShowEntryError(const CMervoDoc* doc, int valid, const QString& outOfRangeText);
// The one rule for a typed count on both product screens (ValidateEntry's
// answer): -9999..9999 with negative stock, else 0..9999; a lone "-" is no
// number.
int ValidateCount(const CMervoDoc* doc, const QString& text);
// "Please enter a number between -9999 and 9999!" with negative stock,
// else "... between 0 and 9999!".
QString CountRangeText(const CMervoDoc* doc);

// Asks whether to go to the next department with products uncounted
// (soft keyboard lowered first, raised again on Cancel when it was up):
// true for OK.
bool ConfirmLeaveIncomplete(CMervoDoc* doc, bool withLog);
// After OK: the products are loaded, a CP without any count loses its
// products file, and the department screen will select the next line.
void LeaveIncompleteCP(CMervoDoc* doc, CCP* cp);

// The product sequence moves of the Up, Down, All Up and All Down commands.
enum class Move { Up, Down, ToTop, ToEnd };
// Moves the current product (CurProductIndex) of the CP and marks the
// customer data changed. Answers its new index, or -1 when it cannot move
// that way (first or last already, or no such product).
int MoveProduct(CMervoDoc* doc, CCP* cp, Move move);
// The move a command asks for; false for any other command.
bool MoveOfCommand(unsigned command, Move* move);

// Hands the enabled states of Up/All Up and Down/All Down to the screen's
// Actions menu.
void SetMoveCommandStates(CMervoDoc* doc, int screen, bool notFirst, bool notLast);

// Writes a trace line of the product screens.
void Log(const CMervoDoc* doc, const QString& text);

}  // namespace ProductSteps
