#include "server/SoapBody.h"

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the tags of a whole document: every element must be closed by its
// own end tag, and there is one root element. Notes where each child of the
// root's first env:Body element lies. False when the walk fails or there is
// no such body.
bool IndexBodyChildren(const QByteArray& text, std::vector<CSoapBody::Span>* spans) {
    const char* p = text.constData();
    const qsizetype n = text.size();
    // Just past the first terminator at or after from; past the end when none.
    auto skipPast = [&](qsizetype from, QByteArrayView terminator) {
        const qsizetype at = text.indexOf(terminator, from);
        return at < 0 ? n + 1 : at + terminator.size();
    };
    std::vector<std::pair<qsizetype, qsizetype>> open;  // name start and size
    bool rootSeen = false;
    bool bodyOpen = false;
    bool bodyFound = false;
    CSoapBody::Span child;
    child.start = -1;
    constexpr QByteArrayView kBody("env:Body");
    qsizetype k = 0;
    for (;;) {
        const void* lt = k < n ? std::memchr(p + k, '<', static_cast<size_t>(n - k)) : nullptr;
        if (!lt)
            break;
        k = static_cast<const char*>(lt) - p;
        const QByteArrayView rest(p + k, n - k);
        if (rest.startsWith("<?") || rest.startsWith("<!")) {
            if (rest.startsWith("<!--")) {
                k = skipPast(k + 4, "-->");
            } else if (rest.startsWith("<![CDATA[")) {
                if (open.empty())
                    return false;
                k = skipPast(k + 9, "]]>");
            } else if (rest.startsWith("<?")) {
                k = skipPast(k + 2, "?>");
            } else {
                // A document type declaration before the root; nothing else is expected.
                if (rootSeen)
                    return false;
                k = skipPast(k + 2, ">");
            }
            if (k > n)
                return false;
            continue;
        }
        const bool endTag = rest.startsWith("</");
        const qsizetype nameStart = k + (endTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && !IsNameEnd(p[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart || nameEnd >= n)
            return false;
        const QByteArrayView name(p + nameStart, nameEnd - nameStart);
        if (endTag) {
            qsizetype gt = nameEnd;
            while (gt < n && IsBlank(p[gt])) ++gt;
            if (gt >= n || p[gt] != '>' || open.empty())
                return false;
            if (QByteArrayView(p + open.back().first, open.back().second) != name)
                return false;
            open.pop_back();
            if (bodyOpen && open.size() == 2 && child.start >= 0) {
                child.size = gt + 1 - child.start;
                spans->push_back(child);
                child.start = -1;
            } else if (bodyOpen && open.size() == 1) {
                bodyOpen = false;
            }
            k = gt + 1;
            continue;
        }
        // A start tag ends at the first ">" outside a quoted attribute value.
        qsizetype gt = nameEnd;
        char quote = 0;
        for (; gt < n; ++gt) {
            const char c = p[gt];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (gt >= n || (open.empty() && rootSeen))
            return false;
        const bool empty = p[gt - 1] == '/';
        const size_t depth = open.size();
        rootSeen = true;
        if (bodyOpen && depth == 2) {
            child.start = k;
            child.nameSize = nameEnd - nameStart;
            if (empty) {
                child.size = gt + 1 - k;
                spans->push_back(child);
                child.start = -1;
            }
        }
        const bool isBody = depth == 1 && !bodyFound && name == kBody;
        if (isBody)
            bodyFound = true;
        if (!empty) {
            open.emplace_back(nameStart, nameEnd - nameStart);
            if (isBody)
                bodyOpen = true;
        }
        k = gt + 1;
    }
    return rootSeen && open.empty() && bodyFound;
}

}  // namespace

std::optional<CSoapBody> CSoapBody::FromText(QByteArray utf8) {
    CSoapBody body;
    if (!IndexBodyChildren(utf8, &body.m_spans))
        return std::nullopt;
    // Every element must parse, as the whole text had to: a broken element
    // that nothing refers to still makes the answer a broken one. One
    // document is reused, so only one element's tree exists at a time.
    pugi::xml_document check;
    for (const Span& span : body.m_spans) {
        if (!check.load_buffer(utf8.constData() + span.start, static_cast<size_t>(span.size),
                               pugi::parse_default, pugi::encoding_utf8))
            return std::nullopt;
    }
    body.m_text = std::make_shared<const QByteArray>(std::move(utf8));
    return body;
}

int CSoapBody::Count() const {
    return static_cast<int>(m_spans.size());
}

XmlNode CSoapBody::At(int n) const {
    if (n < 0 || n >= Count())
        return {};
    // Parsed on its own: the element's tree lives as long as the node handed out.
    const Span& span = m_spans[static_cast<size_t>(n)];
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_buffer(m_text->constData() + span.start, static_cast<size_t>(span.size),
                          pugi::parse_default, pugi::encoding_utf8))
        return {};
    const pugi::xml_node element = doc->document_element();
    return element ? XmlNode(std::move(doc), element) : XmlNode();
}

XmlNode CSoapBody::FirstNamed(const QString& name) const {
    const QByteArray wanted = name.toUtf8();
    for (size_t k = 0; k < m_spans.size(); ++k) {
        const Span& span = m_spans[k];
        if (QByteArrayView(m_text->constData() + span.start + 1, span.nameSize) == wanted)
            return At(static_cast<int>(k));
    }
    return {};
}

QString GetAttribute(const XmlNode& element, const QString& name) {
    if (element.IsEmpty())
        return {};
    const pugi::xml_attribute a = element.Raw().attribute(name.toUtf8().constData());
    return a ? QString::fromUtf8(a.value()) : QString();
}

XmlNode GetBodyChild(const CSoapBody& body, int n) {
    return body.At(n);
}

int ReferenceNumber(const XmlNode& reference) {
    const QString href = GetAttribute(reference, u"href"_s);
    if (!href.startsWith(u"#ID"_s) || href.size() == 3 || href.size() > 12)
        return -1;
    bool ok = false;
    const int n = QStringView(href).sliced(3).toInt(&ok);
    if (!ok || n < 0 || !href.at(3).isDigit())
        return -1;
    return n;
}
