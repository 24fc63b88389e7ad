#pragma once

#include <QFont>
#include <QString>

class QFontMetrics;

// Fitting texts into the handheld's narrow places; every screen and the
// message boxes use these, so a translation that words a text longer
// shrinks or is shortened the same way everywhere.
namespace TextFit {

// The pixel size, from pixels down to minPixels, at which text (plus extra
// pixels for an indicator or a margin) is no wider than width; minPixels
// when even that is too wide.
int PixelSizeFor(QFont font, const QString& text, int width, int pixels, int minPixels,
                 int extra = 0);

// The widget's font shrunk by PixelSizeFor to fit its own width (9 pixels
// at least).
void ShrinkFontToWidth(QWidget* widget, const QString& text, int extra);

// Every word of the text wider than width shortened in the middle
// ("\Linen_XML\Bac…_40.xml"), so that word wrap can keep it inside width;
// the start and the end of a path are what tell it apart.
QString ElideLongWords(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace TextFit
