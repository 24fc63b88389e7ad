#pragma once

#include "Db.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace laundry {

// Where an answer is written: a string for the small answers, a file for a
// download, which for a large laundry is far bigger than we want in memory.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view text) = 0;
};

class StringSink : public Sink {
public:
    void Write(std::string_view text) override { text_.append(text); }
    std::string text_;
};

// Buffers writes to an open file; Flush reports a failed write.
class FileSink : public Sink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) {}
    ~FileSink() override { Flush(); }
    void Write(std::string_view text) override;
    bool Flush();
    std::uint64_t Written() const { return m_written; }

private:
    std::FILE* m_file;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    bool m_ok = true;
};

// 0 when the PDA may download and upload for the plant; otherwise the status
// code the device shows: 1 unknown plant, 2 unknown PDA, 3 PDA not set up for
// this application.
int AccessStatus(Db& db, std::string_view plant, std::string_view pda);

// Writes the whole download answer for the plant and PDA: the customers
// assigned to the PDA, or all of the plant's when it has none assigned. The
// envelope holds ns0:MervoDownload (statusCode), ns0:Download (the plant),
// ns0:ArrayOfCust and the multi-reference elements. Every body child's id is IDn, n its
// position in the body; each array's items are consecutive body elements;
// all ns0:Prd elements come last, in the order in which the device visits
// the consumption points. With a status other than 0 the answer carries the
// status and no customers. Returns the number of body elements.
std::int64_t WriteDownloadAnswer(Db& db, std::string_view plant, std::string_view pda, int status,
                                 Sink& out);

}  // namespace laundry
