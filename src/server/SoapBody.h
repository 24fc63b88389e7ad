#pragma once

#include "store/XmlAccess.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The body of a SOAP answer with its element children indexed once, so that
// a reference resolves in constant time (a large laundry's answer has
// hundreds of thousands of body elements). Built on the text of a whole
// envelope: no tree of the whole body is ever built, only the position of
// each child is kept and a child is parsed when it is asked for, so a
// download's memory stays near the size of its text.
class CSoapBody {
public:
    // The body of the envelope in utf8 (the first env:Body child of the root
    // element); nothing when the tags are not properly nested or a body
    // element does not parse. Each element is parsed again, on its own, when
    // it is asked for.
    static std::optional<CSoapBody> FromText(QByteArray utf8);

    int Count() const;
    // The body's element child at position n (from 0); empty when out of range.
    XmlNode At(int n) const;
    // The body's first element child with that tag; empty when there is none.
    XmlNode FirstNamed(const QString& name) const;

    // Where a child's text lies in the envelope's text.
    struct Span {
        qsizetype start = 0;
        qsizetype size = 0;
        qsizetype nameSize = 0;  // the tag name follows the "<" at start
    };

private:
    CSoapBody() = default;

    std::shared_ptr<const QByteArray> m_text;
    std::vector<Span> m_spans;
};

// The attribute's text; empty when the element or the attribute is missing.
QString GetAttribute(const XmlNode& element, const QString& name);
// The body's child at position n (from 0); empty when out of range.
XmlNode GetBodyChild(const CSoapBody& body, int n);
// n of a reference element's href "#ID<n>"; -1 when it has none or another form.
int ReferenceNumber(const XmlNode& reference);
