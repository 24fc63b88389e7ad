#include "server/DownloadStream.h"

#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTypeName = u"xsi:type=\""_s;

// The values whose attribute the server adds to nearly every element; the
// device's files carry none of them.
const std::array<QString, 11>& TypeValues() {
    static const std::array<QString, 11> values = {u"xsd:string"_s, u"xsd:int"_s,  u"xsd:long"_s,
                                                   u"enc:Array"_s,  u"ns0:DayW"_s, u"ns0:Cust"_s,
                                                   u"ns0:RouteW"_s, u"ns0:Dept"_s, u"xsd:double"_s,
                                                   u"ns0:Prd"_s,    u"xsd:short"_s};
    return values;
}

// Length of the longest attribute text removed: what a block may hold back.
qsizetype LongestTypeAttribute() {
    qsizetype longest = 0;
    for (const QString& v : TypeValues())
        longest = std::max(longest, kTypeName.size() + v.size() + 1);
    return longest;
}

}  // namespace

QString ProductStartMarker() {
    return u"<ns0:Prd id=\""_s;
}

namespace {

// Where the next type attribute name starts in text from position from; -1 when none.
qsizetype FindTypeName(const QChar* text, qsizetype size, qsizetype from) {
    const qsizetype at = QStringView(text + from, size - from).indexOf(kTypeName);
    return at < 0 ? -1 : from + at;
}

// Removes the type attributes in place: one pass, each kept stretch moved
// down once, no second string.
void StripTypeAttributes(QString& text) {
    const qsizetype size = text.size();
    qsizetype at = text.indexOf(kTypeName);
    if (at < 0)
        return;
    QChar* d = text.data();
    qsizetype write = at;  // the kept text ends here
    qsizetype from = at;   // the text still to keep starts here
    while (at >= 0) {
        const qsizetype valueAt = at + kTypeName.size();
        const QStringView rest(d + valueAt, size - valueAt);
        qsizetype removeEnd = -1;
        for (const QString& v : TypeValues()) {
            // Compared in place: this runs for nearly every element of a download.
            const qsizetype n = v.size();
            if (n >= rest.size() || rest[n] != u'"')
                continue;
            qsizetype k = 0;
            while (k < n && rest[k] == v[k]) ++k;
            if (k == n) {
                removeEnd = valueAt + n + 1;
                break;
            }
        }
        if (removeEnd < 0) {
            at = FindTypeName(d, size, at + 1);
            continue;
        }
        std::memmove(d + write, d + from, size_t(at - from) * sizeof(QChar));
        write += at - from;
        from = removeEnd;
        at = FindTypeName(d, size, removeEnd);
    }
    std::memmove(d + write, d + from, size_t(size - from) * sizeof(QChar));
    write += size - from;
    text.truncate(write);
}

}  // namespace

QString RemoveTypeAttributes(const QString& text) {
    QString out = text;
    StripTypeAttributes(out);
    return out;
}

CAnswerDecoder::CAnswerDecoder(bool removeTypes)
    // Stateful: a sequence split between two blocks is completed by the next one.
    : m_utf8(QStringConverter::Utf8), m_removeTypes(removeTypes) {}

QString CAnswerDecoder::Feed(const char* data, qsizetype size) {
    QString text = m_utf8.decode(QByteArrayView(data, size));
    if (!m_removeTypes)
        return text;
    if (!m_held.isEmpty())
        text.prepend(m_held);
    StripTypeAttributes(text);
    // A tail shorter than the longest attribute may be the start of one
    // that the next block completes: keep it back.
    static const qsizetype longest = LongestTypeAttribute();
    qsizetype cut = text.size() - std::min(text.size(), longest - 1);
    // A letter beyond 16 bits stays whole: its two halves go out together.
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    m_held = text.sliced(cut);
    text.truncate(cut);
    return text;
}

QString CAnswerDecoder::Finish() {
    // An incomplete sequence at the very end decodes as a replacement character.
    QString rest = m_utf8.decode(QByteArrayView());
    if (m_utf8.hasError() && rest.isEmpty())
        rest = QString(QChar::ReplacementCharacter);
    m_held += rest;
    QString done = m_removeTypes ? RemoveTypeAttributes(m_held) : m_held;
    m_held.clear();
    return done;
}

CDownloadStream::CDownloadStream(QIODevice* file) : m_file(file) {}

bool CDownloadStream::Feed(const char* data, qsizetype size) {
    return Take(m_decoder.Feed(data, size));
}

bool CDownloadStream::Finish() {
    return Take(m_decoder.Finish());
}

void CDownloadStream::AppendToHead(QByteArrayView bytes) {
    // Grown through reserve, which resizes the buffer in place where it can;
    // an append that has to grow would copy the whole head into a new one,
    // holding it twice for a moment.
    if (m_head.capacity() - m_head.size() < bytes.size())
        m_head.reserve(std::max(m_head.size() + bytes.size(), 2 * m_head.capacity()));
    m_head.append(bytes);
}

bool CDownloadStream::Take(const QString& text) {
    if (text.isEmpty())
        return true;
    if (m_markerSeen)
        return Write(text);
    static const QByteArray marker = ProductStartMarker().toUtf8();
    // Only the new text, and the marker's length before it, can hold a new match.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - marker.size() + 1);
    AppendToHead(text.toUtf8());
    const qsizetype at = m_head.indexOf(marker, searchFrom);
    if (at < 0)
        return true;
    m_markerSeen = true;
    const bool written = Write(QString::fromUtf8(QByteArrayView(m_head).sliced(at)));
    m_head.truncate(at);
    const qsizetype decl = m_head.indexOf("?>");
    if (decl > 0)
        m_head.remove(0, decl + 2);
    // No squeeze: it would copy the whole head while the old buffer is still
    // there; the unused rest of the buffer was never touched, so it takes no
    // memory.
    AppendToHead("</env:Body></env:Envelope>");
    return written;
}

bool CDownloadStream::Write(const QString& text) {
    m_bytes = text.toUtf8();
    const qsizetype size = m_bytes.size();
    if (m_file->write(m_bytes.constData(), size) != size)
        return false;
    m_written += size;
    return true;
}
