/*
 * Converts between Qt strings and the device's one-byte code page, with one policy per kind of
 * file: replace, refer, refuse, or refer leniently. Each writer first tries the fast path,
 * AllPlain then Narrow, and falls back to WithReferences only when a character lies outside the
 * page.
 */
#include "platform/CodePage.h"

namespace {

// Whether every unit is a character of the code page other than NUL: the
// common case, written byte for byte.
bool AllPlain(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF || ch.unicode() == 0)
            return false;
    }
    return true;
}

QByteArray Narrow(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    const QChar* in = text.constData();
    char* to = out.data();  // one detach check, not one per character
    for (qsizetype i = 0; i < text.size(); ++i) to[i] = static_cast<char>(in[i].unicode());
    return out;
}

// Outside characters as references; refused (false) at a NUL or an
// unpaired surrogate unless replacement is given.
bool WithReferences(const QString& text, QByteArray* out, const char* replacement) {
    out->clear();
    out->reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Example: "Ł" (U+0141) becomes "&#321;", and a surrogate pair for U+1F600 becomes one
        // reference, "&#128512;".
        if (u != 0 && u <= 0xFF) {
            out->append(static_cast<char>(u));
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else if (u == 0 || QChar::isSurrogate(u)) {
            if (!replacement)
                return false;
            out->append(replacement);
            continue;
        }
        out->append("&#");
        out->append(QByteArray::number(static_cast<quint32>(code)));
        out->append(';');
    }
    return true;
}

}  // namespace

QByteArray ToDeviceBytes(const QString& text) {
    QByteArray out = Narrow(text);
    // Narrow kept only the low byte, so U+0141 first became 'A'; this loop puts '?' there instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0xFF)
            out[i] = '?';
    }
    return out;
}

std::optional<QByteArray> ToDeviceXml(const QString& text) {
    if (AllPlain(text))
        return Narrow(text);
    QByteArray out;
    if (!WithReferences(text, &out, nullptr))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> Utf8ToDeviceXml(QByteArrayView utf8) {
    for (const char c : utf8) {
        // Any byte from 0x80 up marks multi-byte UTF-8, and a NUL must be refused, so both take
        // the full decode; pure ASCII bytes are already the same in the code page.
        if (c == 0 || static_cast<unsigned char>(c) >= 0x80)
            return ToDeviceXml(QString::fromUtf8(utf8));
    }
    return utf8.toByteArray();
}

std::optional<QByteArray> ToDevicePlain(const QString& text) {
    if (!AllPlain(text))
        return std::nullopt;
    return Narrow(text);
}

QByteArray ToDeviceLogBytes(const QString& text) {
    if (AllPlain(text))
        return Narrow(text);
    QByteArray out;
    // The result is ignored: with a replacement given, WithReferences never refuses.
    WithReferences(text, &out, "?");
    return out;
}

QString FromDeviceBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}
