#pragma once

#include <QString>

// The answer of one request. For a download only the head of the answer (the
// part before the first product) is held here; the products went to the
// download file while they arrived.
class CSoapResponse {
public:
    QString text;
    // Set when the transport streamed a download into downloadPath.
    bool streamed = false;
    // Device path of the download file (soapDownload.xml) when streamed.
    QString downloadPath;

    void Clear() {
        text.clear();
        streamed = false;
        downloadPath.clear();
    }
};
