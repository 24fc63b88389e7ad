#pragma once

#include <QString>

// The printing layer the allocation ticket is written against: the few
// calls of a portable-printer text component (measuring unit, page height,
// font face, alignment, size, text at x/y, new page, end of ticket) and of
// its barcode companion. Backends (PDF file, system printer, ESC/POS port,
// recording) implement it; one object serves one print job.
class CTicketPrinter {
public:
    enum Justify { JustifyLeft = 0, JustifyRight = 1, JustifyCentre = 2 };
    // The measuring unit the ticket layout is given in.
    static constexpr int ScaleInches = 5;

    virtual ~CTicketPrinter() = default;

    // Opens the printer for a job; false (with the cause) when it cannot be
    // used, and then nothing may be printed.
    virtual bool Open(QString* error) = 0;
    virtual void SetScaleMode(int mode) = 0;
    // Height of a page in the current unit.
    virtual double PageHeight() const = 0;
    virtual void SetFontName(const QString& face) = 0;
    virtual void SetJustify(int justify) = 0;
    virtual void SetFontSize(double points) = 0;
    // One text whose top edge is at y; x is its left edge, right edge or
    // centre by the current alignment.
    virtual void DrawText(const QString& text, double x, double y) = 0;
    virtual void NewPage() = 0;
    // A Code 128 barcode of code, placed by the current alignment at x with
    // its top at y.
    virtual void DrawBarcode(const QString& code, double x, double y) = 0;
    // Ends the ticket and hands it to the printer; false (with the cause)
    // when the ticket did not reach it.
    virtual bool EndDoc(QString* error) = 0;
};
