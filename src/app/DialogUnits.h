#pragma once

#include <QRect>

#include <cmath>

// Dialog layouts are given in dialog units, which the handheld converts with
// its dialog font: on its 240 x 320 screen one unit is 1.5 pixels across and
// 1.625 pixels down.
constexpr double kDluX = 1.5;
constexpr double kDluY = 1.625;

// A rectangle in dialog units scaled to pixels by sx across and sy down.
inline QRect DluRect(int x, int y, int w, int h, double sx = kDluX, double sy = kDluY) {
    const int left = static_cast<int>(std::lround(x * sx));
    const int top = static_cast<int>(std::lround(y * sy));
    const int right = static_cast<int>(std::lround((x + w) * sx));
    const int bottom = static_cast<int>(std::lround((y + h) * sy));
    return QRect(left, top, right - left, bottom - top);
}
