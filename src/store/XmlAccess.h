#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

// The thin reading layer over the XML parser. A node keeps its parsed
// document alive, and every read on an empty node yields the empty result
// of its kind, so chains of lookups never fail.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(std::shared_ptr<const pugi::xml_document> doc, pugi::xml_node node);

    bool IsEmpty() const { return !m_node; }
    explicit operator bool() const { return !IsEmpty(); }

    // Tag name of an element; empty for text nodes and empty references.
    QString Name() const;
    // Text content: all text below the node, in document order.
    QString Text() const;

    pugi::xml_node Raw() const { return m_node; }
    const std::shared_ptr<const pugi::xml_document>& Document() const { return m_doc; }

private:
    std::shared_ptr<const pugi::xml_document> m_doc;
    pugi::xml_node m_node;
};

// The child nodes of a node in document order (elements and text; whitespace
// between elements is not a node). Usable with range-for, or walked with
// begin(), end() and ++.
class XmlNodeList {
public:
    class iterator {
    public:
        iterator() = default;
        iterator(std::shared_ptr<const pugi::xml_document> doc, pugi::xml_node at)
            : m_doc(std::move(doc)), m_at(at) {}
        XmlNode operator*() const { return XmlNode(m_doc, m_at); }
        iterator& operator++() {
            m_at = m_at.next_sibling();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        std::shared_ptr<const pugi::xml_document> m_doc;
        pugi::xml_node m_at;
    };

    XmlNodeList() = default;
    explicit XmlNodeList(const XmlNode& parent) : m_parent(parent) {}

    iterator begin() const { return iterator(m_parent.Document(), m_parent.Raw().first_child()); }
    iterator end() const { return iterator(nullptr, pugi::xml_node()); }
    bool IsEmpty() const { return !m_parent.Raw().first_child(); }

private:
    XmlNode m_parent;
};

// Parses the text and answers its document element; an empty node when the
// text is not well-formed XML (truncated, empty, no root element).
XmlNode ParseXml(const QString& text);
// The same for text already in UTF-8; the bytes are let go before the tree is
// built, so a large text is not held twice while it is parsed.
XmlNode ParseXmlUtf8(QByteArray utf8);

// The same for a device file's bytes as read: one byte per character, so the
// parser decodes them itself instead of going through a QString and UTF-8.
XmlNode ParseDeviceXml(const QByteArray& bytes);

// First child element whose tag equals name exactly; empty when there is none.
XmlNode Child(const XmlNode& node, const QString& name);
// All child nodes of node; empty for an empty node.
XmlNodeList Children(const XmlNode& node);
// Text content of the first child named name; empty when there is none.
QString ChildText(const XmlNode& node, const QString& name);
// Leading decimal number of the child's text (at most its first 31
// characters, each taken as its low byte); 0.0 when missing or not a number.
double ChildNumber(const XmlNode& node, const QString& name);
// Leading decimal integer of the child's text, clamped to the int range; 0 when missing.
int ChildInt(const XmlNode& node, const QString& name);
// The text as the data files store it: cut to 255 characters, each reduced to its low byte.
QString NormaliseText(const QString& text);
