#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// The picture ids of the icon buttons. Each button has a normal, a pressed
// and a disabled picture; the set is our own SVG art under :/icons/<id>.svg.
enum IconId : int {
    IconSettings = 191,
    IconSettingsPressed = 192,
    IconSettingsDisabled = 193,
    IconNext = 194,  // also Start and Advance
    IconNextPressed = 195,
    IconNextDisabled = 196,
    IconImport = 197,
    IconImportPressed = 198,
    IconImportDisabled = 199,
    IconBack = 200,
    IconBackPressed = 201,
    IconBackDisabled = 202,
    IconExport = 203,
    IconExportPressed = 204,
    IconExportDisabled = 205,
    IconCancel = 206,
    IconCancelPressed = 207,
    IconCancelDisabled = 208,
    IconOk = 210,
    IconOkPressed = 211,
    IconOkDisabled = 212,
    IconUp = 213,
    IconUpPressed = 214,
    IconUpDisabled = 215,
    IconDown = 216,
    IconDownPressed = 217,
    IconDownDisabled = 218,
    IconAllDown = 219,
    IconAllDownPressed = 220,
    IconAllDownDisabled = 221,
    IconAllUp = 222,
    IconAllUpPressed = 223,
    IconAllUpDisabled = 225,
    IconPrintPressed = 226,
    IconPrintDisabled = 227,
    IconPrint = 228,
};

// The natural size of a button picture, in logical pixels.
constexpr QSize kIconSize(42, 42);

// The resource path of a picture id (":/icons/<id>.svg"); empty for an unknown id.
QString IconPath(int id);

// Draws the picture into rect, crisp at the painter's device pixel ratio.
// Returns false (drawing nothing) for an unknown id.
bool DrawIcon(QPainter& painter, int id, const QRect& rect);

// The picture as a pixmap of the given logical size and pixel ratio; null for an unknown id.
QPixmap IconPixmap(int id, QSize size = kIconSize, qreal devicePixelRatio = 1.0);
