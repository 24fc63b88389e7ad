#pragma once

#include <QString>

class CCustomerData;

// A SOAP 1.1 request built as text, piece by piece, with nothing between the
// pieces. Each operation answers true (the text classes cannot fail short of
// running out of memory, which ends the program anyway).
class CSoapRequest {
public:
    // head = XML declaration (encoding name, or "utf-8" when empty) and the
    // envelope start tag.
    bool StartEnvelope(const QString& encoding = QString());
    bool EndEnvelope();
    // Replaces any earlier body with the body start tag.
    bool StartBody();
    bool EndBody();
    // "<prefix:name xmlns:prefix="namespace">"; prefix and namespace optional.
    bool StartElement(const QString& name, const QString& nameSpace = QString(),
                      const QString& prefix = QString());
    bool EndElement(const QString& name, const QString& prefix = QString());
    // Appends the text unchanged: callers escape what is text.
    bool AddText(const QString& text);
    // StartElement, AddText, then the end tag without prefix.
    bool AddElement(const QString& name, const QString& nameSpace, const QString& prefix,
                    const QString& text);
    // message = head + header + body + trailer.
    bool Compose();

    const QString& Head() const { return m_head; }
    const QString& Body() const { return m_body; }
    const QString& Trailer() const { return m_trailer; }
    const QString& Message() const { return m_message; }

private:
    QString m_head;
    QString m_trailer;
    QString m_header;  // never filled: no SOAP header is sent
    QString m_body;
    QString m_message;
};

// The keys an upload names its counts by (taken from the selected customer data).
struct UploadKeys {
    double custId = 0.0;
    double routeId = 0.0;
    int dayNr = 0;
};

// The service namespace and its prefix, and the version the device speaks.
QString OrvikNamespace();   // "urn:Orvik"
QString OrvikPrefix();      // "ns0"
QString HandshakeAction();  // "OrvikServerConnect"
QString UploadAction();     // "mervoTransferCounts5"
QString DownloadAction();   // "mervoTransferFixedInfo5", the answer streamed into the download file
QString ProtocolVersion();  // "7.03"

// The three requests, composed. Every text placed into them is XML-escaped;
// texts without "&", "<" and ">" come out unchanged.
bool BuildHandshakeRequest(CSoapRequest& request, const QString& nameSpace = OrvikNamespace(),
                           const QString& prefix = OrvikPrefix());
bool BuildDownloadRequest(CSoapRequest& request, const QString& operation, const QString& nameSpace,
                          const QString& prefix, const QString& plantCode, const QString& pda,
                          const QString& version);
// The upload: String_1..String_4 and Upload_5 from the customer data. Loads
// the products of every started CP from its file first (so data changes).
bool BuildUploadRequest(CSoapRequest& request, const QString& operation, const QString& nameSpace,
                        const QString& prefix, const QString& plantCode, const QString& pda,
                        const QString& version, const QString& confirmation, CCustomerData& data,
                        const UploadKeys& keys);
// Appends the Upload_5 element alone (part of BuildUploadRequest).
bool AddUploadStructure(CSoapRequest& request, CCustomerData& data, const UploadKeys& keys);
