#pragma once

#include "server/CSoapRequest.h"
#include "server/SoapResponse.h"

#include <QString>

#include <functional>
#include <memory>

class CSoapRequest;

// 1 when this call brought a data connection up, 0 otherwise (also when the
// device already has a network address). A Linux host has no connection
// manager to dial, so the answer is always 0; the address check still runs
// and is logged by the caller if it likes.
int EnsureDataConnection();
// The device's network address as the connection check sees it: the first
// IPv4 address of the host whose first byte is none of 192, 169, 127 and
// 255, as "a.b.c.d"; empty when there is none.
QString DeviceNetworkAddress();

// How the laundry server is reached: plain HTTP, or HTTPS with the server's
// certificate and host name verified against the system's authorities or
// the laundry's own (caFile, a PEM file of the system).
struct TlsSettings {
    bool https = false;
    QString caFile;
};

// Carries the requests of one exchange to the laundry server over HTTP/1.0
// (libcurl), or over HTTPS when the URL says so; a certificate that does not
// verify ends the exchange, nothing falls back to plain HTTP. Every blocking step runs on a worker thread that the calling
// thread waits for with the step's time-out; a step that times out is
// cancelled and its worker joined before the call returns, so nothing keeps
// writing into the caller's objects afterwards.
class CHttpTransport {
public:
    // Time-outs of the waits, in milliseconds. Tests shorten them.
    struct Timeouts {
        int connectMs = 20000;    // connect step
        int shortMs = 20000;      // probe and handshake
        int longMs = 60 * 60000;  // download and upload
    };

    CHttpTransport();
    ~CHttpTransport();
    CHttpTransport(const CHttpTransport&) = delete;
    CHttpTransport& operator=(const CHttpTransport&) = delete;

    void SetTimeouts(const Timeouts& timeouts) { m_timeouts = timeouts; }
    const Timeouts& GetTimeouts() const { return m_timeouts; }

    // Where the download file goes: storage location + "\Linen_XML\Backup_XML\soapDownload.xml".
    void SetStorageLocation(const QString& location) { m_storageLocation = location; }
    const QString& GetStorageLocation() const { return m_storageLocation; }

    // The URL's scheme follows https; the CA file applies to an https URL.
    void SetTls(const TlsSettings& tls) { m_tls = tls; }
    const TlsSettings& GetTls() const { return m_tls; }

    // The port remembered from the last cracked URL (the exchange sets 80 first).
    void SetPort(unsigned port) { m_port = port; }
    unsigned GetPort() const { return m_port; }
    const QString& GetHostName() const { return m_hostName; }
    const QString& GetUrlPath() const { return m_urlPath; }

    // Cracks the URL ("http://host:port/path?query", or "https://...") and
    // resolves and connects to the host within the connect time-out (for
    // https: the TLS handshake and the certificate's verification too). False on failure;
    // GetLastError tells why (106 on time-out).
    bool OpenConnection(const QString& url);

    // Posts the composed request with "Content-Type: text/xml;
    // charset=utf-8" and "SOAPAction: "<action>"" (an empty action for the
    // probe) and reads the whole answer into response. The action
    // "mervoTransferFixedInfo5" streams the products into the download file.
    // False on failure; GetLastError tells why (106, 126 or 108 when the
    // wait timed out; 0 when there was no open connection).
    bool SendRequest(CSoapResponse& response, const CSoapRequest& request, const QString& action);

    // The answer text.
    static QString GetResponseText(const CSoapResponse& response) {
        return response.streamed ? QString::fromUtf8(response.head) : response.text;
    }

    unsigned GetLastError() const { return m_lastError; }
    // The server's or libcurl's own words on the last failure, for the log
    // and the extended error text.
    const QString& GetLastErrorInfo() const { return m_lastErrorInfo; }

    // Called on the worker thread with the bytes of the answer received so
    // far, while an answer arrives (a terminal front end shows progress).
    void SetProgressHandler(std::function<void(long long bytesReceived)> handler) {
        m_progress = std::move(handler);
    }

    // Forgets the connection of this exchange.
    void Close();

private:
    struct Step;
    bool RunStep(const std::shared_ptr<Step>& step, int timeoutMs, unsigned timeoutError);

    Timeouts m_timeouts;
    TlsSettings m_tls;
    QString m_storageLocation;
    QString m_url;
    QByteArray m_caFile;  // of the open connection
    QString m_hostName;
    QString m_urlPath;
    unsigned m_port = 80;
    bool m_connected = false;
    unsigned m_lastError = 0;
    QString m_lastErrorInfo;
    std::function<void(long long)> m_progress;
};

