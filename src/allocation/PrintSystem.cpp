/*
 * Implements CPrintSystem over libcups, and provides the accessor that returns an installed
 * implementation or a function-local libcups one. FindQueue reads a destination's options and
 * default medium. Submit streams a PDF as one job and cancels that job when the server rejects the
 * document. StateOf finds a job among all of the queue's jobs. The free helpers classify and name
 * JobState values for the system-printer backend.
 */
#include "allocation/PrintSystem.h"

#include <cups/cups.h>

namespace {

// libcups with the user's or the system's CUPS server.
class CCupsPrintSystem : public CPrintSystem {
public:
    // An empty name passes nullptr, so libcups returns the default destination, and queue->name
    // then gets that destination's actual name. Without a usable default medium, the size and
    // margin fields keep their Queue defaults.
    bool FindQueue(const QString& name, Queue* queue, QString* error) override {
        const QByteArray wanted = name.toUtf8();
        cups_dest_t* dest =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : wanted.constData(),
                             nullptr);
        if (!dest) {
            *error = name.isEmpty() ? QStringLiteral("No printer is installed.")
                                    : QStringLiteral("Printer \"%1\" not found.").arg(name);
            return false;
        }
        const auto option = [dest](const char* key) {
            return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options));
        };
        queue->name = QString::fromUtf8(dest->name);
        // Missing options read as empty strings. So a queue that reports no accepting flag counts
        // as accepting, and one with no printer-state counts as not stopped.
        queue->accepting = option("printer-is-accepting-jobs") != QLatin1String("false");
        // printer-state is the IPP enum written as text, and 5 is its stopped value.
        queue->stopped = option("printer-state") == QLatin1String("5");
        queue->reasons = option("printer-state-reasons");
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size;
            // Zero or missing sizes keep the defaults. Example: a width of 21590 hundredths of a
            // millimetre becomes 21590 / 2540 = 8.5 inches.
            if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
                size.length > 0) {
                // libcups measures media in hundredths of a millimetre.
                constexpr double kPerInch = 2540.0;
                queue->width = size.width / kPerInch;
                queue->length = size.length / kPerInch;
                queue->left = size.left / kPerInch;
                queue->top = size.top / kPerInch;
                queue->right = size.right / kPerInch;
                queue->bottom = size.bottom / kPerInch;
            }
            cupsFreeDestInfo(info);
        }
        // cupsGetNamedDest gives a single destination, so it is freed as an array of one.
        cupsFreeDests(1, dest);
        return true;
    }

    // Creates the job, starts its only document (last_document 1), writes the PDF and finishes the
    // document. After any failure the created job is cancelled and 0 is returned, so the queue
    // does not keep an empty or partial job.
    int Submit(const QString& queue, const QString& title, const QByteArray& pdf,
               QString* error) override {
        const QByteArray name = queue.toUtf8();
        const QByteArray jobTitle = title.toUtf8();
        const int job =
            cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
        if (job == 0) {
            *error = LastError();
            return 0;
        }
        bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job,
                                      jobTitle.constData(), CUPS_FORMAT_PDF,
                                      1) == HTTP_STATUS_CONTINUE;
        if (sent)
            sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) ==
                   HTTP_STATUS_CONTINUE;
        // Finishing also reads the answer of a failed write.
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        // IPP statuses up to IPP_STATUS_OK_CONFLICTING are successful variants; anything above is
        // a failure.
        if (!sent || status > IPP_STATUS_OK_CONFLICTING) {
            *error = LastError();
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
            return 0;
        }
        return job;
    }

    // Asks for all jobs of the queue, completed ones included, from every user. The result is
    // Unknown when the id is not in the list, including when the request yields no jobs.
    JobState StateOf(const QString& queue, int jobId) override {
        const QByteArray name = queue.toUtf8();
        cups_job_t* jobs = nullptr;
        const int count =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
        JobState state = JobState::Unknown;
        for (int i = 0; i < count; ++i)
            if (jobs[i].id == jobId)
                state = FromIpp(jobs[i].state);
        cupsFreeJobs(count, jobs);
        return state;
    }

private:
    // Formats libcups's last message followed by the IPP status name in parentheses.
    static QString LastError() {
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(cupsLastErrorString()),
                                              QString::fromUtf8(ippErrorString(cupsLastError())));
    }
    // Any state not listed maps to Unknown.
    static JobState FromIpp(ipp_jstate_t state) {
        switch (state) {
            case IPP_JSTATE_PENDING:
                return JobState::Pending;
            case IPP_JSTATE_HELD:
                return JobState::Held;
            case IPP_JSTATE_PROCESSING:
                return JobState::Processing;
            case IPP_JSTATE_STOPPED:
                return JobState::Stopped;
            case IPP_JSTATE_CANCELED:
                return JobState::Canceled;
            case IPP_JSTATE_ABORTED:
                return JobState::Aborted;
            case IPP_JSTATE_COMPLETED:
                return JobState::Completed;
        }
        return JobState::Unknown;
    }
};

// Not owned; nullptr selects the libcups instance.
CPrintSystem* g_installed = nullptr;

}  // namespace

// The libcups instance is built on first use and lives until exit. An installed system must stay
// alive as long as it is installed.
CPrintSystem& PrintSystem() {
    static CCupsPrintSystem cups;
    return g_installed ? *g_installed : cups;
}

void SetPrintSystem(CPrintSystem* system) {
    g_installed = system;
}

// Unknown, Pending, Held, Processing and Completed are not failures, so a job that is still
// queued, or not found, passes.
bool JobFailed(CPrintSystem::JobState state) {
    using S = CPrintSystem::JobState;
    return state == S::Stopped || state == S::Canceled || state == S::Aborted;
}

QString JobStateName(CPrintSystem::JobState state) {
    using S = CPrintSystem::JobState;
    switch (state) {
        case S::Pending:
            return QStringLiteral("pending");
        case S::Held:
            return QStringLiteral("held");
        case S::Processing:
            return QStringLiteral("processing");
        case S::Stopped:
            return QStringLiteral("stopped");
        case S::Canceled:
            return QStringLiteral("canceled");
        case S::Aborted:
            return QStringLiteral("aborted");
        case S::Completed:
            return QStringLiteral("completed");
        case S::Unknown:
            break;
    }
    return QStringLiteral("unknown");
}
