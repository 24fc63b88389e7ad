#include "server/SoapAnswer.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/DataFiles.h"
#include "store/IncomingDataSet.h"
#include "store/TextUtil.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void Log(const QString& storageLocation, const QString& text) {
    WriteLog(StoragePrefix(storageLocation), text, true, 0);
}

// Cuts the XML declaration and anything after the envelope.
void Trim(QByteArray& answer) {
    const qsizetype decl = answer.indexOf("?>");
    if (decl > 0)
        answer.remove(0, decl + 2);
    constexpr QByteArrayView envelopeEnd("</env:Envelope>");
    const qsizetype end = answer.indexOf(envelopeEnd);
    if (end >= 0)
        answer.truncate(end + envelopeEnd.size());
}

// Indexed over its text, not parsed into one tree: the head of a large
// download would take several times its size as a tree.
std::optional<CSoapBody> Index(QByteArray answer, const QString& storageLocation) {
    std::optional<CSoapBody> body = CSoapBody::FromText(std::move(answer));
    if (!body)
        Log(storageLocation, u"The server's answer is not a SOAP envelope we can read"_s);
    return body;
}

// The integer result of a handshake or upload answer; nothing when absent.
std::optional<int> ResultOf(const CSoapBody& body, const QString& response) {
    const XmlNode result = Child(body.FirstNamed(response), u"result"_s);
    if (result.IsEmpty())
        return std::nullopt;
    return ParseInt(result.Text());
}

// Writes the download's files into the incoming set and switches it in.
bool TakeInDownload(std::optional<CSoapBody>& body, const QString& storageLocation,
                    bool deleteExisting, ProductCursor& cursor) {
    DeviceFs& fs = Platform::Fs();
    CIncomingDataSet set(storageLocation);
    // A committed set of an import cut short is finished first: its
    // staging folder is about to be made afresh.
    if (set.IsCommitted())
        set.Finish();
    if (!set.Begin())
        return false;
    cursor.Reset();
    bool ok = WriteConfigFromResponse(*body, set) &&
              WriteCatalogFromResponse(*body, set, storageLocation, cursor);
    cursor.Reset();
    // Everything is written: the answer's text goes before the folders of a
    // large laundry are listed and switched over.
    body.reset();
    const QString download = DownloadFilePath(StoragePrefix(storageLocation));
    // The answer's file is spent: gone before the sync, which then has only
    // the new data set to carry to the medium.
    if (ok && fs.exists(download) && !fs.remove(download)) {
        Log(storageLocation, u"Import: could not remove the download file "_s + download);
        ok = false;
    }
    if (!ok) {
        Log(storageLocation,
            u"Download not imported: its data are incomplete or could not be written"_s);
        set.Discard();
        return false;
    }
    return set.Commit(deleteExisting) && set.Finish();
}

}  // namespace

int ReadHandshakeAnswer(QByteArray utf8, const QString& storageLocation) {
    Trim(utf8);
    const std::optional<CSoapBody> body = Index(std::move(utf8), storageLocation);
    if (!body)
        return StatusDataError;
    const std::optional<int> result = ResultOf(*body, u"ns0:OrvikServerConnectResponse"_s);
    if (!result)
        Log(storageLocation, u"The handshake answer holds no result"_s);
    return result.value_or(StatusDataError);
}

int ReadUploadAnswer(QByteArray utf8, const QString& storageLocation) {
    Trim(utf8);
    const std::optional<CSoapBody> body = Index(std::move(utf8), storageLocation);
    if (!body)
        return StatusDataError;
    const std::optional<int> result = ResultOf(*body, u"ns0:mervoTransferCounts5Response"_s);
    if (!result) {
        // Without a result nobody knows the counts arrived: they stay.
        Log(storageLocation, u"The upload answer holds no result"_s);
        return StatusDataError;
    }
    return *result == -4 ? StatusSuccess : *result;
}

int ImportDownloadAnswer(QByteArray answer, bool streamed, const QString& storageLocation,
                         bool deleteExisting, ProductCursor& cursor) {
    if (!streamed)
        Trim(answer);
    std::optional<CSoapBody> body = Index(std::move(answer), storageLocation);
    if (!body)
        return StatusDataError;
    const XmlNode status = Child(body->FirstNamed(u"ns0:MervoDownload"_s), u"statusCode"_s);
    if (status.IsEmpty()) {
        Log(storageLocation, u"The download answer holds no status code"_s);
        return StatusDataError;
    }
    int code = ParseInt(status.Text());
    const XmlNode customers = body->FirstNamed(u"ns0:ArrayOfCust"_s);
    const XmlNode firstCustomer =
        XmlNode(customers.Document(), customers.Raw().find_child([](pugi::xml_node n) {
            return n.type() == pugi::node_element;
        }));
    if (GetAttribute(firstCustomer, u"href"_s).isEmpty() && code == StatusSuccess)
        code = StatusNoCustomers;
    if (code != StatusSuccess)
        return code;
    if (!TakeInDownload(body, storageLocation, deleteExisting, cursor))
        return StatusDataError;
    // A download file of an earlier version is spent too.
    const QString old = BackupFolder(StoragePrefix(storageLocation)) + u"Download.xml"_s;
    if (Platform::Fs().exists(old))
        Platform::Fs().remove(old);
    return StatusSuccess;
}
