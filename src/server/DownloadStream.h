#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

class QIODevice;

// Turns the blocks of an answer into text as if the answer had arrived in
// one piece: a UTF-8 sequence and a type attribute split between two blocks
// are decoded and removed whole.
class CAnswerDecoder {
public:
    // removeTypes: drop the server's eleven xsi:type attributes.
    explicit CAnswerDecoder(bool removeTypes);
    // Text of this block that is final; a tail that may still grow into a
    // type attribute is held back for the next block.
    QString Feed(const char* data, qsizetype size);
    // Whatever is held back, at the end of the answer.
    QString Finish();

private:
    QStringDecoder m_utf8;
    bool m_removeTypes;
    QString m_held;
};

// Removes the eleven xsi:type attributes (name, "=" and the quoted value;
// the blank before each stays).
QString RemoveTypeAttributes(const QString& text);

// The download mode of the transport: keeps the head of the answer (before
// the first product) in memory and writes everything from the product start
// marker on to the download file, as UTF-8 without byte-order mark (half the
// bytes of UTF-16 for the markup, and read back without decoding).
class CDownloadStream {
public:
    // file: open for writing, positioned where the products go.
    explicit CDownloadStream(QIODevice* file);
    // False when the download file could not be written.
    bool Feed(const char* data, qsizetype size);
    // At the end of the answer: writes what is held back and, when no
    // product came, leaves the whole answer as the head. False on a write failure.
    bool Finish();

    bool MarkerSeen() const { return m_markerSeen; }
    // The head of the answer: once the marker was seen, without the XML
    // declaration and with the body and envelope closed after it.
    QString Head() const { return QString::fromUtf8(m_head); }
    QByteArray TakeHeadUtf8() { return std::exchange(m_head, QByteArray()); }
    qsizetype HeadBytes() const { return m_head.size(); }
    long long BytesWritten() const { return m_written; }

private:
    bool Take(const QString& text);
    void AppendToHead(QByteArrayView bytes);
    bool Write(const QString& text);

    QIODevice* m_file;
    CAnswerDecoder m_decoder{true};
    // As UTF-8, half the size of UTF-16 for the markup: the head of a large
    // laundry's answer is tens of megabytes.
    QByteArray m_head;
    bool m_markerSeen = false;
    long long m_written = 0;
    QByteArray m_bytes;  // the UTF-8 form of what is written
};

// "<ns0:Prd id="": where the product part of a download begins.
QString ProductStartMarker();
