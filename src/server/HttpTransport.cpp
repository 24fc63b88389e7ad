#include "server/HttpTransport.h"

#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "server/CSoapRequest.h"
#include "server/DownloadStream.h"
#include "server/InternetErrors.h"
#include "store/DataFiles.h"

#include <QFile>

#include <curl/curl.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Blocks of the answer are read at most this large.
constexpr long kReadBlock = 8192;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's results as the error numbers the messages are keyed by.
unsigned MapCurlResult(CURLcode rc) {
    switch (rc) {
        case CURLE_OK:
            return InternetError::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return InternetError::NameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return InternetError::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return InternetError::TimedOut;
        case CURLE_URL_MALFORMAT:
            return InternetError::InvalidUrl;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return InternetError::UnrecognizedScheme;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return InternetError::ConnectionReset;
        case CURLE_PARTIAL_FILE:
            return InternetError::ConnectionAborted;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return InternetError::InvalidServerResponse;
        case CURLE_OUT_OF_MEMORY:
            return InternetError::OutOfHandles;
        case CURLE_SSL_CACERT_BADFILE:
            return InternetError::UnknownAuthority;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
            return InternetError::SecureChannelError;
        default:
            return InternetError::Internal;
    }
}

// A chain that did not verify, told apart by OpenSSL's verify result: 9 and
// 10 are a certificate not yet or no longer valid; the rest is an authority
// unknown to the CA file or the system.
unsigned MapChainFailure(long verifyResult) {
    if (verifyResult == 9 || verifyResult == 10)
        return InternetError::CertificateDateInvalid;
    return InternetError::UnknownAuthority;
}

class CurlHandle {
public:
    CurlHandle() : m_h(curl_easy_init()) {}
    ~CurlHandle() {
        if (m_h)
            curl_easy_cleanup(m_h);
        if (m_headers)
            curl_slist_free_all(m_headers);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return m_h; }
    void addHeader(const QByteArray& line) {
        m_headers = curl_slist_append(m_headers, line.constData());
    }
    curl_slist* headers() const { return m_headers; }

private:
    CURL* m_h;
    curl_slist* m_headers = nullptr;
};

}  // namespace

// One connect or send step. The worker owns nothing else: everything it
// touches lives here, and the caller reads the results only after the worker
// has been joined.
struct CHttpTransport::Step {
    // Input.
    QByteArray url;
    QByteArray caFile;  // for an https URL; empty: the system's authorities
    bool connectOnly = false;
    QByteArray action;  // the SOAPAction header's value, without quotes
    QByteArray body;
    std::function<void(long long)> progress;
    // Answer sinks: a plain decoder, or the download stream over its file.
    CAnswerDecoder plain{false};
    QString text;
    std::unique_ptr<QFile> file;
    std::unique_ptr<CDownloadStream> download;
    long long received = 0;
    bool sinkFailed = false;

    // Result.
    std::atomic<bool> cancel{false};
    bool success = false;
    unsigned error = 0;
    QString info;

    // Completion, for the timed wait.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* step = static_cast<Step*>(user);
        const size_t n = size * count;
        if (step->cancel.load())
            return 0;
        if (step->download) {
            if (!step->download->Feed(data, static_cast<qsizetype>(n))) {
                step->sinkFailed = true;
                return 0;
            }
        } else {
            step->text += step->plain.Feed(data, static_cast<qsizetype>(n));
        }
        step->received += static_cast<long long>(n);
        if (step->progress)
            step->progress(step->received);
        return n;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // A non-zero answer makes libcurl abandon the transfer at once.
        return static_cast<Step*>(user)->cancel.load() ? 1 : 0;
    }

    // The URL, cancelling, no proxy, and the certificate checks.
    void SetCommonOptions(CURL* h, char* errorBuffer) {
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        if (errorBuffer)
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Step::OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        // Verification is libcurl's default; spelled out because a
        // certificate that does not verify must end the exchange.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    }

    // libcurl reports a certificate for another host name and one that does
    // not verify alike (and its verify result is not kept for the former),
    // so the handshake is made once more without the name check, only to
    // tell the user which it was; its connection is dropped at once.
    unsigned DiagnoseVerification() {
        CurlHandle curl;
        CURL* h = curl.get();
        if (!h)
            return InternetError::UnknownAuthority;
        SetCommonOptions(h, nullptr);
        curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        if (curl_easy_perform(h) == CURLE_OK)
            return InternetError::CertificateHostInvalid;
        long verifyResult = 0;
        curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        return MapChainFailure(verifyResult);
    }

    void Run() {
        CurlHandle curl;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        CURLcode rc = CURLE_FAILED_INIT;
        if (CURL* h = curl.get()) {
            SetCommonOptions(h, errorBuffer);
            if (connectOnly) {
                curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
            } else {
                curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
                curl_easy_setopt(h, CURLOPT_USERAGENT, "CeHttp");
                curl_easy_setopt(h, CURLOPT_POST, 1L);
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(body.size()));
                curl.addHeader("Accept: text/xml");
                curl.addHeader("Content-Type: text/xml; charset=utf-8");
                curl.addHeader("SOAPAction: \"" + action + '"');
                curl.addHeader("Expect:");
                curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers());
                curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadBlock);
                curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Step::OnData);
                curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
            }
            rc = curl_easy_perform(h);
        }
        if (rc == CURLE_OK && !connectOnly) {
            if (download) {
                if (!download->Finish())
                    sinkFailed = true;
            } else {
                text += plain.Finish();
            }
        }
        if (file)
            file->close();
        success = rc == CURLE_OK && !sinkFailed;
        if (sinkFailed) {
            error = InternetError::Internal;
            info = u"The download file could not be written"_s;
        } else if (!success) {
            error = rc == CURLE_PEER_FAILED_VERIFICATION ? DiagnoseVerification()
                                                         : MapCurlResult(rc);
            info = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        }
        std::lock_guard lock(mutex);
        done = true;
        cv.notify_all();
    }
};

int EnsureDataConnection() {
    // The device is online when it has an address of its own; there is no
    // connection manager on this platform to dial one, so nothing is ever
    // brought up here.
    return 0;
}

QString DeviceNetworkAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QString found;
    for (ifaddrs* a = list; a && found.isEmpty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        const quint32 ip = ntohl(in->sin_addr.s_addr);
        const int b0 = (ip >> 24) & 0xFF;
        if (b0 == 192 || b0 == 169 || b0 == 127 || b0 == 255)
            continue;
        found =
            u"%1.%2.%3.%4"_s.arg(b0).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
    }
    freeifaddrs(list);
    return found;
}

CHttpTransport::CHttpTransport() {
    InitCurlOnce();
}

CHttpTransport::~CHttpTransport() = default;

void CHttpTransport::Close() {
    m_connected = false;
}

bool CHttpTransport::RunStep(const std::shared_ptr<Step>& step, int timeoutMs,
                             unsigned timeoutError) {
    std::thread worker([step] { step->Run(); });
    bool finished;
    {
        std::unique_lock lock(step->mutex);
        finished = step->cv.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                     [&] { return step->done; });
    }
    if (!finished) {
        // Abandon the step: libcurl stops at its next progress call, and the
        // worker is joined so that nothing outlives this call.
        step->cancel.store(true);
    }
    worker.join();
    if (!finished) {
        m_lastError = timeoutError;
        m_lastErrorInfo = u"No answer in %1 ms"_s.arg(timeoutMs);
        return false;
    }
    m_lastError = step->error;
    m_lastErrorInfo = step->info;
    return step->success;
}

bool CHttpTransport::OpenConnection(const QString& url) {
    m_lastError = 0;
    m_lastErrorInfo.clear();
    m_connected = false;

    CURLU* parts = curl_url();
    const QByteArray utf8 = url.toUtf8();
    CURLUcode uc = curl_url_set(parts, CURLUPART_URL, utf8.constData(), 0);
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    char* path = nullptr;
    char* query = nullptr;
    if (uc == CURLUE_OK) {
        curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parts, CURLUPART_HOST, &host, 0);
        curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        curl_url_get(parts, CURLUPART_PATH, &path, 0);
        curl_url_get(parts, CURLUPART_QUERY, &query, 0);
    }
    const bool https = scheme && QByteArray(scheme).compare("https", Qt::CaseInsensitive) == 0;
    const bool http =
        https || (scheme && QByteArray(scheme).compare("http", Qt::CaseInsensitive) == 0);
    if (uc == CURLUE_OK && http && host) {
        m_hostName = QString::fromUtf8(host).left(1023);
        m_port = port ? QByteArray(port).toUInt() : (https ? 443 : 80);
        m_urlPath = QString::fromUtf8(path ? path : "/");
        if (query)
            m_urlPath += u'?' + QString::fromUtf8(query);
        m_urlPath = m_urlPath.left(1023);
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_free(path);
    curl_free(query);
    curl_url_cleanup(parts);
    if (uc != CURLUE_OK || !host) {
        m_lastError = InternetError::InvalidUrl;
        m_lastErrorInfo = u"URL is invalid: "_s + url;
        return false;
    }
    if (!http) {
        m_lastError = InternetError::UnrecognizedScheme;
        m_lastErrorInfo = u"Only http and https are spoken: "_s + url;
        return false;
    }

    auto step = std::make_shared<Step>();
    step->url = utf8;
    step->caFile = https ? QFile::encodeName(m_tls.caFile) : QByteArray();
    step->connectOnly = true;
    if (!RunStep(step, m_timeouts.connectMs, InternetError::ConnectTimeout))
        return false;
    m_url = url;
    m_caFile = step->caFile;
    m_connected = true;
    return true;
}

bool CHttpTransport::SendRequest(CSoapResponse& response, const CSoapRequest& request,
                                 const QString& action) {
    response.Clear();
    m_lastError = 0;
    m_lastErrorInfo.clear();
    if (!m_connected)
        return false;

    auto step = std::make_shared<Step>();
    step->url = m_url.toUtf8();
    step->caFile = m_caFile;
    step->action = action.toUtf8();
    step->body = request.Message().toUtf8();
    step->progress = m_progress;

    int timeoutMs = m_timeouts.longMs;
    unsigned timeoutError = InternetError::ServiceTimeout;
    if (action.isEmpty()) {
        timeoutMs = m_timeouts.shortMs;
        timeoutError = InternetError::ConnectTimeout;
    } else if (action == HandshakeAction()) {
        timeoutMs = m_timeouts.shortMs;
        timeoutError = InternetError::HandshakeTimeout;
    }

    const bool download = action == DownloadAction();
    const QString downloadPath = BackupFolder(m_storageLocation) + u"soapDownload.xml"_s;
    if (download) {
        // Only the earlier download file goes here: the backup data set stays
        // until a new one has been written completely.
        DeviceFs& fs = Platform::Fs();
        fs.makeDir(WorkingFolder(m_storageLocation));  // folder by folder, as on the device
        fs.makeDir(BackupFolder(m_storageLocation));
        if (fs.exists(downloadPath))
            fs.remove(downloadPath);
        const QString host = fs.hostPath(downloadPath);
        step->file = std::make_unique<QFile>(host);
        if (host.isEmpty() || !step->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_lastError = InternetError::Internal;
            m_lastErrorInfo = u"The download file could not be created: "_s + downloadPath;
            return false;
        }
        step->download = std::make_unique<CDownloadStream>(step->file.get());
    }

    if (!RunStep(step, timeoutMs, timeoutError))
        return false;
    if (download) {
        response.head = step->download->TakeHeadUtf8();
        response.streamed = true;
        response.downloadPath = downloadPath;
    } else {
        response.text = std::move(step->text);
    }
    return true;
}
