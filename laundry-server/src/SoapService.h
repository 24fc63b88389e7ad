#pragma once

#include "Devices.h"
#include "Storage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace laundry {

// A download answer in an unlinked temporary file: a large laundry's answer
// is far more than we want to hold in memory, and its size must be known for
// the Content-Length. Closed with the object unless released.
class AnswerFile {
public:
    // Nullptr when no temporary file can be made.
    static std::unique_ptr<AnswerFile> Create(std::FILE** stream);
    ~AnswerFile();
    int Release();  // the descriptor, now the caller's to close
    std::uint64_t size = 0;

private:
    int m_fd = -1;
};

// What the web service answers, whatever carries it over HTTP, and what the
// request log says about it.
struct SoapAnswer {
    int httpStatus = 200;
    std::string text;                   // the answer, unless file is set
    std::unique_ptr<AnswerFile> file;   // a download answer
    std::string operation;              // probe, handshake, download, upload, fault
    std::string plant, pda;             // as the request gave them
    std::string status;                 // the result code, or the fault's reason
    std::string detail;                 // for the log only, never for the client
    // What the office's list of devices is to note once the answer has gone
    // out; recorded: noted already, with what the request stored.
    std::optional<DeviceEvent> event;
    bool eventRecorded = false;
};

// The three operations of the handheld and its probe. Answers never carry
// internal detail: what went wrong inside is for the log.
class SoapService {
public:
    explicit SoapService(Storage& storage) : m_storage(storage) {}
    // action is the SOAPAction header without its quotes; endpointUrl goes
    // into the service description the probe gets.
    SoapAnswer Handle(std::string_view action, std::string_view body,
                      const std::string& endpointUrl);

    // Notes the answer's device event, or a failure when the answer did not
    // go out whole. False with *error when the database refused it.
    bool NoteSent(const DeviceEvent& event, bool recorded, bool whole, std::string* error);

private:
    SoapAnswer Download(SoapAnswer answer, const struct SoapCall& call);
    Storage& m_storage;
};

}  // namespace laundry
