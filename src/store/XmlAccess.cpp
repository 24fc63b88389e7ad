#include "store/XmlAccess.h"

#include "platform/CodePage.h"
#include "platform/Numbers.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace {

QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// Child element names are compared as UTF-8 bytes, which is what the parser holds.
pugi::xml_node FirstChildNamed(pugi::xml_node node, const QByteArray& name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name())
            return c;
    }
    return {};
}

// The tag names the loaders ask for are plain ASCII: compared in place,
// without converting the name for every one of thousands of lookups.
bool SameAsciiName(const QString& name, const char* tag) {
    qsizetype k = 0;
    for (; k < name.size(); ++k) {
        if (tag[k] == 0 || name[k].unicode() != static_cast<unsigned char>(tag[k]))
            return false;
    }
    return tag[k] == 0;
}

pugi::xml_node FirstChildNamed(pugi::xml_node node, const QString& name) {
    for (const QChar ch : name) {
        if (ch.unicode() >= 0x80)
            return FirstChildNamed(node, name.toUtf8());
    }
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && SameAsciiName(name, c.name()))
            return c;
    }
    return {};
}

}  // namespace

XmlNode::XmlNode(std::shared_ptr<const pugi::xml_document> doc, pugi::xml_node node)
    : m_doc(std::move(doc)), m_node(node) {
    if (!m_node)
        m_doc.reset();
}

QString XmlNode::Name() const {
    if (m_node.type() != pugi::node_element)
        return {};
    return FromUtf8(m_node.name());
}

QString XmlNode::Text() const {
    if (!m_node)
        return {};
    if (m_node.type() == pugi::node_pcdata || m_node.type() == pugi::node_cdata)
        return FromUtf8(m_node.value());
    // The common case, an element holding one text, needs no walk.
    const pugi::xml_node first = m_node.first_child();
    if (!first)
        return {};
    if (!first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return FromUtf8(first.value());
    // Otherwise every text below the node in document order, walked without
    // recursion so that deep nesting cannot exhaust the stack.
    QByteArray text;
    pugi::xml_node cur = first;
    while (cur && cur != m_node) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata)
            text.append(cur.value());
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != m_node && !cur.next_sibling()) cur = cur.parent();
        if (cur && cur != m_node)
            cur = cur.next_sibling();
    }
    return QString::fromUtf8(text);
}

namespace {

// Eight bytes at a time: a catalog of a large laundry is megabytes.
bool IsAscii(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype k = 0;
    for (; k + 8 <= size; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + k, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; k < size; ++k) {
        if (static_cast<unsigned char>(p[k]) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

XmlNode ParseXml(const QString& text) {
    return ParseXmlUtf8(text.toUtf8());
}

XmlNode ParseXmlUtf8(QByteArray utf8) {
    const size_t size = static_cast<size_t>(utf8.size());
    if (size == 0)
        return {};
    // The parser works on a buffer of its own: handing it one it owns lets
    // the bytes go before the tree is built.
    void* buffer = pugi::get_memory_allocation_function()(size);
    if (!buffer)
        return {};
    std::memcpy(buffer, utf8.constData(), size);
    utf8 = QByteArray();
    auto doc = std::make_shared<pugi::xml_document>();
    // The document frees the buffer, also when the text does not parse.
    const pugi::xml_parse_result result =
        doc->load_buffer_inplace_own(buffer, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        return {};
    const pugi::xml_node root = doc->document_element();
    if (!root)
        return {};
    return XmlNode(std::move(doc), root);
}

XmlNode ParseDeviceXml(const QByteArray& bytes) {
    // The device code page maps each byte to the code point of the same value.
    // Plain ASCII, the usual content, is UTF-8 as it stands.
    if (!IsAscii(bytes))
        return ParseXmlUtf8(QString::fromLatin1(bytes).toUtf8());
    return ParseXmlUtf8(bytes);
}

XmlNode Child(const XmlNode& node, const QString& name) {
    if (node.IsEmpty())
        return {};
    return XmlNode(node.Document(), FirstChildNamed(node.Raw(), name));
}

XmlNodeList Children(const XmlNode& node) {
    return XmlNodeList(node);
}

QString ChildText(const XmlNode& node, const QString& name) {
    return Child(node, name).Text();
}

double ChildNumber(const XmlNode& node, const QString& name) {
    const XmlNode child = Child(node, name);
    if (child.IsEmpty())
        return 0.0;
    return ParseCDouble(ToDeviceBytes(child.Text().left(31)));
}

int ChildInt(const XmlNode& node, const QString& name) {
    const XmlNode child = Child(node, name);
    if (child.IsEmpty())
        return 0;
    // A character beyond 8 bits is no digit; stop the number there rather
    // than read its low byte.
    QString text = child.Text();
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].unicode() > 0xFF) {
            text.truncate(k);
            break;
        }
    }
    return ParseCInt(ToDeviceBytes(text));
}

QString NormaliseText(const QString& text) {
    // A character outside the code page came from a reference and is written
    // back as one: it is kept, not cut to its low byte.
    return text.left(255);
}
