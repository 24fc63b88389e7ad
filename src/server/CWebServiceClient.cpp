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

constexpr int EntryUnableToConnect = 95;  // key 96
constexpr int EntryFault = 98;            // key 99
constexpr int EntryNotLaundry = 99;       // key 100

// The plant files of the main-memory data root, which a download replaces.
// They are taken out of the way only once the answer is there, and put back
// when it cannot be used, so a failed import keeps the export dates and the
// routes kept for unexported counts.
class PlantFilesAside {
public:
    PlantFilesAside() {
        DeviceFs& fs = Platform::Fs();
        for (const QString& name : {u"Config.xml"_s, u"Catalog.xml"_s}) {
            const QString path = WorkingFolder(QString()) + name;
            QByteArray bytes;
            if (fs.readAll(path, &bytes)) {
                m_saved.append({path, bytes});
                fs.remove(path);
            }
        }
    }
    // Puts the files back unless a new copy has taken their place.
    void Restore() {
        DeviceFs& fs = Platform::Fs();
        for (const auto& [path, bytes] : m_saved) {
            if (!fs.exists(path))
                fs.writeAtomically(path, bytes);
        }
    }

private:
    QList<std::pair<QString, QByteArray>> m_saved;
};

}  // namespace

QString ServerText(const CLanguageTable& language, int key) {
    const QString k = QString::number(key);
    return language.GetText(CLanguageTable::BuiltInText(k), k);
}

CWebServiceClient::CWebServiceClient(const CLanguageTable& language) : m_language(language) {}

void CWebServiceClient::SetUploadKeys(double custId, double routeId, int dayNr) {
    m_custId = custId;
    m_routeId = routeId;
    m_dayNr = dayNr;
}

void CWebServiceClient::Status(const QString& text, bool isImport) const {
    ShowStatus(text, isImport, m_language);
}

void CWebServiceClient::ShowServerMessage(int textIndex, bool isImport) const {
    Platform::Ui().messageBox(ServerText(m_language, isImport ? 73 : 88),
                              ServerText(m_language, textIndex + 1), Prompts::Icon::Error);
}

void CWebServiceClient::ShowStatusCodeMessage(int statusCode, bool isImport) const {
    if (statusCode == 0)
        return;
    ShowServerMessage(StatusCodeEntry(statusCode), isImport);
}

bool CWebServiceClient::IsFault(const QString& answer, const QString& storageLocation,
                                bool isImport) const {
    if (answer.indexOf(u"env:Fault"_s) <= 0)
        return false;
    const QString name = isImport ? u"ErrDownload.xml"_s : u"ErrUpload.xml"_s;
    WriteTextFile(BackupFolder(StoragePrefix(storageLocation)) + name, answer);
    ShowServerMessage(EntryFault, isImport);
    return true;
}

bool CWebServiceClient::Connect(const QString& host, const QString& port,
                                const QString& webServicePath, const QString& namespaceUri,
                                const QString& namespacePrefix, bool isImport,
                                const QString& storageLocation) {
    m_transport.SetPort(80);
    if (EnsureDataConnection() == 0)
        Status(u"Data call is established"_s, isImport);

    if (host.isEmpty() || port.isEmpty() || port == u"0") {
        Platform::Ui().messageBox(ServerText(m_language, 95), ServerText(m_language, 96),
                                  Prompts::Icon::Error);
        return false;
    }
    const QString url =
        u"http://"_s + host + u':' + port + u'/' + webServicePath + u"/OrvikWebService2?WSDL"_s;
    Status(ServerText(m_language, 84) + u'\n' + ServerText(m_language, 82) + u": "_s + host +
               u'\n' + ServerText(m_language, 83) + u": "_s + port,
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

    CSoapRequest probe;
    probe.Compose();
    CSoapResponse probeAnswer;
    if (!m_transport.SendRequest(probeAnswer, probe, QString())) {
        if (m_transport.GetLastError() == InternetError::ConnectionReset)
            ShowServerMessage(EntryUnableToConnect, isImport);
        else
            showTransportError(CaptionErrorInternetConnection);
        return false;
    }
    const QString probeText = CHttpTransport::GetResponseText(probeAnswer);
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
    if (IsFault(text, storageLocation, isImport))
        return false;
    const int result =
        ParseResponse(text, HandshakeAction(), storageLocation, isImport, false, true, m_cursor);
    if (result != 0) {
        ShowStatusCodeMessage(result, isImport);
        return false;
    }
    return true;
}

bool CWebServiceClient::ExecuteOperation(QString storageLocation, QString host, QString port,
                                         QString operationName, QString namespaceUri,
                                         QString namespacePrefix, QString string1, QString string2,
                                         QString string3, QString string4, bool isImport,
                                         CCustomerData* customerData, bool deleteExisting,
                                         QString webServicePath) {
    m_reloadRequested = false;
    const bool connected = Connect(host, port, webServicePath, namespaceUri, namespacePrefix,
                                   isImport, storageLocation);
    if (!connected) {
        m_transport.Close();
        return false;
    }

    Status(ServerText(m_language, 46), isImport);
    Status(ServerText(m_language, isImport ? 86 : 93), isImport);

    CSoapRequest request;
    bool built = false;
    if (isImport) {
        built = BuildDownloadRequest(request, operationName, namespaceUri, namespacePrefix, string1,
                                     string2, string3);
    } else if (customerData) {
        const UploadKeys keys{m_custId, m_routeId, m_dayNr};
        built = BuildUploadRequest(request, operationName, namespaceUri, namespacePrefix, string1,
                                   string2, string3, string4, *customerData, keys);
    }
    if (!built) {
        m_transport.Close();
        return false;
    }

    m_transport.SetStorageLocation(storageLocation);
    // The products of a download that was not taken in are of no use; a
    // taken one has had its download file removed already.
    const auto dropDownload = qScopeGuard([&] {
        m_cursor.Reset();
        if (isImport)
            Platform::Fs().remove(DownloadFilePath(storageLocation));
    });
    CSoapResponse answer;
    const bool sent = m_transport.SendRequest(answer, request, operationName);
    if (!sent) {
        if (ShowInternetError(m_transport.GetLastError(), CaptionErrorHttpRequest, m_language,
                              m_transport.GetLastErrorInfo()) == 0)
            ShowServerMessage(EntryUnableToConnect, isImport);
        m_transport.Close();
        return false;
    }
    m_transport.Close();
    // A streamed download's head stays UTF-8 all the way to the reader, which
    // releases it once indexed: it is the one copy of a large answer.
    const bool streamed = answer.streamed;
    QByteArray head = std::move(answer.head);
    QString text = std::move(answer.text);
    answer.Clear();
    if (streamed ? head.indexOf("env:Fault") > 0 &&
                       IsFault(QString::fromUtf8(head), storageLocation, isImport)
                 : IsFault(text, storageLocation, isImport))
        return false;

    const QString backup = BackupFolder(StoragePrefix(storageLocation));
    const QString resultPath = backup + (isImport ? u"Download.xml"_s : u"Upload.xml"_s);
    if (isImport)
        Status(ServerText(m_language, 125), isImport);

    // The import replaces the main-memory plant files.
    std::optional<PlantFilesAside> plantFiles;
    if (isImport)
        plantFiles.emplace();
    int code = 0;
    if (streamed) {
        m_cursor.Reset();
        code = ParseResponse(std::move(head), resultPath, storageLocation, isImport, deleteExisting,
                             false, m_cursor);
    } else {
        code = ParseResponse(std::move(text), resultPath, storageLocation, isImport, deleteExisting,
                             true, m_cursor);
    }
    m_cursor.Reset();
    if (code != 0) {
        if (plantFiles)
            plantFiles->Restore();
        ShowStatusCodeMessage(code, isImport);
        // An upload answered "the orders exist already" has reached the
        // server all the same; a download without data has not imported anything.
        return !isImport && code == StatusOrdersExist;
    }

    Platform::Fs().remove(backup + (isImport ? u"ErrDownload.xml"_s : u"ErrUpload.xml"_s));
    if (isImport) {
        RemoveCustomerFilesWithoutProducts();
        m_reloadRequested = true;
        WriteLog(StoragePrefix(storageLocation), u"Import finished successfully"_s, true, 0);
        Status(ServerText(m_language, 92), isImport);
    } else {
        Platform::Fs().remove(resultPath);
        Status(ServerText(m_language, 87), isImport);
    }
    return true;
}

void CWebServiceClient::RemoveCustomerFilesWithoutProducts() const {
    // The main-memory data root, whatever the storage location.
    const QString folder = WorkingFolder(QString());
    DeviceFs& fs = Platform::Fs();
    for (const QString& name : fs.find(folder + u"*_*_*.xml"_s)) {
        if (name.count(u'_') >= 4)
            continue;  // a CP product file
        QString products = name;
        products.replace(u".xml"_s, u"_*.xml"_s);
        if (fs.find(folder + products).isEmpty())
            fs.remove(folder + name);
    }
}
