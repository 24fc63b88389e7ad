#pragma once

#include <QRect>

class QWidget;

// Where the screen of the handheld starts: the owner's window when there is
// one (the frame stands in for the whole screen; full screen, the handheld's
// screen in its middle), else the primary screen.
QRect HandheldScreen(const QWidget* owner);

// Moves a dialog so that its centre is the centre of the handheld's screen
// (HandheldScreen of its parent).
void CentreOnHandheldScreen(QWidget* dialog);

// The font of the dialogs' texts and buttons.
void SetDialogFont(QWidget* dialog);

// A thin dark frame around a dialog, so that it stands out from the screen
// behind it where no window manager draws one.
void PaintDialogBorder(QWidget* dialog);
