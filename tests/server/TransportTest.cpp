/*
 * Tests CHttpTransport against a local TestSoapServer. The fixture sets the connect, short and
 * long time-outs to 5000 ms and passes progress counts to the server. Send builds a handshake,
 * download or empty probe request from the action before SendRequest. Tests check the HTTP framing
 * and the InternetError number each failed step leaves in GetLastError. They also check streamed
 * download answers, whose head stays in the response while products go to soapDownload.xml, UTF-8
 * letters split across pieces, and the texts that InternetErrorText and the prompts give.
 */
#include "server/CSoapRequest.h"
#include "server/HttpTransport.h"
#include "server/InternetErrors.h"
#include "server/SoapAnswer.h"

#include "config/CLanguageTable.h"
#include "support/TestDevice.h"
#include "support/TestSoapServer.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class TransportTest : public DeviceTest {
protected:
    TransportTest() {
        CHttpTransport::Timeouts t;
        t.connectMs = 5000;
        t.shortMs = 5000;
        t.longMs = 5000;
        transport.SetTimeouts(t);
        // Every progress count the transport reports is passed to the server's clientReceived.
        transport.SetProgressHandler([this](long long bytes) { server.clientReceived(bytes); });
    }
    QString Url() const {
        return u"http://127.0.0.1:%1/webservice2/OrvikWebService2?WSDL"_s.arg(server.port());
    }
    // The action picks the request: HandshakeAction builds the handshake, any other non-empty
    // action builds a download request under that name, and an empty action sends a request with
    // nothing added, the probe. Without a response argument a local one is used.
    bool Send(const QString& action, CSoapResponse* response = nullptr) {
        CSoapRequest request;
        if (action == HandshakeAction())
            BuildHandshakeRequest(request);
        else if (!action.isEmpty())
            BuildDownloadRequest(request, action, OrvikNamespace(), OrvikPrefix(), u"P1"_s,
                                 u"PDA7"_s, ProtocolVersion());
        else
            request.Compose();
        CSoapResponse local;
        return transport.SendRequest(response ? *response : local, request, action);
    }

    TestSoapServer server;
    CHttpTransport transport;
};

// The download file holds the products as UTF-8.
QByteArray FileBytes(const QString& text) {
    return text.toUtf8();
}

}  // namespace

// The probe answer has no text, and the handshake answer is kept as text, not streamed.
TEST_F(TransportTest, PostsHttp10WithTheTwoHeadersAndTheRequestAsUtf8) {
    server.answerProbeAndHandshake(0);
    ASSERT_TRUE(transport.OpenConnection(Url()));
    EXPECT_EQ(transport.GetHostName(), u"127.0.0.1"_s);
    EXPECT_EQ(transport.GetPort(), static_cast<unsigned>(server.port()));
    EXPECT_EQ(transport.GetUrlPath(), u"/webservice2/OrvikWebService2?WSDL"_s);

    CSoapResponse probe;
    ASSERT_TRUE(Send(QString(), &probe));
    EXPECT_TRUE(probe.text.isEmpty());
    CSoapResponse handshake;
    ASSERT_TRUE(Send(HandshakeAction(), &handshake));
    EXPECT_EQ(handshake.text, QString::fromUtf8(HandshakeAnswer(0)));
    EXPECT_FALSE(handshake.streamed);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    CSoapRequest expected;
    BuildHandshakeRequest(expected);
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_EQ(r.path, "/webservice2/OrvikWebService2?WSDL");
        EXPECT_EQ(r.headers.find("Content-Type")->second, "text/xml; charset=utf-8");
        EXPECT_TRUE(r.hasSoapAction);
    }
    // An empty action is sent as a quoted empty SOAPAction with no body; the handshake's action
    // name is quoted too.
    EXPECT_EQ(seen[0].headers.find("SOAPAction")->second, "\"\"");
    EXPECT_TRUE(seen[0].body.empty());
    EXPECT_EQ(seen[1].headers.find("SOAPAction")->second, "\"OrvikServerConnect\"");
    EXPECT_EQ(QByteArray::fromStdString(seen[1].body), expected.Message().toUtf8());
}

TEST_F(TransportTest, FailuresGiveTheirErrorNumbers) {
    struct Case {
        TestSoapServer::Mode mode;
        qsizetype closeAfter;
        unsigned error;
    };
    const Case cases[] = {
        {TestSoapServer::Mode::Reset, 0, InternetError::ConnectionReset},
        {TestSoapServer::Mode::CloseMidAnswer, 40, InternetError::ConnectionAborted},
    };
    ASSERT_TRUE(transport.OpenConnection(Url()));
    for (const Case& c : cases) {
        TestSoapServer::Answer answer;
        answer.body = HandshakeAnswer(0);
        answer.mode = c.mode;
        answer.closeAfter = c.closeAfter;
        server.setAnswer(HandshakeAction(), answer);
        CSoapResponse response;
        EXPECT_FALSE(Send(HandshakeAction(), &response));
        EXPECT_EQ(transport.GetLastError(), c.error) << int(c.mode);
    }

    CHttpTransport refused;
    EXPECT_FALSE(
        refused.OpenConnection(u"http://127.0.0.1:%1/webservice2/OrvikWebService2?WSDL"_s.arg(
            TestSoapServer::closedPort())));
    EXPECT_EQ(refused.GetLastError(), InternetError::CannotConnect);

    EXPECT_FALSE(refused.OpenConnection(u"ftp://127.0.0.1:21/x"_s));
    EXPECT_EQ(refused.GetLastError(), InternetError::UnrecognizedScheme);
    EXPECT_FALSE(refused.OpenConnection(u"http://"_s));
    EXPECT_EQ(refused.GetLastError(), InternetError::InvalidUrl);

    // Without an open connection nothing is sent, and there is no error number.
    CSoapRequest request;
    CSoapResponse response;
    EXPECT_FALSE(refused.SendRequest(response, request, QString()));
    EXPECT_EQ(refused.GetLastError(), 0u);
}

// With 150 ms time-outs the code names the step that waited: the probe gives ConnectTimeout, the
// handshake HandshakeTimeout, and upload and download ServiceTimeout.
TEST_F(TransportTest, AnAnswerThatNeverComesTimesOutWithTheStepsCode) {
    CHttpTransport::Timeouts t;
    t.shortMs = 150;
    t.longMs = 150;
    transport.SetTimeouts(t);
    ASSERT_TRUE(transport.OpenConnection(Url()));
    const std::pair<QString, unsigned> cases[] = {
        {QString(), InternetError::ConnectTimeout},
        {HandshakeAction(), InternetError::HandshakeTimeout},
        {UploadAction(), InternetError::ServiceTimeout},
        {DownloadAction(), InternetError::ServiceTimeout},
    };
    for (const auto& [action, error] : cases) {
        TestSoapServer::Answer silent;
        silent.mode = TestSoapServer::Mode::NoAnswer;
        server.setAnswer(action, silent);
        EXPECT_FALSE(Send(action));
        EXPECT_EQ(transport.GetLastError(), error) << action.toStdString();
    }
}

// The connect step's own failures, with the texts the user reads. The host
// name has a label longer than DNS allows, so the look-up fails without any
// name server being asked; the unanswered port keeps the connect pending
// past the (shortened) time-out.
TEST_F(TransportTest, ConnectStepFailuresGiveTheirNumbersAndTexts) {
    CHttpTransport::Timeouts t;
    t.connectMs = 150;
    transport.SetTimeouts(t);
    UnansweredPort unanswered;
    // One label of 64 characters, one more than the 63 that DNS allows.
    const QString overlong(64, u'a');
    const struct {
        QString url;
        unsigned error;
        QString text;
    } cases[] = {
        {u"http://%1.invalid:8080/webservice2/OrvikWebService2?WSDL"_s.arg(overlong),
         InternetError::NameNotResolved, u"12007: Server name could not be resolved"_s},
        {u"http://127.0.0.1:%1/webservice2/OrvikWebService2?WSDL"_s.arg(unanswered.port()),
         InternetError::ConnectTimeout,
         u"Cannot connect to IP address of web server in 20 seconds, please check if address "
         u"is accessible!"_s},
    };
    CLanguageTable language;
    for (const auto& c : cases) {
        EXPECT_FALSE(transport.OpenConnection(c.url)) << c.url.toStdString();
        EXPECT_EQ(transport.GetLastError(), c.error) << c.url.toStdString();
        // The ConnectTimeout text is the table's fixed wording and does not follow connectMs.
        EXPECT_EQ(InternetErrorText(transport.GetLastError(), language), c.text);
        // Nothing is sent over a connection that did not come up.
        CSoapRequest request;
        CSoapResponse response;
        EXPECT_FALSE(transport.SendRequest(response, request, QString()));
    }
}

TEST_F(TransportTest, DownloadArrivesInPiecesAndTheProductsGoToTheFile) {
    // Pieces cut inside a type attribute, a two-byte letter and the product marker.
    const QByteArray body = ServerEnvelope(
        "<ns0:MervoDownload><statusCode xsi:type=\"xsd:int\">0</statusCode></ns0:MervoDownload>"
        "<ns0:Download><plantName xsi:type=\"xsd:string\">S\xc3\xb8nder</plantName></ns0:Download>"
        "<ns0:Prd id=\"ID3\" xsi:type=\"ns0:Prd\"><d xsi:type=\"xsd:string\">Caf\xc3\xa9</d>"
        "</ns0:Prd>");
    TestSoapServer::Answer answer;
    answer.body = body;
    answer.mode = TestSoapServer::Mode::Pieces;
    // The cuts fall 6 bytes into the type attribute, between the bytes of each two-byte letter,
    // and after "<ns0:Pr" of the product marker.
    answer.splits = {body.indexOf("xsi:type=\"xsd:int\"") + 6, body.indexOf("\xc3\xb8") + 1,
                     body.indexOf("<ns0:Prd") + 7, body.indexOf("\xc3\xa9") + 1};
    server.setAnswer(DownloadAction(), answer);

    // An old soapDownload.xml is there to be overwritten, and a catalog to show that the backup
    // set outlasts the transfer.
    device.makeDirs(u"\\Linen_XML\\Backup_XML"_s);
    device.write(u"\\Linen_XML\\Backup_XML\\soapDownload.xml"_s, "old");
    device.write(u"\\Linen_XML\\Backup_XML\\Catalog.xml"_s, "<Catalog/>");
    ASSERT_TRUE(transport.OpenConnection(Url()));
    CSoapResponse response;
    ASSERT_TRUE(Send(DownloadAction(), &response));

    EXPECT_TRUE(response.streamed);
    EXPECT_EQ(response.downloadPath, u"\\Linen_XML\\Backup_XML\\soapDownload.xml"_s);
    // The response keeps the body up to the first product, without the XML declaration or the
    // xsi:type attributes. A start tag that lost its attributes keeps a space before '>', and the
    // envelope is closed after it.
    const QString head = QString::fromUtf8(body.left(body.indexOf("<ns0:Prd")))
                             .remove(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s)
                             .remove(u" xsi:type=\"xsd:int\""_s)
                             .remove(u" xsi:type=\"xsd:string\""_s)
                             .replace(u"<plantName>"_s, u"<plantName >"_s)
                             .replace(u"<statusCode>"_s, u"<statusCode >"_s) +
                         u"</env:Body></env:Envelope>"_s;
    EXPECT_EQ(CHttpTransport::GetResponseText(response), head);
    // The file gets the rest, from the first product on, stripped the same way and ending with the
    // closing tags.
    EXPECT_EQ(device.read(u"\\Linen_XML\\Backup_XML\\soapDownload.xml"_s),
              FileBytes(QString::fromUtf8("<ns0:Prd id=\"ID3\" ><d >Caf\xc3\xa9</d></ns0:Prd>"
                                        "</env:Body></env:Envelope>")));
    // The backup data set stays until a new one has been written.
    EXPECT_TRUE(device.exists(u"\\Linen_XML\\Backup_XML\\Catalog.xml"_s));
}

// The three-byte letter is cut after its first byte and the four-byte one after its third; the
// text must still decode whole.
TEST_F(TransportTest, PlainAnswerInPiecesDecodesSplitLetters) {
    const QByteArray body = ServerEnvelope("<x>\xe2\x82\xac\xf0\x9f\x98\x80</x>");
    TestSoapServer::Answer answer;
    answer.body = body;
    answer.mode = TestSoapServer::Mode::Pieces;
    answer.splits = {body.indexOf("\xe2") + 1, body.indexOf("\xf0") + 3};
    server.setAnswer(UploadAction(), answer);
    ASSERT_TRUE(transport.OpenConnection(Url()));
    CSoapResponse response;
    ASSERT_TRUE(Send(UploadAction(), &response));
    EXPECT_EQ(response.text, QString::fromUtf8(body));
}

// Codes in the table read as "number: text", while 106 has no prefix and the same text as
// ConnectTimeout above. For 12003 an extra text replaces "returned from server.". An unknown 12xxx
// code gets "description not available" with its number, and 500 gets it without one.
TEST(InternetErrors, TextsOfTheTable) {
    TestDevice device;
    CLanguageTable language;
    EXPECT_EQ(InternetErrorText(12029, language),
              u"12029: Attempt to connect to the server failed."_s);
    EXPECT_EQ(InternetErrorText(106, language),
              u"Cannot connect to IP address of web server in 20 seconds, please check if address "
              u"is accessible!"_s);
    EXPECT_EQ(InternetErrorText(12152, language),
              u"12152: The server response could not be parsed."_s);
    EXPECT_EQ(InternetErrorText(12003, language), u"12003: Extended error returned from server."_s);
    EXPECT_EQ(InternetErrorText(12003, language, u"busy"_s), u"12003: Extended error busy"_s);
    EXPECT_EQ(InternetErrorText(12099, language),
              u"12099: Internet error code description not available"_s);
    EXPECT_EQ(InternetErrorText(500, language), u"Internet error code description not available"_s);

    // ShowInternetError with 0 shows nothing and returns 0; with an error it shows one error
    // prompt under the given caption and returns the code. ShowStatus records a status prompt
    // titled "Internet Export".
    EXPECT_EQ(ShowInternetError(0, CaptionErrorInternetConnection, language), 0u);
    EXPECT_TRUE(device.prompts().shown.isEmpty());
    EXPECT_EQ(ShowInternetError(12031, CaptionErrorHttpRequest, language), 12031u);
    ASSERT_EQ(device.prompts().shown.size(), 1);
    EXPECT_EQ(device.prompts().shown[0].caption, u"Error HTTP Request"_s);
    EXPECT_EQ(device.prompts().shown[0].text,
              u"12031: Connection with the server has been reset."_s);
    EXPECT_EQ(device.prompts().shown[0].icon, Prompts::Icon::Error);

    ShowStatus(u"Connected"_s, false, language);
    EXPECT_EQ(device.prompts().shown.last().kind, u"status"_s);
    EXPECT_EQ(device.prompts().shown.last().caption, u"Internet Export"_s);
}
