/*
 * Answers the handheld's SOAP calls. Handle parses the body, checks the SOAPAction against the
 * operation and dispatches to the handshake, the download or the upload, each run through
 * m_storage. Every outcome is a SoapAnswer carrying the HTTP status, the XML text or a temporary
 * file holding it, a status text for the log and a DeviceEvent for the devices page. Client
 * mistakes become SOAP faults; a DbError becomes a Server fault that keeps the database message in
 * detail and away from the device. After the answer goes out, NoteSent records the event if it was
 * not already stored or the answer was cut short.
 */
#include "SoapService.h"

#include "Download.h"
#include "SoapRequest.h"
#include "SoapText.h"
#include "Text.h"
#include "UploadStore.h"

#include <unistd.h>

#include <cstdlib>

namespace laundry {

namespace {

constexpr const char* kHandshake = "OrvikServerConnect";
constexpr const char* kDownload = "mervoTransferFixedInfo5";
constexpr const char* kUpload = "mervoTransferCounts5";

// Spaces, tabs, CR and LF only; an empty view counts as blank.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// What a refusal with a status of 1 to 5 means, for the office.
std::string Refusal(const std::string& operation, int status, const std::string& problem) {
    // Indexed by status, so entry 0 is never shown. Status 3 gives "upload refused (3, the PDA is
    // not registered for this application)", with ": " and the problem appended when there is one.
    static const char* const kWhy[] = {"", "unknown plant code", "unknown PDA code",
                                       "the PDA is not registered for this application",
                                       "no product line", "data error"};
    std::string text = operation + " refused (" + std::to_string(status) + ", " +
                       (status >= 1 && status <= 5 ? kWhy[status] : "unknown status") + ")";
    return problem.empty() ? text : text + ": " + problem;
}

DeviceEvent Event(DeviceEvent::Kind kind, const SoapCall& call, const std::string& operation,
                  const std::string& failure = "") {
    return DeviceEvent{kind, call.plant, call.pda, UtcTimestamp(), operation, failure, 0};
}

SoapAnswer Fault(SoapAnswer answer, std::string_view code, const std::string& message) {
    // Every fault goes out as HTTP 500. eventRecorded is false so that NoteSent stores the failure
    // event; without a PDA code no event is made at all.
    answer.httpStatus = 500;
    answer.eventRecorded = false;
    if (!answer.pda.empty()) {
        answer.event = DeviceEvent{DeviceEvent::Kind::Failure, answer.plant, answer.pda,
                                   UtcTimestamp(), answer.operation, "fault: " + message, 0};
    }
    answer.text = FaultAnswer(code, message);
    answer.status = "fault(" + message + ")";
    // Keeps an operation the caller set, such as the SOAPAction, for the log; only an unnamed
    // fault is logged as "fault".
    if (answer.operation.empty()) {
        answer.operation = "fault";
    }
    return answer;
}

// The database failed under us; the device hears only that it may try again.
SoapAnswer ServerFault(SoapAnswer answer, const std::string& detail) {
    // detail keeps the database message for the server's own log while the device's text stays
    // generic.
    answer.detail = detail;
    return Fault(std::move(answer), "Server", "the laundry database is not available; try again");
}

}  // namespace

// mkstemp creates the file under TMPDIR, or /tmp when that is unset or empty, and unlink removes
// its name at once, so the data lasts only while a descriptor is open. The duplicate kept in m_fd
// outlives the stream's fclose and lets the written answer be read back; the stream owns the
// original descriptor.
std::unique_ptr<AnswerFile> AnswerFile::Create(std::FILE** stream) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/laundry-answer-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return nullptr;
    }
    ::unlink(pattern.c_str());
    auto file = std::make_unique<AnswerFile>();
    file->m_fd = ::dup(fd);
    *stream = ::fdopen(fd, "w");
    // Whatever is open gets closed: fclose closes fd through the stream, otherwise fd is closed
    // directly, and destroying file closes a valid m_fd.
    if (file->m_fd < 0 || !*stream) {
        if (*stream) {
            std::fclose(*stream);
        } else {
            ::close(fd);
        }
        return nullptr;
    }
    return file;
}

AnswerFile::~AnswerFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Hands the descriptor to the caller, who must close it; the destructor then leaves it alone.
int AnswerFile::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

SoapAnswer SoapService::Handle(std::string_view action, std::string_view body,
                               const std::string& endpointUrl) {
    SoapAnswer answer;
    // Checked before parsing: a blank body with an action is a client fault, without one it is the
    // probe.
    if (IsBlank(body)) {
        // The device's probe: an empty body without an action. It only needs
        // an XML text back.
        if (!action.empty()) {
            answer.operation = std::string(action);
            return Fault(std::move(answer), "Client", "empty request for " + std::string(action));
        }
        answer.operation = "probe";
        answer.text = ServiceDescription(endpointUrl);
        answer.status = "0";
        return answer;
    }
    SoapCall call;
    std::string fault;
    if (!ParseSoapCall(body, &call, &fault)) {
        answer.operation = std::string(action);
        return Fault(std::move(answer), "Client", fault);
    }
    // Set before the action check so that a mismatch fault still carries a failure event for this
    // PDA.
    answer.plant = call.plant;
    answer.pda = call.pda;
    // An empty SOAPAction is accepted for any operation; a non-empty one must equal the local name
    // of the body's operation.
    if (!action.empty() && action != call.operation) {
        answer.operation = std::string(action);
        return Fault(std::move(answer), "Client",
                     "SOAPAction " + std::string(action) + " does not match the operation " +
                         call.operation);
    }
    try {
        if (call.operation == kHandshake) {
            answer.operation = "handshake";
            // The handshake answers 0 only after a read of plants succeeds; a DbError here turns
            // it into a Server fault.
            m_storage.Read([](Db& db) {
                Stmt check(db, "SELECT count(*) FROM plants");
                check.Step();
            });
            answer.text = ResultAnswer("OrvikServerConnectResponse", 0);
            answer.status = "0";
            answer.event = Event(DeviceEvent::Kind::Contact, call, "handshake");
        } else if (call.operation == kDownload) {
            answer.operation = "download";
            return Download(std::move(answer), call);
        } else if (call.operation == kUpload) {
            answer.operation = "upload";
            // One timestamp serves the stored upload and its event, so both show the same receipt
            // time.
            const std::string receivedAt = UtcTimestamp();
            std::string notNoted;
            DeviceEvent noted;
            const UploadOutcome outcome = m_storage.Write([&](Db& db) {
                UploadOutcome stored = StoreUploadInTransaction(db, call, receivedAt);
                // Noted in the upload's own transaction: no commit of its
                // own, and an export is noted exactly when it is stored.
                DeviceEvent event = Event(DeviceEvent::Kind::Export, call, "upload");
                event.at = receivedAt;
                event.upload = stored.uploadId;
                // Statuses 0 and 6 are noted as an export; any other status becomes a failure
                // carrying its refusal text.
                if (stored.status != 0 && stored.status != 6) {
                    event.kind = DeviceEvent::Kind::Failure;
                    event.failure = Refusal("upload", stored.status, stored.problem);
                }
                try {
                    // The upload stands even when this note cannot be made.
                    db.Exec("SAVEPOINT device_note");
                    RecordDeviceEvent(db, event);
                    db.Exec("RELEASE device_note");
                } catch (const DbError& e) {
                    // Rolling back to the savepoint undoes only the note, and RELEASE ends the
                    // savepoint, so the write's transaction still commits the upload; the message
                    // goes into detail below.
                    db.Exec("ROLLBACK TO device_note");
                    db.Exec("RELEASE device_note");
                    notNoted = e.message;
                }
                // Copied out so the event is still at hand once Write has returned.
                noted = event;
                return stored;
            });
            answer.event = noted;
            // False when the note failed, so NoteSent stores it again in a write of its own.
            answer.eventRecorded = notNoted.empty();
            answer.text = ResultAnswer("mervoTransferCounts5Response", outcome.status);
            answer.status = std::to_string(outcome.status);
            // A nonzero uploadId adds the counts, giving for example "0 upload=12 lines=40".
            if (outcome.uploadId) {
                answer.status += " upload=" + std::to_string(outcome.uploadId) +
                                 " lines=" + std::to_string(outcome.lines);
            }
            answer.detail = outcome.problem;
            if (!notNoted.empty()) {
                answer.detail += (answer.detail.empty() ? "" : "; ") +
                                 std::string("not noted for the devices page: ") + notNoted;
            }
        } else {
            answer.operation = call.operation;
            return Fault(std::move(answer), "Client", "unknown operation " + call.operation);
        }
    } catch (const DbError& e) {
        // Catches database failures of the handshake and the upload; Download catches its own.
        return ServerFault(std::move(answer), e.message);
    }
    return answer;
}

SoapAnswer SoapService::Download(SoapAnswer answer, const SoapCall& call) {
    std::FILE* stream = nullptr;
    // The answer is written to a file rather than held in memory; file->size records how many
    // bytes it holds.
    auto file = AnswerFile::Create(&stream);
    if (!file) {
        return ServerFault(std::move(answer), "cannot create a temporary file for the answer");
    }
    bool written = false;
    int status = 0;
    try {
        m_storage.Read([&](Db& db) {
            // The answer is written whatever the status, which WriteDownloadAnswer receives; a
            // nonzero status is then noted as a refused download.
            status = AccessStatus(db, call.plant, call.pda);
            FileSink sink(stream);
            WriteDownloadAnswer(db, call.plant, call.pda, status, sink);
            written = sink.Flush();
            file->size = sink.Written();
        });
    } catch (const DbError& e) {
        // Closing the stream closes its descriptor; the duplicate in file is closed when file is
        // destroyed on return.
        std::fclose(stream);
        return ServerFault(std::move(answer), e.message);
    }
    std::fclose(stream);
    // A failed flush leaves the file possibly incomplete, so it is not sent.
    if (!written) {
        return ServerFault(std::move(answer), "cannot write the answer to a temporary file");
    }
    answer.status = std::to_string(status);
    answer.file = std::move(file);
    answer.event = status == 0 ? Event(DeviceEvent::Kind::Import, call, "download")
                               : Event(DeviceEvent::Kind::Failure, call,
                                       "download", Refusal("download", status, ""));
    return answer;
}

// Called after the answer was sent. Returns true without writing when the event is already stored
// and the answer went whole; otherwise stores the event, or, when the answer was cut short, a
// failure note stamped now. On a DbError the message goes to *error and the result is false.
bool SoapService::NoteSent(const DeviceEvent& event, bool recorded, bool whole,
                           std::string* error) {
    if (recorded && whole) {
        return true;
    }
    DeviceEvent note = event;
    if (!whole) {
        // The handheld did not get its answer: it will show a transfer
        // error, and may send an upload again.
        note.kind = DeviceEvent::Kind::Failure;
        note.failure = "the answer to " + event.operation + " was not sent whole";
        note.at = UtcTimestamp();
    }
    try {
        m_storage.Write([&](Db& db) { RecordDeviceEvent(db, note); });
    } catch (const DbError& e) {
        *error = e.message;
        return false;
    }
    return true;
}

}  // namespace laundry
