#pragma once

#include <QFont>
#include <QString>

class CColorLabel;
class CIconButton;
class CMervoDoc;
class QWidget;

// Small helpers the counting screens share for building their controls.
namespace CountingUi {

// An icon button of the bottom row carrying its control identifier.
CIconButton* IconButton(QWidget* parent, int id, int normal, int pressed, int disabled,
                        bool narrow = false);

// The widget's font in Arial at the given pixel height, bold or not.
QFont ArialFont(const QWidget* widget, int pixels, bool bold);

// Moves and sizes a control (positions are in the 240 x 320 screen's pixels).
void Place(QWidget* control, int x, int y, int w, int h);

// Shows text in the label at the largest font height from pixels down to
// minPixels at which it fits the label's width; still too wide at
// minPixels, it is cut at the end with "…" (the whole text as tool tip).
void FitText(CColorLabel& label, const QString& text, int pixels, int minPixels);

// The system message box with an OK button.
void Message(const QString& caption, const QString& text);

}  // namespace CountingUi
