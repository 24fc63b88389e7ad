#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace laundry {

// A value for a "key=value" field of a log line: every byte that could end
// the line, move a terminal's cursor, split the field (a blank) or is not
// UTF-8 is written as \xNN, and a backslash as \\, so that no client text
// can forge a line or a field.
std::string EscapeLogValue(std::string_view text);
// Free text at the end of a line: the same, but blanks stay.
std::string EscapeLogText(std::string_view text);

// Where the request log goes.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Line(const std::string& line) = 0;  // with its final line feed
};

// Lines to a stream the caller keeps: a test's buffer, or standard output
// under systemd, whose journal keeps and rotates them.
class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::ostream& out) : m_out(out) {}
    void Line(const std::string& line) override;

private:
    std::ostream& m_out;
};

// Lines to a file that is rotated once it would grow past maxBytes: the file
// becomes FILE.1, FILE.1 becomes FILE.2, ..., and at most `keep` old ones stay.
class RotatingFileLogSink : public LogSink {
public:
    // Throws std::runtime_error when the file cannot be opened.
    RotatingFileLogSink(std::string path, std::uint64_t maxBytes, int keep);
    ~RotatingFileLogSink() override;
    void Line(const std::string& line) override;

private:
    void Rotate();
    std::string m_path;
    std::uint64_t m_maxBytes;
    int m_keep;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// True when standard output is the systemd journal's stream.
bool StdoutIsJournal();

// One line per request, from any thread.
class RequestLog {
public:
    explicit RequestLog(std::shared_ptr<LogSink> sink) : m_sink(std::move(sink)) {}
    // operation, plant and pda are escaped as values, status and detail as text.
    void Write(std::string_view operation, std::string_view plant, std::string_view pda,
               std::string_view status, std::string_view detail, std::uint64_t bytesIn,
               std::uint64_t bytesOut, std::int64_t ms);

private:
    std::shared_ptr<LogSink> m_sink;
    std::mutex m_mutex;
};

}  // namespace laundry
