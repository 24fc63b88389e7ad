#pragma once

#include "allocation/EscPos.h"
#include "allocation/TicketRecorder.h"

class QPainter;

// Draws recorded ticket pages: texts in their font and size, the barcode
// as vector bars.
namespace TicketRenderer {

// Width of the paper roll the layout is made for, in inches.
constexpr double kRollWidth = 3.0;
// Width a thermal head of a 3-inch (80 mm) printer prints, in inches.
constexpr double kThermalWidth = 2.84;

// Lowest point of the page's content, in inches from the top.
double ContentBottom(const TicketPage& page);

// Paints the page with the painter's origin at the layout's (0, 0) and
// dotsPerInch device units per inch. With snapToDots the barcode's bars
// are whole dots wide (for thermal heads).
void Paint(QPainter& painter, const TicketPage& page, double dotsPerInch, bool snapToDots);

// The page as a thermal printer's 1-bit picture: widthDots wide, as long as
// its content.
MonoBitmap RenderMono(const TicketPage& page, int dotsPerInch, int widthDots);

}  // namespace TicketRenderer
