/*
 * Runs one exchange with the web service and reports each outcome to the user through status
 * pop-ups and message boxes. ExecuteOperation sets TLS on the transport and calls Connect, which
 * opens the URL, sends an empty probe and then the handshake. It then builds a download or upload
 * request, sends it, checks the answer for a fault and passes its bytes to the import or upload
 * reader. After Connect, every path closes the transport. Upload keys come from SetUploadKeys.
 */
#include "server/CWebServiceClient.h"

#include "config/CLanguageTable.h"
#include "config/Log.h"
#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "server/CSoapRequest.h"
#include "server/InternetErrors.h"
#include "server/ServerExchange.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"

#include <QByteArray>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Language entry (key - 1) of each status code's text.
int StatusCodeEntry(int code) {
    // Codes that have no case of their own, such as 5, fall to the error-data entry.
    switch (code) {
        case -3:
            return 110;  // "Unable to connect to laundry server"
        case -2:
            return 109;  // "Error in WebService. Please see the log of WebService"
        case -1:
            return 93;  // "Error in Vestrum server"
        case 1:
            return 74;  // "Invalid Plant code"
        case 2:
            return 75;  // "PDA code not found"
        case 3:
            return 76;  // "PDA not set up for Mervo"
        case 4:
            return 77;  // "No data found to export"
        case 6:
            return 78;  // "One or more orders already exist"
        case 7:
            return 111;  // "No customers are imported"
        default:
            return 59;  // "Error data"
    }
}

// Entries are keys minus one; ShowServerMessage adds the 1 back.
constexpr int EntryUnableToConnect = 95;  // key 96
constexpr int EntryFault = 98;            // key 99
constexpr int EntryNotLaundry = 99;       // key 100

}  // namespace

// Looks the key up by its decimal text and hands the table the built-in text of the same key as
// well.
QString ServerText(const CLanguageTable& language, int key) {
    const QString k = QString::number(key);
    return language.GetText(CLanguageTable::BuiltInText(k), k);
}

// Only the connection, plant, PDA, path and storage fields come from the properties; isImport,
// namespace, version and the upload inputs keep what OperationRequest starts with until the caller
// sets them.
OperationRequest OperationRequest::To(const CProperties& props, const QString& operation) {
    OperationRequest r;
    r.storageLocation = props.Storagelocation;
    r.host = props.HostIP;
    r.port = props.PortNumber;
    r.operation = operation;
    r.plantCode = props.PlantCode;
    r.pda = props.PDA;
    r.webServicePath = props.WarPath;
    r.tls = TlsOf(props);
    return r;
}

TlsSettings TlsOf(const CProperties& props) {
    return {props.UseHttps.IsOn(), props.CaFile};
}

CWebServiceClient::CWebServiceClient(const CLanguageTable& language) : m_language(language) {}

// These are read only when ExecuteOperation builds an upload, so they must be set before that
// call.
void CWebServiceClient::SetUploadKeys(double custId, double routeId, int dayNr) {
    m_custId = custId;
    m_routeId = routeId;
    m_dayNr = dayNr;
}

void CWebServiceClient::Status(const QString& text, bool isImport) const {
    ShowStatus(text, isImport, m_language);
}

// The caption is key 73 for an import and 88 for an upload; the text key is textIndex + 1, so
// EntryFault (98) shows key 99.
void CWebServiceClient::ShowServerMessage(int textIndex, bool isImport) const {
    Platform::Ui().messageBox(ServerText(m_language, isImport ? 73 : 88),
                              ServerText(m_language, textIndex + 1), Prompts::Icon::Error);
}

// A code of 0 counts as no error and shows nothing.
void CWebServiceClient::ShowStatusCodeMessage(int statusCode, bool isImport) const {
    if (statusCode == 0)
        return;
    ShowServerMessage(StatusCodeEntry(statusCode), isImport);
}

// The fault answer is kept in the backup folder; when writing it fails, that is logged, and the
// fault is still reported and answered true.
bool CWebServiceClient::IsFault(const QString& answer, const QString& storageLocation,
                                bool isImport) const {
    if (answer.indexOf(u"env:Fault"_s) <= 0)
        return false;
    const QString name = isImport ? u"ErrDownload.xml"_s : u"ErrUpload.xml"_s;
    const QString prefix = StoragePrefix(storageLocation);
    if (!WriteTextFile(BackupFolder(prefix) + name, answer))
        WriteFailureLog(prefix, u"Could not keep the server's fault answer as "_s + name);
    ShowServerMessage(EntryFault, isImport);
    return true;
}

bool CWebServiceClient::Connect(const QString& host, int port, const QString& webServicePath,
                                const QString& namespaceUri, const QString& namespacePrefix,
                                bool isImport, const QString& storageLocation) {
    m_transport.SetPort(80);
    // The data connection result only decides whether a status is shown; the exchange goes on
    // either way.
    if (EnsureDataConnection() == 0)
        Status(u"Data call is established"_s, isImport);

    // Checked before any connection is opened.
    if (host.isEmpty() || port <= 0) {
        Platform::Ui().messageBox(ServerText(m_language, 95), ServerText(m_language, 96),
                                  Prompts::Icon::Error);
        return false;
    }
    // An empty path is the standard one, as the properties define it.
    const QString path = webServicePath.isEmpty() ? u"webservice2"_s : webServicePath;
    const QString scheme = m_transport.GetTls().https ? u"https://"_s : u"http://"_s;
    const QString portText = QString::number(port);
    const QString url = scheme + host + u':' + portText + u'/' + path + u"/OrvikWebService2?WSDL"_s;
    Status(ServerText(m_language, 84) + u'\n' + ServerText(m_language, 82) + u": "_s + host +
               u'\n' + ServerText(m_language, 83) + u": "_s + portText,
           isImport);

    // A transport failure without an error number still gets a message.
    auto showTransportError = [&](int captionEntry) {
        if (ShowInternetError(m_transport.GetLastError(), captionEntry, m_language,
                              m_transport.GetLastErrorInfo()) == 0)
            ShowServerMessage(EntryUnableToConnect, isImport);
    };

    if (!m_transport.OpenConnection(url)) {
        showTransportError(CaptionErrorInternetConnection);
        return false;
    }

    // A request with no parts composes to an empty message, sent with no action, to test whether
    // the server answers and whether it answers in XML.
    CSoapRequest probe;
    probe.Compose();
    CSoapResponse probeAnswer;
    if (!m_transport.SendRequest(probeAnswer, probe, QString())) {
        // A reset connection always gets the connect message instead of the transport's own error
        // text.
        if (m_transport.GetLastError() == InternetError::ConnectionReset)
            ShowServerMessage(EntryUnableToConnect, isImport);
        else
            showTransportError(CaptionErrorInternetConnection);
        return false;
    }
    const QString probeText = CHttpTransport::GetResponseText(probeAnswer);
    // An empty answer passes; only a non-empty one without an XML declaration is turned away.
    if (!probeText.isEmpty() && !probeText.contains(u"<?xml version="_s)) {
        ShowServerMessage(EntryNotLaundry, isImport);
        return false;
    }

    Status(ServerText(m_language, 46), isImport);
    Status(ServerText(m_language, 126), isImport);

    CSoapRequest handshake;
    if (!BuildHandshakeRequest(handshake, namespaceUri, namespacePrefix))
        return false;
    CSoapResponse answer;
    if (!m_transport.SendRequest(answer, handshake, HandshakeAction())) {
        showTransportError(CaptionErrorInternetConnection);
        return false;
    }
    const QString text = CHttpTransport::GetResponseText(answer);
    // A fault is handled before any status code is read, so its answer is kept on file and not
    // parsed.
    if (IsFault(text, storageLocation, isImport))
        return false;
    const int result = ReadHandshakeAnswer(text.toUtf8(), storageLocation);
    if (result != 0) {
        ShowStatusCodeMessage(result, isImport);
        return false;
    }
    return true;
}

// Cleared first, so that only a run reaching the successful import end leaves it set.
bool CWebServiceClient::ExecuteOperation(const OperationRequest& r) {
    m_reloadRequested = false;
    const bool isImport = r.isImport;
    // Set before Connect, which reads it to choose between http and https.
    m_transport.SetTls(r.tls);
    const bool connected = Connect(r.host, r.port, r.webServicePath, r.namespaceUri,
                                   r.namespacePrefix, isImport, r.storageLocation);
    if (!connected) {
        m_transport.Close();
        return false;
    }

    Status(ServerText(m_language, 46), isImport);
    Status(ServerText(m_language, isImport ? 86 : 93), isImport);

    CSoapRequest request;
    bool built = false;
    if (isImport) {
        built = BuildDownloadRequest(request, r.operation, r.namespaceUri, r.namespacePrefix,
                                     r.plantCode, r.pda, r.version);
    } else if (r.customerData) {
        const UploadKeys keys{m_custId, m_routeId, m_dayNr};
        built = BuildUploadRequest(request, r.operation, r.namespaceUri, r.namespacePrefix,
                                   r.plantCode, r.pda, r.version, r.confirmation, *r.customerData,
                                   keys);
    }
    if (!built) {
        m_transport.Close();
        return false;
    }

    m_transport.SetStorageLocation(r.storageLocation);
    const QString prefix = StoragePrefix(r.storageLocation);
    // The products of a download that was not taken in are of no use; a
    // taken one has had its download file removed already.
    const auto dropDownload = qScopeGuard([&] {
        m_cursor.Reset();
        DeviceFs& fs = Platform::Fs();
        if (isImport && fs.exists(DownloadFilePath(prefix)))
            fs.remove(DownloadFilePath(prefix));
    });
    CSoapResponse answer;
    const bool sent = m_transport.SendRequest(answer, request, r.operation);
    if (!sent) {
        if (ShowInternetError(m_transport.GetLastError(), CaptionErrorHttpRequest, m_language,
                              m_transport.GetLastErrorInfo()) == 0)
            ShowServerMessage(EntryUnableToConnect, isImport);
        m_transport.Close();
        return false;
    }
    // Closed as soon as the answer is in hand; the readers below need no connection.
    m_transport.Close();
    // A streamed download's head stays UTF-8 all the way to the reader, which
    // releases it once indexed: it is the one copy of a large answer.
    const bool streamed = answer.streamed;
    QByteArray head = std::move(answer.head);
    QString text = std::move(answer.text);
    answer.Clear();
    // A streamed answer is searched as bytes first, so a large download becomes a QString only
    // when it may hold a fault.
    if (streamed ? head.indexOf("env:Fault") > 0 &&
                       IsFault(QString::fromUtf8(head), r.storageLocation, isImport)
                 : IsFault(text, r.storageLocation, isImport))
        return false;
    // Both readers take UTF-8 bytes, so a plain answer is converted and its text dropped, keeping
    // one copy.
    if (!streamed) {
        head = text.toUtf8();
        text.clear();
    }

    int code = StatusSuccess;
    if (isImport) {
        Status(ServerText(m_language, 125), isImport);
        m_cursor.Reset();
        code = ImportDownloadAnswer(std::move(head), streamed, r.storageLocation,
                                    r.deleteExisting, m_cursor);
        m_cursor.Reset();
    } else {
        code = ReadUploadAnswer(std::move(head), r.storageLocation);
    }
    // An import failure always returns false; an upload answered StatusOrdersExist returns true
    // after the message, and any other code returns false.
    if (code != StatusSuccess) {
        ShowStatusCodeMessage(code, isImport);
        // An upload answered "the orders exist already" has reached the
        // server all the same; a download without data has not imported anything.
        return !isImport && code == StatusOrdersExist;
    }

    DeviceFs& fs = Platform::Fs();
    const QString backup = BackupFolder(prefix);
    const QString errorFile = backup + (isImport ? u"ErrDownload.xml"_s : u"ErrUpload.xml"_s);
    // An error file left by an earlier fault is removed after success; if that fails it is logged
    // and the result stays true.
    if (fs.exists(errorFile) && !fs.remove(errorFile))
        WriteFailureLog(prefix, u"Could not delete "_s + errorFile);
    if (isImport) {
        m_reloadRequested = true;
        WriteLog(prefix, u"Import finished successfully"_s, true, 0);
        Status(ServerText(m_language, 92), isImport);
    } else {
        // The backup Upload.xml is removed after a successful upload; the result of that removal
        // is not checked.
        const QString upload = backup + u"Upload.xml"_s;
        if (fs.exists(upload))
            fs.remove(upload);
        Status(ServerText(m_language, 87), isImport);
    }
    return true;
}
