#pragma once

#include <QString>

class CIconButton;
class CMervoDoc;
class QWidget;

// Small helpers the counting screens share for building their controls.
namespace CountingUi {

// An icon button of the bottom row carrying its control identifier.
CIconButton* IconButton(QWidget* parent, int id, int normal, int pressed, int disabled,
                        bool narrow = false);

// Moves and sizes a control (positions are in the 240 x 320 screen's pixels).
void Place(QWidget* control, int x, int y, int w, int h);

// The system message box with an OK button.
void Message(const QString& caption, const QString& text);

}  // namespace CountingUi
