#pragma once

// On a desktop screen much larger than the handheld the window opens
// enlarged by a whole factor, so that the 240 x 320 screen stays sharp and
// readable.

// The largest whole factor (at least 1) by which a window windowHeight high
// stays within 80 % of a screen availableHeight high.
int DesktopScaleFactor(int availableHeight, int windowHeight);

// Full screen (kiosk): the largest whole factor (at least 1) by which a
// window of windowWidth x windowHeight fits a screen of screenWidth x screenHeight.
int FullScreenScaleFactor(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// Before the application object exists: when QT_SCALE_FACTOR is not set,
// measures the primary screen with a short-lived probe application and sets
// QT_SCALE_FACTOR to the desktop scale factor, or with fullScreen to the full
// screen factor (left unset for factor 1). The arguments are left as they are.
void ApplyDesktopScale(int argc, char* argv[], bool fullScreen = false);
