/*
 * Tests that CDownloadStream, fed a server answer in pieces of any size, keeps the text before the
 * first "<ns0:Prd" as a decoded head string and writes everything from that marker on into the
 * given device as UTF-8. It also checks that both parts lose the listed xsi:type attributes. Each
 * case runs through Stream, which feeds the pieces and then calls Finish, and compares head and
 * file bytes with kHead and kProducts. The last two tests check RemoveTypeAttributes and
 * CAnswerDecoder on their own.
 */
#include "server/DownloadStream.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An answer with everything a block boundary can cut: multi-byte letters
// (2, 3 and 4 bytes), type attributes before and after the products, an
// attribute the device keeps, and the product start marker.
const QByteArray kAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<env:Envelope><env:Body>"
    "<ns0:Cust id=\"ID3\" xsi:type=\"ns0:Cust\"><custName xsi:type=\"xsd:string\">Caf\xc3\xa9 "
    "\xe2\x82\xac \xf0\x9f\x98\x80</custName><x xsi:type=\"xsd:other\">1</x>"
    "<days href=\"#ID4\"/></ns0:Cust><enc:Array id=\"ID4\" xsi:type=\"enc:Array\"/>"
    "<ns0:Prd id=\"ID5\" xsi:type=\"ns0:Prd\"><i xsi:type=\"xsd:long\">7</i>"
    "<d xsi:type=\"xsd:string\">S\xc3\xb8n</d><n xsi:type=\"xsd:double\">3</n>"
    "<s xsi:type=\"xsd:short\">L</s></ns0:Prd></env:Body></env:Envelope>";

// Expected head: the XML declaration is gone but its newline stays, and xsd:other survives. Each
// removed attribute leaves its leading space, as in "id=\"ID3\" >". The closing Body and Envelope
// tags follow the last element before the marker.
const QString kHead = QString::fromUtf8(
    "\n<env:Envelope><env:Body><ns0:Cust id=\"ID3\" ><custName >Caf\xc3\xa9 \xe2\x82\xac "
    "\xf0\x9f\x98\x80</custName><x xsi:type=\"xsd:other\">1</x><days href=\"#ID4\"/></ns0:Cust>"
    "<enc:Array id=\"ID4\" /></env:Body></env:Envelope>");

// Expected file content: the answer from "<ns0:Prd" to its end, with the same attribute removal,
// so the closing tags appear here too.
const QString kProducts = QString::fromUtf8(
    "<ns0:Prd id=\"ID5\" ><i >7</i><d >S\xc3\xb8n</d><n >3</n><s >L</s></ns0:Prd>"
    "</env:Body></env:Envelope>");

// The download file holds the products as UTF-8.
QByteArray FileBytes(const QString& text) {
    return text.toUtf8();
}

// What one run produced: the decoded head and the raw bytes written to the buffer.
struct Outcome {
    QString head;
    QByteArray file;
};

// Cuts must be ascending offsets inside the answer; for example {5} feeds bytes 0..4, then 5 to
// the end, then calls Finish. Every call must report success.
Outcome Stream(const QByteArray& answer, const std::vector<qsizetype>& cuts) {
    // The products go to this in-memory buffer, and file.data() returns them afterwards.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    CDownloadStream stream(&file);
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        EXPECT_TRUE(stream.Feed(answer.constData() + from, cut - from));
        from = cut;
    }
    EXPECT_TRUE(stream.Feed(answer.constData() + from, answer.size() - from));
    EXPECT_TRUE(stream.Finish());
    return {stream.Head(), file.data()};
}

}  // namespace

TEST(DownloadStream, OnePieceKeepsTheHeadAndWritesTheProductsAsUtf8) {
    const Outcome whole = Stream(kAnswer, {});
    EXPECT_EQ(whole.head, kHead);
    EXPECT_EQ(whole.file, FileBytes(kProducts));
}

TEST(DownloadStream, EverySplitIntoTwoOrThreeReadsGivesTheSameResult) {
    // Two reads cut at every byte, and three reads around the marker, the
    // 4-byte letter and a type attribute at once.
    for (qsizetype cut = 1; cut < kAnswer.size(); ++cut) {
        const Outcome split = Stream(kAnswer, {cut});
        ASSERT_EQ(split.head, kHead) << "cut at " << cut;
        ASSERT_EQ(split.file, FileBytes(kProducts)) << "cut at " << cut;
    }
    // The three-read cuts stay ascending: emoji lies in custName, before the marker, and type + 5
    // falls inside the "xsi:type" of <i>, after marker + 12.
    const qsizetype marker = kAnswer.indexOf("<ns0:Prd");
    const qsizetype emoji = kAnswer.indexOf("\xf0\x9f");
    const qsizetype type = kAnswer.indexOf("xsi:type=\"xsd:long\"");
    for (qsizetype a = emoji; a < emoji + 4; ++a) {
        for (qsizetype b = marker + 1; b < marker + 13; ++b) {
            const Outcome split = Stream(kAnswer, {a, b, type + 5});
            ASSERT_EQ(split.head, kHead) << a << " " << b;
            ASSERT_EQ(split.file, FileBytes(kProducts)) << a << " " << b;
        }
    }
}

TEST(DownloadStream, AnswerWithoutProductsStaysWholeAndTheFileEmpty) {
    const QByteArray answer =
        "<?xml version=\"1.0\"?><env:Envelope><env:Body><a xsi:type=\"xsd:int\">1</a>"
        "</env:Body></env:Envelope>";
    // The cut at 20 falls inside the declaration. With no marker, the whole answer becomes the
    // head, this declaration is kept, and nothing is written.
    const Outcome whole = Stream(answer, {20});
    EXPECT_EQ(whole.head, QStringLiteral("<?xml version=\"1.0\"?><env:Envelope><env:Body><a >1</a>"
                                         "</env:Body></env:Envelope>"));
    EXPECT_TRUE(whole.file.isEmpty());
}

// Twelve tags are given and eleven lose their attribute. xsd:date stays, and removing an attribute
// before another one leaves two spaces.
TEST(DownloadStream, RemovesOnlyTheElevenTypeAttributes) {
    const QString in = QStringLiteral(
        "<a xsi:type=\"xsd:string\"/><a xsi:type=\"xsd:int\"/><a xsi:type=\"xsd:long\"/>"
        "<a xsi:type=\"enc:Array\"/><a xsi:type=\"ns0:DayW\"/><a xsi:type=\"ns0:Cust\"/>"
        "<a xsi:type=\"ns0:RouteW\"/><a xsi:type=\"ns0:Dept\"/><a xsi:type=\"xsd:double\"/>"
        "<a xsi:type=\"ns0:Prd\"/><a xsi:type=\"xsd:short\"/><a xsi:type=\"xsd:date\"/>"
        "<a xsi:type=\"xsd:int\" x=\"1\"/>");
    EXPECT_EQ(RemoveTypeAttributes(in),
              QStringLiteral("<a /><a /><a /><a /><a /><a /><a /><a /><a /><a /><a />"
                             "<a xsi:type=\"xsd:date\"/><a  x=\"1\"/>"));
}

// Pieces of 2, 3 and 2 bytes cut the 3-byte euro sign after its second byte and the 4-byte letter
// after its first. The decoder must hold the incomplete bytes until the next Feed.
TEST(DownloadStream, PlainDecoderJoinsSplitLetters) {
    CAnswerDecoder decoder(false);
    const QByteArray text = "\xe2\x82\xac\xf0\x9f\x98\x80";
    QString out = decoder.Feed(text.constData(), 2);
    out += decoder.Feed(text.constData() + 2, 3);
    out += decoder.Feed(text.constData() + 5, 2);
    out += decoder.Finish();
    EXPECT_EQ(out, QString::fromUtf8(text));
}
