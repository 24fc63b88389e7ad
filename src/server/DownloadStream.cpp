#include "server/DownloadStream.h"

#include <QIODevice>
#include <QtEndian>

#include <array>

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

QString RemoveTypeAttributes(const QString& text) {
    qsizetype at = text.indexOf(kTypeName);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        const qsizetype valueAt = at + kTypeName.size();
        qsizetype removeEnd = -1;
        for (const QString& v : TypeValues()) {
            if (QStringView(text).sliced(valueAt).startsWith(v) &&
                valueAt + v.size() < text.size() && text[valueAt + v.size()] == u'"') {
                removeEnd = valueAt + v.size() + 1;
                break;
            }
        }
        if (removeEnd < 0) {
            at = text.indexOf(kTypeName, at + 1);
            continue;
        }
        out += QStringView(text).sliced(from, at - from);
        from = removeEnd;
        at = text.indexOf(kTypeName, removeEnd);
    }
    out += QStringView(text).sliced(from);
    return out;
}

CAnswerDecoder::CAnswerDecoder(bool removeTypes)
    // Stateful: a sequence split between two blocks is completed by the next one.
    : m_utf8(QStringConverter::Utf8), m_removeTypes(removeTypes) {}

QString CAnswerDecoder::Feed(const char* data, qsizetype size) {
    QString text = m_utf8.decode(QByteArrayView(data, size));
    if (!m_removeTypes)
        return text;
    m_held += text;
    m_held = RemoveTypeAttributes(m_held);
    // A tail shorter than the longest attribute may be the start of one
    // that the next block completes: keep it back.
    qsizetype cut = m_held.size() - std::min(m_held.size(), LongestTypeAttribute() - 1);
    // A letter beyond 16 bits stays whole: its two halves go out together.
    if (cut > 0 && m_held[cut - 1].isHighSurrogate())
        --cut;
    QString done = m_held.first(cut);
    m_held.remove(0, cut);
    return done;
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

bool CDownloadStream::Take(const QString& text) {
    if (text.isEmpty())
        return true;
    if (m_markerSeen)
        return Write(text);
    static const QByteArray marker = ProductStartMarker().toUtf8();
    // Only the new text, and the marker's length before it, can hold a new match.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - marker.size() + 1);
    m_head += text.toUtf8();
    const qsizetype at = m_head.indexOf(marker, searchFrom);
    if (at < 0)
        return true;
    m_markerSeen = true;
    const bool written = Write(QString::fromUtf8(QByteArrayView(m_head).sliced(at)));
    m_head.truncate(at);
    const qsizetype decl = m_head.indexOf("?>");
    if (decl > 0)
        m_head.remove(0, decl + 2);
    m_head += "</env:Body></env:Envelope>";
    m_head.squeeze();
    return written;
}

bool CDownloadStream::Write(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    if (m_file->write(bytes) != bytes.size())
        return false;
    m_written += bytes.size();
    return true;
}
