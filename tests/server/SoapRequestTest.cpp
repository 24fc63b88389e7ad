/*
 * Tests the text CSoapRequest produces, comparing it whole against kHead and fixed bodies.
 * Handshake and download requests are checked for their exact operation element, kStrings and
 * escaping. The upload request is built from a hand-made CCustomerData tree and shows which
 * departments, CPs and products go out, in what order, under the keys given in UploadKeys.
 */
#include "server/CSoapRequest.h"

#include "store/CCustomerData.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The declaration and envelope opening, in UTF-8 encoding, that every request built here starts
// with.
const QString kHead =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><soap:Envelope"
    u" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    u" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    u" soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
    u" xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"_s;

// String_1 and String_2 are the first two texts passed to the builder; String_3 is the
// ProtocolVersion() text.
const QString kStrings =
    u"<String_1>P1</String_1><String_2>PDA7</String_2><String_3>7.03</String_3>"_s;

// Adds a CP whose number equals its ID and whose Status is "0"; the department takes ownership and
// returns the pointer.
CCP* AddCP(CDept* dept, double cpId) {
    auto cp = std::make_unique<CCP>();
    cp->CPID = cpId;
    cp->CPNr = cpId;
    cp->Status = u"0"_s;
    return dept->AddCP(std::move(cp));
}

}  // namespace

TEST(SoapRequest, HandshakeHoldsOnlyTheEmptyOperationElement) {
    CSoapRequest r;
    ASSERT_TRUE(BuildHandshakeRequest(r));
    EXPECT_EQ(r.Message(), kHead +
                               u"<soap:Body><ns0:OrvikServerConnect xmlns:ns0=\"urn:Orvik\">"
                               u"</ns0:OrvikServerConnect></soap:Body></soap:Envelope>"_s);
}

TEST(SoapRequest, DownloadEscapesItsTexts) {
    CSoapRequest r;
    ASSERT_TRUE(BuildDownloadRequest(r, u"mervoTransferFixedInfo5"_s, OrvikNamespace(),
                                     OrvikPrefix(), u"P1"_s, u"PDA7"_s, ProtocolVersion()));
    EXPECT_EQ(r.Message(),
              kHead + u"<soap:Body><ns0:mervoTransferFixedInfo5 xmlns:ns0=\"urn:Orvik\">"_s +
                  kStrings + u"</ns0:mervoTransferFixedInfo5></soap:Body></soap:Envelope>"_s);

    // A plant code with "&" would otherwise make the request malformed.
    CSoapRequest amp;
    BuildDownloadRequest(amp, u"mervoTransferFixedInfo5"_s, OrvikNamespace(), OrvikPrefix(),
                         u"A&B<1>"_s, u"PDA7"_s, ProtocolVersion());
    EXPECT_TRUE(amp.Message().contains(u"<String_1>A&amp;B&lt;1&gt;</String_1>"_s));

    // Built step by step: StartEnvelope's encoding goes into the declaration, and AddElement with
    // a namespace and no prefix writes a default xmlns. Body() shows the body so far, not yet
    // closed.
    CSoapRequest pieces;
    pieces.StartEnvelope(u"iso-8859-1"_s);
    EXPECT_TRUE(pieces.Head().startsWith(
        u"<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><soap:Envelope"_s));
    pieces.StartBody();
    pieces.AddElement(u"e"_s, u"urn:x"_s, QString(), u"t"_s);
    EXPECT_EQ(pieces.Body(), u"<soap:Body><e xmlns=\"urn:x\">t</e>"_s);
}

TEST(SoapRequest, UploadSendsStartedCPsAndTheirCountedProducts) {
    TestDevice device;
    CCustomerData data;
    data.RouteCode = u"R7"_s;
    data.CustNr = 1045;
    data.DayNr = 3;
    data.CountDate = u"20260304"_s;
    // Department 12: CP 40 counted in part, CP 41 moved but not counted, CP 42 untouched.
    CDept* d12 = data.AddDept(std::make_unique<CDept>());
    d12->DeptID = 12;
    d12->Occ = 85;
    CCP* cp40 = AddCP(d12, 40);
    cp40->AddProduct(501, u"A"_s, u"Sheet"_s, u"L"_s, u""_s, u"N"_s, 10, u"4"_s, u"N"_s, 6, -1);
    cp40->AddProduct(502, u"B"_s, u"Towel"_s, u""_s, u""_s, u"Y"_s, 5, u""_s, u"N"_s, 2, -1);
    cp40->AddProduct(503, u"C"_s, u"Gown"_s, u""_s, u""_s, u"N"_s, 5, u""_s, u"N"_s, 0, 3);
    CCP* cp41 = AddCP(d12, 41);
    cp41->AddProduct(601, u"D"_s, u"Pillow"_s, u""_s, u""_s, u"N"_s, 4, u""_s, u"N"_s, 1, -1);
    cp41->AddProduct(602, u"E"_s, u"Cover"_s, u""_s, u""_s, u"N"_s, 4, u""_s, u"Y"_s, 1, -1);
    // Swaps 601 and 602, so 602 is sent first and both carry h Y.
    cp41->MoveProductDown(0);
    CCP* cp42 = AddCP(d12, 42);
    cp42->AddProduct(701, u"F"_s, u"Mat"_s, u""_s, u""_s, u"N"_s, 4, u""_s, u"N"_s, 1, -1);
    // Department 13: nothing started, so it is left out.
    CDept* d13 = data.AddDept(std::make_unique<CDept>());
    d13->DeptID = 13;
    AddCP(d13, 50)->AddProduct(801, u"G"_s, u"Cap"_s, u""_s, u""_s, u"N"_s, 1, u""_s, u"N"_s, 0,
                               -1);

    CSoapRequest r;
    // UploadKeys gives custID, routeID and dayNr in that order, as the expected text shows; "Y"
    // becomes String_4.
    ASSERT_TRUE(BuildUploadRequest(r, UploadAction(), OrvikNamespace(), OrvikPrefix(), u"P1"_s,
                                   u"PDA7"_s, ProtocolVersion(), u"Y"_s, data,
                                   UploadKeys{2210, 9001, 3}));
    // The children of Upload_5, DeptU and PrdU come in name order. Department 13 and CP 42 are
    // absent. In CP 40, product 502, with no quantity and an a of -1, is left out, while 503 goes
    // with an empty q because its a is 3.
    const QString expected =
        kHead + u"<soap:Body><ns0:mervoTransferCounts5 xmlns:ns0=\"urn:Orvik\">"_s + kStrings +
        u"<String_4>Y</String_4><Upload_5><countDate>20260304</countDate><custID>2210</custID>"
        u"<dayNr>3</dayNr>"
        u"<depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\"><DeptU>"
        u"<cps xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:CPU[]\">"
        u"<CPU><cpID>40</cpID><prds xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:PrdU[]\">"
        u"<PrdU><a>-1</a><h>N</h><i>501</i><o>N</o><q>4</q><x>N</x></PrdU>"
        u"<PrdU><a>3</a><h>N</h><i>503</i><o>N</o><q></q><x>N</x></PrdU></prds></CPU>"
        u"<CPU><cpID>41</cpID><prds xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:PrdU[]\">"
        u"<PrdU><a>-1</a><h>Y</h><i>602</i><o>N</o><q></q><x>Y</x></PrdU>"
        u"<PrdU><a>-1</a><h>Y</h><i>601</i><o>N</o><q></q><x>N</x></PrdU></prds></CPU>"
        u"</cps><deptID>12</deptID><occ>85</occ></DeptU></depts><routeID>9001</routeID>"
        u"</Upload_5></ns0:mervoTransferCounts5></soap:Body></soap:Envelope>"_s;
    EXPECT_EQ(r.Message(), expected);
}

// AddUploadStructure writes only the Upload_5 element; countDate is empty because it was never
// set.
TEST(SoapRequest, UploadWithoutStartedCPHasAnEmptyDeptsArray) {
    TestDevice device;
    CCustomerData data;
    CDept* d = data.AddDept(std::make_unique<CDept>());
    d->DeptID = 12;
    AddCP(d, 40);
    CSoapRequest r;
    ASSERT_TRUE(AddUploadStructure(r, data, UploadKeys{1, 2, 3}));
    EXPECT_EQ(r.Body(),
              u"<Upload_5><countDate></countDate><custID>1</custID><dayNr>3</dayNr>"
              u"<depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\">"
              u"</depts><routeID>2</routeID></Upload_5>"_s);
}
