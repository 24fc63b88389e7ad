#pragma once

#include <QRect>

class QWidget;

// Where the screen of the handheld starts: the owner's window when there is
// one (the frame stands in for the whole screen), else the primary screen.
QRect HandheldScreen(const QWidget* owner);

// The font of the dialogs' texts and buttons.
void SetDialogFont(QWidget* dialog);
