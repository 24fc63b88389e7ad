#pragma once

#include <QByteArray>
#include <QString>

// The answer of one request. For a download only the head of the answer (the
// part before the first product) is held here; the products went to the
// download file while they arrived.
class CSoapResponse {
public:
    // The answer; for a streamed download the head is in head instead.
    QString text;
    // Streamed: the head of the answer as UTF-8 (the head of a large
    // laundry's download is tens of megabytes, twice that as UTF-16).
    QByteArray head;
    // Set when the transport streamed a download into downloadPath.
    bool streamed = false;
    // Device path of the download file (soapDownload.xml) when streamed.
    QString downloadPath;

    void Clear() {
        text.clear();
        head.clear();
        streamed = false;
        downloadPath.clear();
    }
};
