/*
 * Builds and reads ESC/POS raster streams and delivers bytes to a printer port. EncodeEscPosRaster
 * turns MonoBitmap pages into an initialise command, "GS v 0" bands and a feed-and-cut tail.
 * DecodeEscPosRaster reads such a stream back into one stacked bitmap and recognises only the
 * commands the encoder writes. SendToPrinterPort uses TCP when the target matches host:port and
 * writes to a file otherwise. On the TCP path, poll bounds each wait by the caller's time-out.
 */
#include "allocation/EscPos.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
// Rows per raster command: small enough for the input buffers of portable printers.
constexpr int kBandRows = 240;

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Retries poll when a signal interrupts it. True means poll reported an event before the time-out,
// and an error or hang-up counts too. The send or getsockopt that follows then reports that
// condition.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Loops because a nonblocking send may take only part of the buffer. Each wait gets the full
// time-out again, so the whole write can take longer than timeoutMs. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a signal.
bool WriteAll(int fd, const QByteArray& bytes, int timeoutMs, QString* error) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, timeoutMs)) {
            *error = QStringLiteral("the printer did not take the ticket in time");
            return false;
        }
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            *error = ErrnoText();
            return false;
        }
        done += n;
    }
    return true;
}

// Tries each resolved address (IPv4 or IPv6, via AF_UNSPEC) until one connects and takes all the
// bytes. *error ends with the cause from the last address tried. The socket is nonblocking, so
// connect can return EINPROGRESS and poll bounds the wait.
bool SendTcp(const QString& host, const QString& port, const QByteArray& bytes, int timeoutMs,
             QString* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc =
        ::getaddrinfo(host.toLocal8Bit().constData(), port.toLatin1().constData(), &hints, &found);
    if (rc != 0) {
        *error = QString::fromLocal8Bit(::gai_strerror(rc));
        return false;
    }
    bool sent = false;
    *error = QStringLiteral("no address");
    for (addrinfo* a = found; a && !sent; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            *error = ErrnoText();
            continue;
        }
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            // Starts as ETIMEDOUT so a connect that never becomes writable is reported as a
            // time-out. Otherwise SO_ERROR gives the connect result, and it is put in errno for
            // ErrnoText.
            int soError = ETIMEDOUT;
            socklen_t len = sizeof soError;
            if (WaitFor(fd, POLLOUT, timeoutMs))
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            errno = soError;
            connected = soError == 0;
        }
        if (!connected)
            *error = ErrnoText();
        else
            sent = WriteAll(fd, bytes, timeoutMs, error);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return sent;
}

// Fails with Qt's error text when opening fails, when fewer bytes are written than given, or when
// closing reports an error. Close is checked separately so an error that appears only on closing
// is still returned.
bool SendToFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    // A device file is written as it is; a plain file is replaced.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!path.startsWith(QStringLiteral("/dev/")))
        mode |= QIODevice::Truncate;
    if (!file.open(mode)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

// Coordinates outside the bitmap read as white. Example: x 10 in a 16-dot-wide bitmap reads byte
// y*2+1 and shifts it right by 7-2 = 5, testing mask 0x20.
bool MonoBitmap::Dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const char byte = bits[y * BytesPerRow() + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

// Ignores coordinates outside the bitmap and only ORs bits in, so it never clears a dot.
void MonoBitmap::SetDot(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    bits[y * BytesPerRow() + x / 8] = char(bits[y * BytesPerRow() + x / 8] | (0x80 >> (x % 8)));
}

QByteArray EncodeEscPosRaster(const QList<MonoBitmap>& pages) {
    QByteArray out;
    // ESC @ resets the printer before the first image.
    out += kEsc;
    out += '@';
    for (const MonoBitmap& page : pages) {
        const int bytesPerRow = page.BytesPerRow();
        // A page taller than kBandRows goes out in several bands, each with its own header.
        // Example: 500 rows become bands of 240, 240 and 20.
        for (int top = 0; top < page.height; top += kBandRows) {
            const int rows = std::min(kBandRows, page.height - top);
            out += kGs;
            out += 'v';
            out += '0';
            out += char(0);  // normal density
            // Both sizes are 16-bit little-endian, low byte first. Example: a 576-dot row is 72
            // bytes and writes 72, 0.
            out += char(bytesPerRow & 0xFF);
            out += char(bytesPerRow >> 8);
            out += char(rows & 0xFF);
            out += char(rows >> 8);
            out += page.bits.mid(qsizetype(top) * bytesPerRow, qsizetype(rows) * bytesPerRow);
        }
    }
    // Feed the ticket past the cutter, then cut.
    out += kEsc;
    out += 'd';
    out += char(4);
    out += kGs;
    out += 'V';
    out += char(66);
    out += char(0);
    return out;
}

// *out is reset first; on failure it keeps the bands read before the failing byte. Bands are
// appended in stream order, so the height is the sum of band rows, and every band must have the
// same width. Initialise, feed and cut commands are skipped over.
bool DecodeEscPosRaster(const QByteArray& stream, MonoBitmap* out, QString* error) {
    *out = MonoBitmap();
    qsizetype at = 0;
    const auto fail = [&](const char* what) {
        *error = QStringLiteral("%1 at byte %2").arg(QLatin1String(what)).arg(at);
        return false;
    };
    while (at < stream.size()) {
        const char c = stream[at];
        if (c == kEsc && at + 1 < stream.size() && stream[at + 1] == '@') {
            at += 2;
        } else if (c == kEsc && at + 2 < stream.size() && stream[at + 1] == 'd') {
            at += 3;
        } else if (c == kGs && at + 3 < stream.size() && stream[at + 1] == 'V') {
            // When the mode byte equals the one the encoder writes, one more byte follows it, so
            // the command is 4 bytes instead of 3.
            at += stream[at + 2] == char(66) ? 4 : 3;
        } else if (c == kGs && at + 7 < stream.size() && stream[at + 1] == 'v' &&
                   stream[at + 2] == '0') {
            const int bytesPerRow = quint8(stream[at + 4]) | quint8(stream[at + 5]) << 8;
            const int rows = quint8(stream[at + 6]) | quint8(stream[at + 7]) << 8;
            const qsizetype size = qsizetype(bytesPerRow) * rows;
            // Ensures mid below returns the whole band instead of a short one.
            if (at + 8 + size > stream.size())
                return fail("raster image cut short");
            if (out->width != 0 && out->width != bytesPerRow * 8)
                return fail("raster images of different widths");
            out->width = bytesPerRow * 8;
            out->height += rows;
            out->bits += stream.mid(at + 8, size);
            at += 8 + size;
        } else {
            return fail("unknown command");
        }
    }
    return true;
}

bool SendToPrinterPort(const QString& target, const QByteArray& bytes, int timeoutMs,
                       QString* error) {
    // Matches "name:digits", where name has no slash or colon, or a bracketed IPv6 literal such as
    // "[::1]:9100". The brackets are stripped before resolving, and any other target, such as a
    // /dev/ path, is written as a file.
    static const QRegularExpression hostPort(QStringLiteral("^([^/:]+|\\[[^\\]]+\\]):(\\d+)$"));
    const QRegularExpressionMatch m = hostPort.match(target);
    if (m.hasMatch()) {
        QString host = m.captured(1);
        if (host.startsWith(u'['))
            host = host.mid(1, host.size() - 2);
        return SendTcp(host, m.captured(2), bytes, timeoutMs, error);
    }
    return SendToFile(target, bytes, error);
}
