#pragma once

#include "server/CSoapRequest.h"
#include "server/HttpTransport.h"
#include "server/SoapAnswer.h"

#include <QString>

class CCustomerData;
class CLanguageTable;
struct CProperties;

// One exchange's request: where to, which operation, and its parameters.
struct OperationRequest {
    QString storageLocation;
    QString host;
    int port = 0;
    QString operation;  // DownloadAction() or UploadAction()
    QString namespaceUri = OrvikNamespace();
    QString namespacePrefix = OrvikPrefix();
    QString plantCode;                    // String_1
    QString pda;                          // String_2
    QString version = ProtocolVersion();  // String_3
    QString confirmation;                 // String_4, sent with an upload only
    bool isImport = false;
    CCustomerData* customerData = nullptr;  // the upload's counts
    bool deleteExisting = false;            // the import clears the working files too
    QString webServicePath;
    TlsSettings tls;

    // The operation addressed as the properties say: storage location,
    // host, port, plant, PDA, web service path and the secure connection.
    static OperationRequest To(const CProperties& props, const QString& operation);
};

// One exchange with the laundry server: connection check, server address,
// connect, probe, handshake, the main request (download or upload), the
// fault check, the status code, and for a download the new local files.
// Progress is shown as status pop-ups and every failure once, as a message
// box, all through the platform's prompts.
// The secure connection the properties ask for.
TlsSettings TlsOf(const CProperties& props);

class CWebServiceClient {
public:
    explicit CWebServiceClient(const CLanguageTable& language);

    // The keys an upload names its counts by (export only).
    void SetUploadKeys(double custId, double routeId, int dayNr);

    // Runs the whole exchange. True when the operation counts as done: the
    // answer's status is 0 and its files are written, or an upload was
    // answered with 6 (the orders exist already). False, with the user told
    // why, on every failure. customerData is the upload's (export only).
    bool ExecuteOperation(const OperationRequest& request);

    // The exchange up to and including the handshake (connect, probe,
    // handshake and their messages), over HTTPS when the transport's TLS
    // settings say so. True when the server answered the
    // handshake with 0.
    bool Connect(const QString& host, int port, const QString& webServicePath,
                 const QString& namespaceUri, const QString& namespacePrefix, bool isImport,
                 const QString& storageLocation);

    // Error message box with the language entry at index (key index + 1),
    // captioned "Internet Import" or "Internet Export".
    void ShowServerMessage(int textIndex, bool isImport) const;
    // The status code's message; nothing for 0.
    void ShowStatusCodeMessage(int statusCode, bool isImport) const;

    // Set by a successful import: the selected customer data must be read again.
    bool ReloadRequested() const { return m_reloadRequested; }

    // The transport of this client (time-outs, progress).
    CHttpTransport& Transport() { return m_transport; }

private:
    void Status(const QString& text, bool isImport) const;
    // A SOAP fault anywhere after the first character: saved, reported.
    bool IsFault(const QString& answer, const QString& storageLocation, bool isImport) const;

    const CLanguageTable& m_language;
    double m_custId = 0.0;
    double m_routeId = 0.0;
    int m_dayNr = 0;
    // Where the product extraction stands in the download file.
    ProductCursor m_cursor;
    CHttpTransport m_transport;
    bool m_reloadRequested = false;
};
