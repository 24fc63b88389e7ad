/*
 * Writes one escaped line per request to a chosen sink: a stream kept by the caller, or a file
 * that rotates by size. RequestLog::Write builds the whole line first and takes its mutex only
 * around the sink call. Lines written from different threads therefore never interleave.
 */
#include "RequestLog.h"

#include "Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace laundry {

namespace {

// Bytes 0x21 to 0x7E pass through, a blank passes only with keepBlanks, and a backslash is
// doubled. Every other byte, including control bytes, DEL and a lead byte for which Utf8Length
// gives 0, becomes \xNN. As a value, "a b" comes out as "a\x20b".
std::string Escape(std::string_view text, bool keepBlanks) {
    std::string out;
    out.reserve(text.size());
    char hex[5];
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x80) {
            const std::size_t n = Utf8Length(text, i);
            // C1 controls (U+0080..U+009F) act as escapes on some terminals.
            if (n > 0 && !(ch == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        } else if (ch == '\\') {
            out += "\\\\";
            ++i;
            continue;
        } else if (ch > 0x20 && ch < 0x7F) {
            out += static_cast<char>(ch);
            ++i;
            continue;
        } else if (ch == ' ' && keepBlanks) {
            out += ' ';
            ++i;
            continue;
        }
        std::snprintf(hex, sizeof hex, "\\x%02X", ch);
        out += hex;
        ++i;
    }
    return out;
}

}  // namespace

std::string EscapeLogValue(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeLogText(std::string_view text) {
    return Escape(text, true);
}

void StreamLogSink::Line(const std::string& line) {
    m_out << line << std::flush;
}

RotatingFileLogSink::RotatingFileLogSink(std::string path, std::uint64_t maxBytes, int keep)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_keep(keep) {
    // O_APPEND makes each write land at the current end of the file. The initial size comes from
    // fstat, so text already in the file counts toward rotation.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        throw std::runtime_error("cannot open the log " + m_path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(m_fd, &st) == 0) {
        m_size = static_cast<std::uint64_t>(st.st_size);
    }
}

RotatingFileLogSink::~RotatingFileLogSink() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void RotatingFileLogSink::Rotate() {
    // Renames go from the oldest down so that nothing is overwritten before it has moved: with
    // keep 3, FILE.2 becomes FILE.3, then FILE.1 becomes FILE.2, then FILE becomes FILE.1. With
    // keep 0 nothing is renamed and O_TRUNC empties the file.
    for (int i = m_keep - 1; i >= 1; --i) {
        std::rename((m_path + "." + std::to_string(i)).c_str(),
                    (m_path + "." + std::to_string(i + 1)).c_str());
    }
    if (m_keep > 0) {
        std::rename(m_path.c_str(), (m_path + ".1").c_str());
    }
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                          0644);
    // If the new file cannot be opened, the old descriptor and size stay in place, so writing
    // continues to the renamed file and the next line tries to rotate again.
    if (fd >= 0) {
        ::close(m_fd);
        m_fd = fd;
        m_size = 0;
    }
}

void RotatingFileLogSink::Line(const std::string& line) {
    // The m_size > 0 test writes a line longer than maxBytes into an empty file without rotating,
    // so an empty file is never rotated.
    if (m_size > 0 && m_size + line.size() > m_maxBytes) {
        Rotate();
    }
    // A log that cannot be written must not stop the service: the line is lost.
    const ssize_t n = ::write(m_fd, line.data(), line.size());
    if (n > 0) {
        m_size += static_cast<std::uint64_t>(n);
    }
}

bool StdoutIsJournal() {
    // systemd sets JOURNAL_STREAM to "device:inode" of the stream it connected. Matching that
    // against fstat of standard output tells whether output still goes there rather than being
    // redirected.
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || !*stream || ::fstat(STDOUT_FILENO, &st) != 0) {
        return false;
    }
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) {
        return false;
    }
    return device == static_cast<unsigned long long>(st.st_dev) &&
           inode == static_cast<unsigned long long>(st.st_ino);
}

void RequestLog::Write(std::string_view operation, std::string_view plant, std::string_view pda,
                       std::string_view status, std::string_view detail, std::uint64_t bytesIn,
                       std::uint64_t bytesOut, std::int64_t ms) {
    if (!m_sink) {
        return;
    }
    std::string line = UtcTimestamp() + " " + EscapeLogValue(operation);
    // An empty plant or pda is written as "-", so the field never ends up as a bare "key=".
    line += " plant=" + (plant.empty() ? std::string("-") : EscapeLogValue(plant));
    line += " pda=" + (pda.empty() ? std::string("-") : EscapeLogValue(pda));
    line += " status=" + EscapeLogText(status);
    if (!detail.empty()) {
        line += " (" + EscapeLogText(detail) + ")";
    }
    line += " in=" + std::to_string(bytesIn) + " out=" + std::to_string(bytesOut);
    line += " ms=" + std::to_string(ms) + "\n";
    std::lock_guard lock(m_mutex);
    m_sink->Line(line);
}

}  // namespace laundry
