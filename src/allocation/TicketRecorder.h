#pragma once

#include "allocation/CTicketPrinter.h"

#include <QList>
#include <QString>

// One output of a ticket page, in the layout's unit (inches).
struct TicketItem {
    enum Kind { Text, Barcode };
    Kind kind = Text;
    QString text;  // the text, or the barcode's code
    double x = 0;
    double y = 0;
    int justify = CTicketPrinter::JustifyLeft;
    double size = 0;  // font size in points (texts)
    QString font;
};

using TicketPage = QList<TicketItem>;

// A ticket printer that keeps what is drawn, page by page. Tests read the
// pages; the PDF, system-printer and ESC/POS backends render them when the
// ticket ends.
class CTicketRecorder : public CTicketPrinter {
public:
    explicit CTicketRecorder(double pageHeight = 11.0);

    bool Open(QString* error) override;
    void SetScaleMode(int mode) override { m_scaleMode = mode; }
    double PageHeight() const override { return m_pageHeight; }
    void SetFontName(const QString& face) override { m_font = face; }
    void SetJustify(int justify) override { m_justify = justify; }
    void SetFontSize(double points) override { m_size = points; }
    void DrawText(const QString& text, double x, double y) override;
    void NewPage() override;
    void DrawBarcode(const QString& code, double x, double y) override;
    bool EndDoc(QString* error) override;

    int ScaleMode() const { return m_scaleMode; }
    const QList<TicketPage>& Pages() const { return m_pages; }
    bool Ended() const { return m_ended; }

protected:
    void SetPageHeight(double height) { m_pageHeight = height; }

private:
    double m_pageHeight;
    int m_scaleMode = 0;
    QString m_font;
    int m_justify = JustifyLeft;
    double m_size = 10;
    QList<TicketPage> m_pages;
    bool m_ended = false;
};
