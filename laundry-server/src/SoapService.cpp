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

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

SoapAnswer Fault(SoapAnswer answer, std::string_view code, const std::string& message) {
    answer.httpStatus = 500;
    answer.text = FaultAnswer(code, message);
    answer.status = "fault(" + message + ")";
    if (answer.operation.empty()) {
        answer.operation = "fault";
    }
    return answer;
}

// The database failed under us; the device hears only that it may try again.
SoapAnswer ServerFault(SoapAnswer answer, const std::string& detail) {
    answer.detail = detail;
    return Fault(std::move(answer), "Server", "the laundry database is not available; try again");
}

}  // namespace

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

int AnswerFile::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

SoapAnswer SoapService::Handle(std::string_view action, std::string_view body,
                               const std::string& endpointUrl) {
    SoapAnswer answer;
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
    answer.plant = call.plant;
    answer.pda = call.pda;
    if (!action.empty() && action != call.operation) {
        answer.operation = std::string(action);
        return Fault(std::move(answer), "Client",
                     "SOAPAction " + std::string(action) + " does not match the operation " +
                         call.operation);
    }
    try {
        if (call.operation == kHandshake) {
            answer.operation = "handshake";
            m_storage.Read([](Db& db) {
                Stmt check(db, "SELECT count(*) FROM plants");
                check.Step();
            });
            answer.text = ResultAnswer("OrvikServerConnectResponse", 0);
            answer.status = "0";
        } else if (call.operation == kDownload) {
            answer.operation = "download";
            return Download(std::move(answer), call);
        } else if (call.operation == kUpload) {
            answer.operation = "upload";
            const std::string receivedAt = UtcTimestamp();
            const UploadOutcome outcome = m_storage.Write(
                [&](Db& db) { return StoreUploadInTransaction(db, call, receivedAt); });
            answer.text = ResultAnswer("mervoTransferCounts5Response", outcome.status);
            answer.status = std::to_string(outcome.status);
            if (outcome.uploadId) {
                answer.status += " upload=" + std::to_string(outcome.uploadId) +
                                 " lines=" + std::to_string(outcome.lines);
            }
            answer.detail = outcome.problem;
        } else {
            answer.operation = call.operation;
            return Fault(std::move(answer), "Client", "unknown operation " + call.operation);
        }
    } catch (const DbError& e) {
        return ServerFault(std::move(answer), e.message);
    }
    return answer;
}

SoapAnswer SoapService::Download(SoapAnswer answer, const SoapCall& call) {
    std::FILE* stream = nullptr;
    auto file = AnswerFile::Create(&stream);
    if (!file) {
        return ServerFault(std::move(answer), "cannot create a temporary file for the answer");
    }
    bool written = false;
    int status = 0;
    try {
        m_storage.Read([&](Db& db) {
            status = AccessStatus(db, call.plant, call.pda);
            FileSink sink(stream);
            WriteDownloadAnswer(db, call.plant, call.pda, status, sink);
            written = sink.Flush();
            file->size = sink.Written();
        });
    } catch (const DbError& e) {
        std::fclose(stream);
        return ServerFault(std::move(answer), e.message);
    }
    std::fclose(stream);
    if (!written) {
        return ServerFault(std::move(answer), "cannot write the answer to a temporary file");
    }
    answer.status = std::to_string(status);
    answer.file = std::move(file);
    return answer;
}

}  // namespace laundry
