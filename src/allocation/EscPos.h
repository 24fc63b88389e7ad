#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A 1-bit picture as thermal printers take it: rows of width/8 bytes, the
// leftmost dot in the highest bit, 1 = black.
struct MonoBitmap {
    int width = 0;  // dots, a multiple of 8
    int height = 0;
    QByteArray bits;

    int BytesPerRow() const { return width / 8; }
    bool Dot(int x, int y) const;
    void SetDot(int x, int y);
};

// The ESC/POS stream of a ticket: initialise, each page as raster bit
// images ("GS v 0", in bands the printers' buffers take), feed, cut.
QByteArray EncodeEscPosRaster(const QList<MonoBitmap>& pages);

// The raster images of a stream stacked top to bottom, for checking what a
// printer would print; false when the stream holds something else or ends
// inside an image.
bool DecodeEscPosRaster(const QByteArray& stream, MonoBitmap* out, QString* error);

// Sends the bytes to a printer port: "host:port" is a TCP connection (with
// the time-out for connecting and writing), anything else a device file
// such as a serial or Bluetooth port. False with the cause when the bytes
// did not all go out.
bool SendToPrinterPort(const QString& target, const QByteArray& bytes, int timeoutMs,
                       QString* error);
