#pragma once

#include "app/ColorValue.h"

class CColorControl;

// The standard looks of the screens' labels and fields. Each gives the
// control its colours and a new Arial (sans-serif) font of the given pixel height.

// Title line: white bold 16-pixel text on grey 0x848484.
void SetTitleStyle(CColorControl& label);
// Entry field: black text on white.
void SetFieldStyle(CColorControl& control, int height, bool bold);
// Any colours.
void SetLabelStyle(CColorControl& control, int height, ColorValue background, ColorValue text,
                   bool bold);
