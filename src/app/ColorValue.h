#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

// A colour as the screens hand it to the colour controls: a 32-bit value whose
// top byte says how to read the rest.
//   0xFF......  none: the control's default colour applies
//   0x80......  a system colour; the low 24 bits are its index (SysColor below)
//   otherwise   an RGB value in the low 24 bits, written 0xRRGGBB
using ColorValue = std::uint32_t;

constexpr ColorValue kColorNone = 0xFF000000u;

// System colour indexes the screens use.
enum SysColorIndex : int {
    SysScrollBar = 0,
    SysBackground = 1,
    SysActiveCaption = 2,
    SysInactiveCaption = 3,
    SysMenu = 4,
    SysWindow = 5,
    SysWindowFrame = 6,
    SysMenuText = 7,
    SysWindowText = 8,
    SysCaptionText = 9,
    SysHighlight = 13,
    SysHighlightText = 14,
    SysBtnFace = 15,
    SysBtnShadow = 16,
    SysGrayText = 17,
    SysBtnText = 18,
    SysBtnHighlight = 20,
    Sys3dDkShadow = 21,
    Sys3dLight = 22,
    SysInfoText = 23,
    SysInfoBk = 24,
};

constexpr ColorValue SysColor(int index) {
    return 0x80000000u | (static_cast<std::uint32_t>(index) & 0xFFFFFFu);
}

constexpr ColorValue ColorRgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

constexpr bool IsColorNone(ColorValue value) {
    return (value & 0xFF000000u) == 0xFF000000u;
}

constexpr bool IsSysColor(ColorValue value) {
    return (value & 0xFF000000u) == 0x80000000u;
}

// The palette colour standing in for a system colour index.
QColor SystemColor(int index, const QPalette& palette);

// The colour a value stands for, or nothing for "none".
std::optional<QColor> ResolveColor(ColorValue value, const QPalette& palette);
