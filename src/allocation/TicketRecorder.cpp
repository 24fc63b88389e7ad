/*
 * Records ticket drawing calls as items on pages, each carrying the justify, size and font in
 * force at the time. Open starts one empty page, and EndDoc only marks the ticket ended.
 */
#include "allocation/TicketRecorder.h"

CTicketRecorder::CTicketRecorder(double pageHeight) : m_pageHeight(pageHeight) {}

bool CTicketRecorder::Open(QString*) {
    m_pages = {TicketPage()};
    m_ended = false;
    return true;
}

void CTicketRecorder::DrawText(const QString& text, double x, double y) {
    // Drawing before Open still works, because a first page is made on demand.
    if (m_pages.isEmpty())
        m_pages.append(TicketPage());
    m_pages.last().append({TicketItem::Text, text, x, y, m_justify, m_size, m_font});
}

void CTicketRecorder::NewPage() {
    m_pages.append(TicketPage());
}

void CTicketRecorder::DrawBarcode(const QString& code, double x, double y) {
    if (m_pages.isEmpty())
        m_pages.append(TicketPage());
    m_pages.last().append({TicketItem::Barcode, code, x, y, m_justify, 0, QString()});
}

bool CTicketRecorder::EndDoc(QString*) {
    m_ended = true;
    return true;
}
