/*
 * These tests check the XML reading helpers, which parse text or raw device bytes into XmlNode
 * trees and read children by name as text, number or integer. Wrap places a fragment inside an <r>
 * root, so each case looks up a child named v of that root. Broken input gives an empty node, and
 * every lookup on it returns an empty value. The tests also cover node lifetime, entity handling,
 * very deep nesting, and the text escaping and normalising used when writing.
 */
#include "store/TextUtil.h"
#include "store/XmlAccess.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes the fragment's elements direct children of the root, where Child and ChildText look.
XmlNode Wrap(const QString& inner) {
    return ParseXml(u"<r>"_s + inner + u"</r>"_s);
}

}  // namespace

TEST(XmlAccess, ChildNumberReadsTheLeadingNumber) {
    const QString forty = u"1234567890123456789012345678901234567890"_s;
    // Only a leading decimal number counts and trailing text is ignored: ".5e1x" reads as .5e1 =
    // 5, and "7e" reads as 7 because an exponent with no digits is dropped. "-0" passes because
    // -0.0 compares equal to 0.0.
    struct Case {
        QString xml;
        double expected;
    } cases[] = {
        {u"<v>12.7</v>"_s, 12.7},
        {u"<v> 5</v>"_s, 5.0},
        {u"<v>abc</v>"_s, 0.0},
        {u"<w>3</w>"_s, 0.0},  // missing child
        {u"<v>-0</v>"_s, 0.0},
        {u"<v>42abc</v>"_s, 42.0},
        {u"<v>"_s + forty + u"</v>"_s, 1234567890123456789012345678901.0},  // first 31 digits
        // Decimal text only: no words, no hexadecimal.
        {u"<v>nan</v>"_s, 0.0},
        {u"<v>-inf</v>"_s, 0.0},
        {u"<v>0x1A</v>"_s, 0.0},
        {u"<v>.5e1x</v>"_s, 5.0},
        {u"<v>7e</v>"_s, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildNumber(Wrap(c.xml), u"v"_s), c.expected) << c.xml.toStdString();
    // A value beyond the double range reads as infinity, not 0.
    EXPECT_TRUE(std::isinf(ChildNumber(Wrap(u"<v>1e400</v>"_s), u"v"_s)));
}

TEST(XmlAccess, ChildIntReadsTheLeadingInteger) {
    // A leading integer is read and the rest ignored; a value too large for int is clamped to
    // 2147483647.
    struct Case {
        const char16_t* xml;
        int expected;
    } cases[] = {
        {u"<v>3x</v>", 3},
        {u"<v>-12</v>", -12},
        {u"<v>x3</v>", 0},
        {u"<w>3</w>", 0},
        {u"<v>99999999999999999999</v>", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildInt(Wrap(QString::fromUtf16(c.xml)), u"v"_s), c.expected);
}

// The expected text comes from decoding the bytes as Latin-1 and taking the part between the
// second '>' and the next '<'. For "<r><n>\xe9</n></r>" that is the single character é.
TEST(XmlAccess, DeviceBytesReadAsTheirCodePoints) {
    // A byte of 0x80 or above anywhere, also across the eight-byte steps of the
    // plain-ASCII check, is the character of the same value.
    for (const QByteArray& bytes :
         {QByteArray("<r><n>plain</n></r>"), QByteArray("<r><n>\xe9</n></r>"),
          QByteArray("<r><n>abc\xfc</n></r>"), QByteArray("<r><n>abcdefgh</n>\xa0</r>"),
          QByteArray("<r><n>M\xfcller \xa9</n></r>")}) {
        const XmlNode root = ParseDeviceXml(bytes);
        ASSERT_FALSE(root.IsEmpty()) << bytes.toStdString();
        EXPECT_EQ(ChildText(root, u"n"_s),
                  QString::fromLatin1(bytes).section(u'>', 2, 2).section(u'<', 0, 0));
    }
    // A mismatched closing tag still gives an empty document, even when high bytes are present.
    EXPECT_TRUE(ParseDeviceXml(QByteArray("<r><n>\xe9</r>")).IsEmpty());
}

TEST(XmlAccess, BrokenTextReadsAsAnEmptyDocument) {
    for (const QString& text :
         {u""_s, u"<a><b>1</b>"_s, u"<a><b>1</a></b>"_s, u"plain text"_s, u"<a x='1>"_s}) {
        const XmlNode root = ParseXml(text);
        EXPECT_TRUE(root.IsEmpty()) << text.toStdString();
        // Every read on it yields the empty result.
        EXPECT_EQ(ChildText(Child(root, u"b"_s), u"c"_s), QString());
        EXPECT_EQ(ChildNumber(root, u"b"_s), 0.0);
        EXPECT_EQ(ChildInt(root, u"b"_s), 0);
        EXPECT_TRUE(Children(root).IsEmpty());
    }
}

// The entity is declared SYSTEM with an outside path; its reference stays as the literal text
// "&e;".
TEST(XmlAccess, EntitiesAreNeverFetched) {
    const XmlNode root =
        ParseXml(u"<!DOCTYPE r [<!ENTITY e SYSTEM \"/etc/passwd\">]><r><t>&e;</t></r>"_s);
    EXPECT_EQ(ChildText(root, u"t"_s), u"&e;"_s);
}

TEST(XmlAccess, DeepNestingNeitherCrashesNorLosesText) {
    // 200000 levels; a closed document still yields the innermost text, and the same nesting left
    // unclosed is empty.
    const int depth = 200000;
    const QString open = u"<a>"_s.repeated(depth), close = u"</a>"_s.repeated(depth);
    EXPECT_EQ(ParseXml(open + u"x"_s + close).Text(), u"x"_s);
    EXPECT_TRUE(ParseXml(open + u"x"_s).IsEmpty());
}

TEST(XmlAccess, ChildrenSkipWhitespaceAndKeepDocumentOrder) {
    // Whitespace-only text between elements is not returned as a child, and repeated names stay in
    // document order.
    const XmlNode root = ParseXml(u"<r>\r\n\t<a>1</a>\r\n\t<b>2</b>\n  <a>3</a>\r\n</r>"_s);
    QStringList seen;
    for (const XmlNode n : Children(root)) seen << n.Name() + u'=' + n.Text();
    EXPECT_EQ(seen, (QStringList{u"a=1"_s, u"b=2"_s, u"a=3"_s}));
    // The first child of a name wins, names compare case-sensitively.
    EXPECT_EQ(ChildText(root, u"a"_s), u"1"_s);
    EXPECT_EQ(ChildText(root, u"A"_s), QString());
}

TEST(XmlAccess, NodesKeepTheirDocumentAlive) {
    // Declared outside the block, so it outlives root; its text is still readable afterwards, with
    // "&amp;" decoded.
    XmlNode child;
    {
        const XmlNode root = ParseXml(u"<r><n><m>deep &amp; text</m></n></r>"_s);
        child = Child(root, u"n"_s);
    }
    EXPECT_EQ(child.Text(), u"deep & text"_s);
    EXPECT_EQ(ChildText(child, u"m"_s), u"deep & text"_s);
}

// A 300-character text comes back as 255 characters.
TEST(XmlAccess, NormaliseTextCutsTo255AndKeepsEveryCharacter) {
    const QString longText(300, u'x');
    EXPECT_EQ(NormaliseText(longText).size(), 255);
    // U+0141 came from a reference and is written back as one.
    EXPECT_EQ(NormaliseText(u"\u00e9t\u0141"_s), u"\u00e9t\u0141"_s);
}

TEST(XmlAccess, EscapedTextsRoundTrip) {
    // Each text comes back unchanged after EscapeXml and parsing, including text that already
    // looks like an entity.
    for (const QString& text : {u"A&B <x>"_s, u"&amp;"_s, u"a>b\"c'd"_s, u"<<&&>>"_s}) {
        const XmlNode root = ParseXml(u"<r><t>"_s + EscapeXml(text) + u"</t></r>"_s);
        EXPECT_EQ(ChildText(root, u"t"_s), text);
    }
    // Text that already looks like an entity is escaped again, not passed through.
    EXPECT_EQ(EscapeXml(u"&amp;"_s), u"&amp;amp;"_s);
    EXPECT_EQ(EscapeXml(u"A&B <x>"_s), u"A&amp;B &lt;x&gt;"_s);
}
