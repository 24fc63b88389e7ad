/*
 * Tests how download answers are imported and how SOAP answers are read. Import mimics the device:
 * a DA::Build answer is fed in 8192-byte pieces through a CDownloadStream into the download file.
 * ImportDownloadAnswer then reads the stream's head, while a ProductCursor takes product elements
 * back from that file. The fixture can seed an old data set, so tests can check that failed,
 * refused or empty answers leave it alone and that a good one replaces it. Further tests cover
 * handshake and upload codes, ExtractProducts, href references and CSoapBody::FromText's body
 * index.
 */
#include "server/CSoapRequest.h"
#include "server/DownloadStream.h"
#include "server/SoapAnswer.h"

#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"
#include "support/DownloadAnswer.h"
#include "support/TestDevice.h"
#include "support/TestSoapServer.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
namespace DA = DownloadAnswer;

namespace {

// Device paths use backslashes; Backup_XML receives the imported set and Linen_XML holds the
// working copies.
const QString kBackup = u"\\Linen_XML\\Backup_XML\\"_s;
const QString kWorking = u"\\Linen_XML\\"_s;
const QString kResultPath = kBackup + u"Download.xml"_s;

// Builds a product as ProductText expects it back: the code is "C" plus the number, so i 501 gives
// c "C501", and n is always 10.
DA::Product Product(double i, const QString& d, double q) {
    DA::Product p;
    p.i = i;
    p.c = u"C"_s + QString::number(i);
    p.d = d;
    p.n = 10;
    p.q = q;
    return p;
}

// One customer, one day, two routes: R7 with departments 12 (CP 40 with two
// products, CP 41 with none) and 13 (CP 50 with one product), and R8 with
// one CP of one product.
DA::Answer SmallLaundry() {
    DA::Answer a;
    a.plantName = u"Orvik & Co"_s;
    DA::Customer c;
    c.custID = 2210;
    c.custNr = 1045;
    // The '<' and '>' here and the '&' in product 502 make the expected files check escaping, as
    // "&lt;East&gt;" and "Towel &amp; co".
    c.custName = u"St. Mary's <East>"_s;
    c.occ = u"Y"_s;
    DA::Day day;
    day.dayID = 77;
    day.dayNr = 3;
    day.dayDesc = u"Wednesday"_s;
    DA::Route r7;
    r7.routeID = 9001;
    r7.routeC = u"R7"_s;
    r7.routeD = u"North"_s;
    r7.replenishmentType = 2;
    DA::Dept d12;
    d12.deptID = 12;
    d12.deptNr = 1;
    d12.deptName = u"Ward A"_s;
    d12.occ = 85;
    DA::CP cp40;
    cp40.cpID = 40;
    cp40.cpNr = 1;
    cp40.cpName = u"Shelf"_s;
    cp40.products = {Product(501, u"Sheet"_s, 6), Product(502, u"Towel & co"_s, 2)};
    DA::CP cp41;
    cp41.cpID = 41;
    cp41.cpNr = 2;
    cp41.cpName = u"Empty"_s;
    d12.cps = {cp40, cp41};
    DA::Dept d13;
    d13.deptID = 13;
    d13.deptNr = 2;
    d13.deptName = u"Ward B"_s;
    DA::CP cp50;
    cp50.cpID = 50;
    cp50.cpNr = 1;
    cp50.cpName = u"Cart"_s;
    cp50.products = {Product(503, u"Gown"_s, 1)};
    d13.cps = {cp50};
    r7.depts = {d12, d13};
    // R8 sets no replenishmentType and department 13 sets no occ, hence ReplType 0 for R8 in the
    // catalog and Occ 0 for Ward B.
    DA::Route r8;
    r8.routeID = 9002;
    r8.routeC = u"R8"_s;
    r8.routeD = u"South"_s;
    DA::Dept d14;
    d14.deptID = 14;
    d14.deptNr = 3;
    d14.deptName = u"Ward C"_s;
    DA::CP cp60;
    cp60.cpID = 60;
    cp60.cpNr = 1;
    cp60.cpName = u"Rack"_s;
    cp60.products = {Product(504, u"Cap"_s, 0)};
    d14.cps = {cp60};
    r8.depts = {d14};
    day.routes = {r7, r8};
    c.days = {day};
    a.customers = {c};
    return a;
}

// The constructor makes the backup folder and the log folder that the left-out-route test reads.
class SoapAnswerTest : public DeviceTest {
protected:
    SoapAnswerTest() {
        device.makeDirs(kBackup);
        device.makeDirs(u"\\Linen_XML\\Log"_s);
    }

    // What the transport does with a download, then the reading of it.
    int Import(const QByteArray& answer, bool deleteExisting = false) {
        // Pieces are 8192 bytes, so a 20000-byte answer is fed as 8192, 8192 and 3616 bytes and
        // elements straddle Feed calls. Only Head() goes to ImportDownloadAnswer as text; products
        // are read from the file through the cursor.
        QFile file(device.fs().hostPath(DownloadFilePath(QString())));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        CDownloadStream stream(&file);
        for (qsizetype at = 0; at < answer.size(); at += 8192)
            stream.Feed(answer.constData() + at, std::min<qsizetype>(8192, answer.size() - at));
        stream.Finish();
        file.close();
        // Seeded before each import so its outcome shows: success removes this file,
        // StatusDataError leaves it.
        device.write(kResultPath, "result");
        ProductCursor cursor;
        return ImportDownloadAnswer(stream.Head().toUtf8(), true, QString(), deleteExisting,
                                    cursor);
    }

    // Seeds a full older set: backup catalog and config, a route file the new answer lacks, a
    // fault file, and a working R7 file for day 3, customer 1045, which SmallLaundry also
    // delivers.
    void PutOldDataSet() {
        device.write(kBackup + u"Catalog.xml"_s, "old catalog");
        device.write(kBackup + u"Config.xml"_s, "old config");
        device.write(kBackup + u"1_5_X.xml"_s, "old route");
        device.write(kBackup + u"ErrDownload.xml"_s, "fault");
        device.write(kWorking + u"3_1045_R7.xml"_s, "counting");
    }

    // Checks that nothing of the old set was replaced, that no R7 customer file reached the backup
    // folder, and that no Incoming folder is left.
    void ExpectOldDataSet() {
        EXPECT_EQ(device.read(kBackup + u"Catalog.xml"_s), "old catalog");
        EXPECT_EQ(device.read(kBackup + u"Config.xml"_s), "old config");
        EXPECT_EQ(device.read(kBackup + u"1_5_X.xml"_s), "old route");
        EXPECT_EQ(device.read(kWorking + u"3_1045_R7.xml"_s), "counting");
        EXPECT_FALSE(device.exists(kBackup + u"3_1045_R7.xml"_s));
        EXPECT_FALSE(device.fs().isDir(kBackup + u"Incoming"_s));
    }
};

// Opening tag, with the answer's namespaces, that starts each per-CP product file.
const QByteArray kEnvelope =
    "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:Orvik\" "
    "env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";

// A product element as written to a product file: every attribute but id is dropped, each start
// tag keeps a space before '>', and f, o and s are fixed. The id is the element's position in the
// answer body.
QByteArray ProductText(int id, double i, const char* d, double q) {
    return "<ns0:Prd id=\"ID" + QByteArray::number(id) + "\" ><c >C" + QByteArray::number(i) +
           "</c><d >" + d + "</d><f ></f><i >" + QByteArray::number(i) + "</i><n >10</n><o >N</o>" +
           "<q >" + QByteArray::number(q) + "</q><s ></s></ns0:Prd>";
}

}  // namespace

// Compares each written file byte for byte: CRLF line ends and one tab per nesting level.
TEST_F(SoapAnswerTest, DownloadWritesTheWholeDataSetByteForByte) {
    PutOldDataSet();
    ASSERT_EQ(Import(DA::Build(SmallLaundry())), StatusSuccess);

    EXPECT_EQ(
        device.read(kBackup + u"Config.xml"_s),
        "<Config>\r\n\t<FileVersion>7</FileVersion>\r\n\t<PlantNumber>12</PlantNumber>\r\n"
        "\t<PlantName>Orvik &amp; Co</PlantName>\r\n\t<PlantAddress>Mill Lane 4</PlantAddress>"
        "\r\n\t<PlantCity>Hull</PlantCity>\r\n\t<PlantState>Yorkshire</PlantState>\r\n"
        "\t<PlantZip>HU1 2AB</PlantZip>\r\n</Config>");
    EXPECT_EQ(device.read(kWorking + u"Config.xml"_s), device.read(kBackup + u"Config.xml"_s));
    // The catalog stops at routes, each with an empty ExpDate and DelFlag N; departments and CPs
    // go to the route files, products to the CP files.
    EXPECT_EQ(
        device.read(kBackup + u"Catalog.xml"_s),
        "<Catalog>\r\n\t<Custs>\r\n\t\t<Cust>\r\n\t\t\t<CustNr>1045</CustNr>\r\n"
        "\t\t\t<CustName>St. Mary's &lt;East&gt;</CustName>\r\n\t\t\t<CustID>2210</CustID>\r\n"
        "\t\t\t<Days>\r\n\t\t\t\t<Day>\r\n\t\t\t\t\t<DayNr>3</DayNr>\r\n"
        "\t\t\t\t\t<DayDesc>Wednesday</DayDesc>\r\n\t\t\t\t\t<DayID>77</DayID>\r\n"
        "\t\t\t\t\t<Routes>\r\n\t\t\t\t\t\t<Route>\r\n\t\t\t\t\t\t\t<RouteCode>R7</RouteCode>\r\n"
        "\t\t\t\t\t\t\t<RouteDesc>North</RouteDesc>\r\n\t\t\t\t\t\t\t<RouteID>9001</RouteID>\r\n"
        "\t\t\t\t\t\t\t<ExpDate></ExpDate>\r\n\t\t\t\t\t\t\t<DelFlag>N</DelFlag>\r\n"
        "\t\t\t\t\t\t\t<ReplType>2</ReplType>\r\n\t\t\t\t\t\t</Route>\r\n"
        "\t\t\t\t\t\t<Route>\r\n\t\t\t\t\t\t\t<RouteCode>R8</RouteCode>\r\n"
        "\t\t\t\t\t\t\t<RouteDesc>South</RouteDesc>\r\n\t\t\t\t\t\t\t<RouteID>9002</RouteID>\r\n"
        "\t\t\t\t\t\t\t<ExpDate></ExpDate>\r\n\t\t\t\t\t\t\t<DelFlag>N</DelFlag>\r\n"
        "\t\t\t\t\t\t\t<ReplType>0</ReplType>\r\n\t\t\t\t\t\t</Route>\r\n"
        "\t\t\t\t\t</Routes>\r\n\t\t\t\t</Day>\r\n\t\t\t</Days>\r\n\t\t</Cust>\r\n"
        "\t</Custs>\r\n</Catalog>");
    // One file per route, named day_customer_route. CP 41 is listed though it has no products,
    // each CP has Status 0, and CountDate is empty.
    EXPECT_EQ(
        device.read(kBackup + u"3_1045_R7.xml"_s),
        "<Cust>\r\n\t<CustNr>1045</CustNr>\r\n\t<CustName>St. Mary's &lt;East&gt;</CustName>"
        "\r\n\t<CustID>2210</CustID>\r\n\t<OccYN>Y</OccYN>\r\n\t<NegStockYN>N</NegStockYN>\r\n"
        "\t<DayID>77</DayID>\r\n\t<DayNr>3</DayNr>\r\n\t<DayDesc>Wednesday</DayDesc>\r\n"
        "\t<CountDate></CountDate>\r\n\t<RouteID>9001</RouteID>\r\n\t<RouteCode>R7</RouteCode>"
        "\r\n\t<RouteDesc>North</RouteDesc>\r\n\t<ReplType>2</ReplType>\r\n\t<Depts>"
        "\r\n\t\t<Dept>\r\n\t\t\t<DeptID>12</DeptID>\r\n\t\t\t<DeptNr>1</DeptNr>\r\n"
        "\t\t\t<DeptName>Ward A</DeptName>\r\n\t\t\t<Occ>85</Occ>\r\n\t\t\t<CPs>"
        "\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>40</CPID>\r\n\t\t\t\t\t<CPNr>1</CPNr>\r\n"
        "\t\t\t\t\t<CPName>Shelf</CPName>\r\n\t\t\t\t\t<Status>0</Status>\r\n\t\t\t\t</CP>"
        "\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>41</CPID>\r\n\t\t\t\t\t<CPNr>2</CPNr>\r\n"
        "\t\t\t\t\t<CPName>Empty</CPName>\r\n\t\t\t\t\t<Status>0</Status>\r\n\t\t\t\t</CP>"
        "\r\n\t\t\t</CPs>\r\n\t\t</Dept>"
        "\r\n\t\t<Dept>\r\n\t\t\t<DeptID>13</DeptID>\r\n\t\t\t<DeptNr>2</DeptNr>\r\n"
        "\t\t\t<DeptName>Ward B</DeptName>\r\n\t\t\t<Occ>0</Occ>\r\n\t\t\t<CPs>"
        "\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>50</CPID>\r\n\t\t\t\t\t<CPNr>1</CPNr>\r\n"
        "\t\t\t\t\t<CPName>Cart</CPName>\r\n\t\t\t\t\t<Status>0</Status>\r\n\t\t\t\t</CP>"
        "\r\n\t\t\t</CPs>\r\n\t\t</Dept>\r\n\t</Depts>\r\n\t</Cust>");
    // Products: body positions after every other element (25 of them here).
    EXPECT_EQ(device.read(kBackup + u"3_1045_R7_12_40.xml"_s),
              kEnvelope + "<DeptID>12</DeptID>\r\n<CPID>40</CPID>\r\n\t<Prds>" +
                  ProductText(25, 501, "Sheet", 6) + ProductText(26, 502, "Towel &amp; co", 2) +
                  "\r\n\t</Prds>\r\n</env:Envelope>");
    // A CP without products still gets a file, with an empty Prds.
    EXPECT_EQ(device.read(kBackup + u"3_1045_R7_12_41.xml"_s),
              kEnvelope +
                  "<DeptID>12</DeptID>\r\n<CPID>41</CPID>\r\n\t<Prds>\r\n\t</Prds>\r\n"
                  "</env:Envelope>");
    EXPECT_EQ(device.read(kBackup + u"3_1045_R7_13_50.xml"_s),
              kEnvelope + "<DeptID>13</DeptID>\r\n<CPID>50</CPID>\r\n\t<Prds>" +
                  ProductText(27, 503, "Gown", 1) + "\r\n\t</Prds>\r\n</env:Envelope>");
    EXPECT_TRUE(device.exists(kBackup + u"3_1045_R8.xml"_s));
    EXPECT_TRUE(device.exists(kBackup + u"3_1045_R8_14_60.xml"_s));

    // The old set is gone but for the download answers and fault files;
    // the answer's files are removed; a customer data file without counts
    // goes, so that the route starts from the new copy.
    EXPECT_FALSE(device.exists(kBackup + u"1_5_X.xml"_s));
    EXPECT_TRUE(device.exists(kBackup + u"ErrDownload.xml"_s));
    EXPECT_FALSE(device.exists(kResultPath));
    EXPECT_FALSE(device.exists(kBackup + u"soapDownload.xml"_s));
    EXPECT_FALSE(device.fs().isDir(kBackup + u"Incoming"_s));
    EXPECT_FALSE(device.exists(kWorking + u"3_1045_R7.xml"_s));

    // The store reads what was written: the server's quantity becomes dq.
    CCustomerData data;
    // The arguments match SmallLaundry's route code, customer number, day number, day ID, day and
    // route descriptions, route ID and customer ID.
    ASSERT_TRUE(data.Select(u"R7"_s, 1045, 3, 77, u"Wednesday"_s, u"North"_s, 9001, QString(), 2210,
                            nullptr));
    // GetProduct(1) is the second product, 502, whose escaped description reads back with a plain
    // '&'.
    ASSERT_EQ(data.LoadProducts(12, 40), 0);
    const CCP* cp = data.FindDept(12)->FindCP(40);
    ASSERT_EQ(cp->GetProductCount(), 2);
    EXPECT_EQ(cp->GetProduct(1)->d, u"Towel & co"_s);
    EXPECT_EQ(cp->GetProduct(1)->dq, 2.0);
    data.SetModified(false);
}

// Each case spoils the good answer in one way. Each must give StatusDataError and keep both the
// old set and kResultPath, even with deleteExisting set.
TEST_F(SoapAnswerTest, BrokenDownloadsChangeNothing) {
    const QByteArray good = DA::Build(SmallLaundry());
    QByteArray noStatus = good;
    noStatus.replace("<statusCode xsi:type=\"xsd:int\">0</statusCode>", "");
    QByteArray pastEnd = good;
    // A 9 before each depts href number points past the last body element.
    pastEnd.replace("<depts href=\"#ID", "<depts href=\"#ID9");
    QByteArray badForm = good;
    badForm.replace("<days href=\"#ID", "<days href=\"#X");
    QByteArray outOfOrder = good;
    // Swaps ids 25 and 26, the first two products, through a placeholder, since replacing 25 by 26
    // and then 26 by 25 would leave both 25.
    outOfOrder.replace("id=\"ID25\"", "id=\"IDxx\"")
        .replace("id=\"ID26\"", "id=\"ID25\"")
        .replace("id=\"IDxx\"", "id=\"ID26\"");
    QByteArray wrongId = good;
    // A 1 before each Dept id leaves each element at its position, but with an id that no longer
    // matches it.
    wrongId.replace("<ns0:Dept id=\"ID", "<ns0:Dept id=\"ID1");
    // "not XML" stops just before the first customer, leaving tags open; "truncated products"
    // drops the last 200 bytes.
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {
        {"not XML", good.left(good.indexOf("<ns0:Cust "))},
        {"HTML", "<html><body>Service unavailable</body></html>"},
        {"no status code", noStatus},
        {"href past the end", pastEnd},
        {"href of another form", badForm},
        {"element with another id", wrongId},
        {"truncated products", good.left(good.size() - 200)},
        {"products out of order", outOfOrder},
    };
    for (const auto& c : cases) {
        PutOldDataSet();
        // With deleteExisting true, a failed import must still leave the working 3_1045_R7.xml.
        EXPECT_EQ(Import(c.answer, true), StatusDataError) << c.name;
        ExpectOldDataSet();
        EXPECT_TRUE(device.exists(kResultPath)) << c.name;
    }
}

// A non-zero server status comes back as it is, 3 and 2 here. No customers with status 0 gives
// StatusNoCustomers, and status 2 wins over the empty list. None of these touches the old set.
TEST_F(SoapAnswerTest, StatusCodesOfADownload) {
    DA::Answer refused = SmallLaundry();
    refused.statusCode = 3;
    DA::Answer empty = SmallLaundry();
    empty.customers.clear();
    DA::Answer emptyWithError = empty;
    emptyWithError.statusCode = 2;
    const std::pair<DA::Answer, int> cases[] = {
        {refused, 3}, {empty, StatusNoCustomers}, {emptyWithError, 2}};
    for (const auto& [answer, code] : cases) {
        PutOldDataSet();
        EXPECT_EQ(Import(DA::Build(answer)), code);
        ExpectOldDataSet();
    }
}

TEST_F(SoapAnswerTest, RouteThatCannotNameAFileIsLeftOut) {
    DA::Answer a = SmallLaundry();
    // Backslashes and ".." keep this code from naming a file, so R7 is dropped from the catalog
    // and logged while R8 is still imported.
    a.customers[0].days[0].routes[0].routeC = u"..\\..\\x"_s;
    ASSERT_EQ(Import(DA::Build(a)), StatusSuccess);
    QString catalog = QString::fromLatin1(device.read(kBackup + u"Catalog.xml"_s));
    EXPECT_FALSE(catalog.contains(u"x</RouteCode>"_s));
    EXPECT_TRUE(catalog.contains(u"<RouteCode>R8</RouteCode>"_s));
    // R8's products come after R7's in the answer and are still found.
    EXPECT_TRUE(device.exists(kBackup + u"3_1045_R8_14_60.xml"_s));
    EXPECT_TRUE(device.read(kBackup + u"3_1045_R8_14_60.xml"_s).contains("<d >Cap</d>"));
    EXPECT_TRUE(device.read(u"\\Linen_XML\\Log\\Mervo.log"_s).contains("route left out"));
}

// Without deleteExisting the working product file stays, yet Config is replaced; with it the
// product file goes and Config is written again.
TEST_F(SoapAnswerTest, DeleteExistingEmptiesTheWorkingFolderOnlyOnSuccess) {
    device.write(kWorking + u"3_1045_R7_12_40.xml"_s, "counts");
    device.write(kWorking + u"Config.xml"_s, "working config");
    ASSERT_EQ(Import(DA::Build(SmallLaundry()), false), StatusSuccess);
    // The plant data are the download's, whatever the working folder held.
    EXPECT_TRUE(device.read(kWorking + u"Config.xml"_s).startsWith("<Config>"));
    EXPECT_EQ(device.read(kBackup + u"Config.xml"_s), device.read(kWorking + u"Config.xml"_s));
    EXPECT_EQ(device.read(kWorking + u"3_1045_R7_12_40.xml"_s), "counts");

    ASSERT_EQ(Import(DA::Build(SmallLaundry()), true), StatusSuccess);
    EXPECT_FALSE(device.exists(kWorking + u"3_1045_R7_12_40.xml"_s));
    EXPECT_TRUE(device.read(kWorking + u"Config.xml"_s).startsWith("<Config>"));
}

// Handshake answers give their status. Upload -4 and 0 both give 0, and upload 6 gives 6. An empty
// response element, an HTML page or an answer cut to 60 bytes gives StatusDataError.
TEST_F(SoapAnswerTest, HandshakeAndUploadResults) {
    const struct {
        QByteArray answer;
        bool handshake;
        int code;
    } cases[] = {
        {HandshakeAnswer(0), true, 0},
        {HandshakeAnswer(3), true, 3},
        {UploadAnswer(-4), false, 0},
        {UploadAnswer(0), false, 0},
        {UploadAnswer(6), false, 6},
        {ServerEnvelope("<ns0:mervoTransferCounts5Response/>"), false, StatusDataError},
        {ServerEnvelope("<ns0:OrvikServerConnectResponse/>"), true, StatusDataError},
        {"<html>Proxy error</html>", false, StatusDataError},
        {UploadAnswer(0).left(60), false, StatusDataError},
    };
    for (const auto& c : cases) {
        const int code = c.handshake ? ReadHandshakeAnswer(c.answer, QString())
                                     : ReadUploadAnswer(c.answer, QString());
        EXPECT_EQ(code, c.code) << c.answer.toStdString();
    }
}

// Ids run from ID100 to ID2099, with ID120 renamed ID12. Asking for 12 to 12 must stop at the
// whole id and not take ID121 to ID129, which share its prefix.
TEST_F(SoapAnswerTest, ExtractProductsMatchesWholeIdsAndKeepsOnlyTheTail) {
    QString text;
    for (int k = 0; k < 2000; ++k)
        text += u"<ns0:Prd id=\"ID%1\" ><i >%1</i></ns0:Prd>"_s.arg(100 + k);
    text.replace(u"id=\"ID120\""_s, u"id=\"ID12\""_s);
    // Each element is 42 bytes, so the file holds 84000 bytes, more than 65536.
    device.write(DownloadFilePath(QString()), text.toUtf8());

    ProductCursor cursor;
    QString products;
    ASSERT_TRUE(ExtractProducts(cursor, QString(), 12, 12, &products));
    EXPECT_EQ(products, u"<ns0:Prd id=\"ID12\" ><i >120</i></ns0:Prd>"_s);
    // Three elements, ID1500 to ID1502, come back together; here each one's i equals its id.
    ASSERT_TRUE(ExtractProducts(cursor, QString(), 1500, 1502, &products));
    EXPECT_TRUE(products.startsWith(u"<ns0:Prd id=\"ID1500\""_s));
    EXPECT_TRUE(products.endsWith(u"<i >1502</i></ns0:Prd>"_s));
    // What was handed out is dropped block by block: the buffer stays small.
    EXPECT_LE(cursor.pending.size(), 2 * 65536);
    // A range behind the cursor is not found again.
    EXPECT_FALSE(ExtractProducts(cursor, QString(), 200, 201, &products));
    // A miss leaves the output empty.
    EXPECT_TRUE(products.isEmpty());
}

// Only "#ID" followed by digits gives a number. A missing '#', no digits, a number too large, a
// negative number or no child each gives -1. GetBodyChild outside 0 to Count()-1 gives an empty
// node without attributes.
TEST(SoapAnswer, ReferencesAndBodyPositions) {
    const CSoapBody body = *CSoapBody::FromText(
        "<env:Envelope><env:Body><a id=\"ID0\"><r href=\"#ID1\"/><s href=\"ID1\"/>"
        "<t href=\"#ID\"/><u href=\"#ID99999999999\"/><v href=\"#ID-1\"/></a>"
        "<b id=\"ID1\" name=\"x\"/></env:Body></env:Envelope>");
    ASSERT_EQ(body.Count(), 2);
    const XmlNode a = GetBodyChild(body, 0);
    EXPECT_EQ(ReferenceNumber(Child(a, u"r"_s)), 1);
    for (const char* bad : {"s", "t", "u", "v", "missing"})
        EXPECT_EQ(ReferenceNumber(Child(a, QString::fromLatin1(bad))), -1) << bad;
    EXPECT_EQ(GetAttribute(GetBodyChild(body, 1), u"name"_s), u"x"_s);
    EXPECT_TRUE(GetAttribute(GetBodyChild(body, 2), u"name"_s).isEmpty());
    EXPECT_TRUE(GetBodyChild(body, -1).IsEmpty());
}

// The prolog, a comment, the Header and the second Body are skipped. A '>' in an attribute,
// tag-like text in CDATA or a comment, and a space before an end tag's '>' do not end an element;
// &amp; reads as '&'.
TEST(SoapAnswer, BodyIndexedOverItsText) {
    const auto body = CSoapBody::FromText(
        "<?xml version=\"1.0\"?><!-- <x> --><env:Envelope><env:Header><a/></env:Header>"
        "<env:Body>\r\n<a id=\"ID0\" t='1>2'><b><![CDATA[</a><c>]]></b><!-- </a> --></a>"
        "<e id=\"ID1\"/>\r\n<a id=\"ID2\">&amp;</a ></env:Body><env:Body><f/></env:Body>"
        "</env:Envelope>");
    ASSERT_TRUE(body);
    ASSERT_EQ(body->Count(), 3);
    EXPECT_EQ(GetAttribute(body->At(0), u"t"_s), u"1>2"_s);
    EXPECT_EQ(ChildText(body->At(0), u"b"_s), u"</a><c>"_s);
    EXPECT_EQ(GetAttribute(body->At(1), u"id"_s), u"ID1"_s);
    EXPECT_EQ(body->At(2).Text(), u"&"_s);
    EXPECT_TRUE(body->At(3).IsEmpty());
    EXPECT_EQ(GetAttribute(body->FirstNamed(u"a"_s), u"id"_s), u"ID0"_s);
    EXPECT_TRUE(body->FirstNamed(u"f"_s).IsEmpty());

    // Each string is malformed once: empty, unclosed envelope, mismatched or unclosed tags, an
    // unterminated attribute or comment, content after the envelope, no Body, or a cut end tag.
    for (const char* broken :
         {"", "<env:Envelope><env:Body></env:Body>", "<env:Envelope><env:Body><a></b></env:Body>",
          "<env:Envelope><env:Body><a>x</env:Body></env:Envelope>",
          "<env:Envelope><env:Body><a x=\"1></a></env:Body></env:Envelope>",
          "<env:Envelope><env:Body><!-- x </env:Body></env:Envelope>",
          "<env:Envelope><env:Body/></env:Envelope><second/>",
          "<env:Envelope><other/></env:Envelope>", "<env:Envelope><env:Body><a></a"}) {
        EXPECT_FALSE(CSoapBody::FromText(broken)) << broken;
    }
    // An element whose tags nest but which does not parse breaks the answer,
    // whether or not anything refers to it.
    EXPECT_FALSE(CSoapBody::FromText("<e><env:Body><a/><b x=1/></env:Body></e>"));
}
