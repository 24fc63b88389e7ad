/*
 * Records what each handheld request did into one activity row per PDA and renders those rows as
 * the office's devices page. RecordDeviceEvent checks the codes against the pdas master data and
 * moves unknown codes onto one shared row. It then upserts so that only the event kind's columns
 * can move forward in time. LoadDevices reads the PDAs with their activity, plus the shared row,
 * inside one snapshot. RenderDevices turns that list into escaped HTML with local times.
 */
#include "Devices.h"

#include "OfficePages.h"
#include "Received.h"
#include "Text.h"

namespace laundry {

namespace {

// A code the laundry does not know comes from the client: shown only as
// printable ASCII and cut short.
std::string ShownCode(const std::string& code) {
    std::string out;
    // Keeps at most 40 bytes and turns every byte outside 0x20..0x7e into '?', non-ASCII bytes
    // included; a 50-byte code becomes its first 40 shown bytes plus "...".
    for (const char ch : code.substr(0, 40)) {
        out += ch >= 0x20 && ch < 0x7f ? ch : '?';
    }
    return out + (code.size() > 40 ? "..." : "");
}

}  // namespace

void RecordDeviceEvent(Db& db, const DeviceEvent& event) {
    Stmt known(db, "SELECT 1 FROM pdas WHERE plant_code = ? AND code = ?");
    // Step reports whether the pair is in pdas; only then does the event go onto a row of its own.
    const bool isKnown = known.Bind(1, event.plant).Bind(2, event.pda).Step();
    std::string plant = event.plant, pda = event.pda, failure = event.failure;
    if (!isKnown) {
        if (event.kind != DeviceEvent::Kind::Failure) {
            return;  // only a failure can come of codes the laundry does not know
        }
        // Empty codes send the upsert to the single row keyed ('', ''), which LoadDevices reads
        // back as the unknown entry. The rejected codes survive only inside the failure text, as
        // plant "X", PDA "Y": reason.
        plant.clear();
        pda.clear();
        failure = "plant \"" + ShownCode(event.plant) + "\", PDA \"" + ShownCode(event.pda) +
                  "\": " + event.failure;
    }
    using Kind = DeviceEvent::Kind;
    // Gives the event time for the column of the event's own kind and '' for the others. Since ''
    // is never greater than a stored time, the CASEs keep those columns: an Import at T binds
    // import_at T and export_at and failure_at ''.
    const auto when = [&](Kind kind) { return event.kind == kind ? event.at : std::string(); };
    // Only the columns of this kind of event change, and only forward in
    // time: a note made once an answer has gone out can reach the writer
    // after a later request's own note. An empty time is older than any.
    Stmt upsert(db,
                "INSERT INTO pda_activity(plant_code, pda_code, contact_at, contact, import_at, "
                "export_at, export_upload, failure_at, failure) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(plant_code, pda_code) DO UPDATE SET "
                "contact_at = CASE WHEN excluded.contact_at >= pda_activity.contact_at "
                "THEN excluded.contact_at ELSE pda_activity.contact_at END, "
                "contact = CASE WHEN excluded.contact_at >= pda_activity.contact_at "
                "THEN excluded.contact ELSE pda_activity.contact END, "
                "import_at = CASE WHEN excluded.import_at >= pda_activity.import_at "
                "THEN excluded.import_at ELSE pda_activity.import_at END, "
                "export_at = CASE WHEN excluded.export_at >= pda_activity.export_at "
                "THEN excluded.export_at ELSE pda_activity.export_at END, "
                "export_upload = CASE WHEN excluded.export_at <> '' AND "
                "excluded.export_at >= pda_activity.export_at "
                "THEN excluded.export_upload ELSE pda_activity.export_upload END, "
                "failure = CASE WHEN excluded.failure_at <> '' AND "
                "excluded.failure_at >= pda_activity.failure_at "
                "THEN excluded.failure ELSE pda_activity.failure END, "
                "failure_at = CASE WHEN excluded.failure_at >= pda_activity.failure_at "
                "THEN excluded.failure_at ELSE pda_activity.failure_at END");
    // contact_at and contact take every event's time and operation, so a request of any kind
    // counts as contact.
    upsert.Bind(1, plant).Bind(2, pda).Bind(3, event.at).Bind(4, event.operation);
    upsert.Bind(5, when(Kind::Import)).Bind(6, when(Kind::Export));
    // A non-export binds 0 here, but the upsert's export_at <> '' test keeps the stored upload id
    // for it.
    upsert.Bind(7, event.kind == Kind::Export ? event.upload : std::int64_t{0});
    upsert.Bind(8, when(Kind::Failure)).Bind(9, event.kind == Kind::Failure ? failure : "");
    upsert.Step();
}

DeviceList LoadDevices(Db& db) {
    DeviceList list;
    db.BeginSnapshot();
    try {
        Stmt rows(db,
                  "SELECT p.plant_code, p.code, p.description, p.application, "
                  "COALESCE(a.contact_at, ''), COALESCE(a.contact, ''), "
                  "COALESCE(a.import_at, ''), COALESCE(a.export_at, ''), "
                  "COALESCE(a.export_upload, 0), COALESCE(a.failure_at, ''), "
                  "COALESCE(a.failure, '') "
                  "FROM pdas p LEFT JOIN pda_activity a "
                  "ON a.plant_code = p.plant_code AND a.pda_code = p.code "
                  "ORDER BY p.plant_code, p.code LIMIT ?");
        // Asking for one row more than a page shows whether more PDAs exist without a count query.
        // With 501 PDAs the loop keeps 500 and sets more.
        rows.Bind(1, static_cast<std::int64_t>(kDevicesPerPage + 1));
        while (rows.Step()) {
            if (list.devices.size() == kDevicesPerPage) {
                list.more = true;
                break;
            }
            // The Text and Int indexes follow DeviceRow's member order: failureAt and failure are
            // columns 9 and 10, and exportUpload, column 8, comes last.
            list.devices.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3),
                                    rows.Text(4), rows.Text(5), rows.Text(6), rows.Text(7),
                                    rows.Text(9), rows.Text(10), rows.Int(8)});
        }
        // The join above starts from pdas, so the shared row for unknown codes is read here on its
        // own.
        Stmt unknown(db,
                     "SELECT failure_at, failure FROM pda_activity "
                     "WHERE plant_code = '' AND pda_code = ''");
        if (unknown.Step()) {
            list.unknown.failureAt = unknown.Text(0);
            list.unknown.failure = unknown.Text(1);
        }
    } catch (...) {
        // The snapshot ends with Rollback on any exception and with COMMIT on success, so the page
        // and the unknown entry come from one read.
        db.Rollback();
        throw;
    }
    db.Exec("COMMIT");
    return list;
}

std::string RenderDevices(const DeviceList& list) {
    auto time = [](const std::string& utc) {
        // An empty time means the event never happened and shows as "never" rather than a
        // converted time.
        return utc.empty() ? std::string("never") : EscapeHtml(LocalTime(utc));
    };
    std::string body =
        "<h1>Devices</h1>\n<p class=\"lead\">The last request of each PDA; times are the "
        "server's local time.</p>\n<table class=\"devices\"><thead><tr><th>PDA</th>"
        "<th>Description</th><th>Last contact</th><th>Last import</th><th>Last export</th>"
        "<th>Last failure</th></tr></thead><tbody>\n";
    for (const auto& d : list.devices) {
        // Rows whose application is not the expected one get a pending note naming it; an upload
        // id of 0 shows nothing.
        body += "<tr data-pda=\"" + EscapeHtml(d.pda) + "\"><td>" + EscapeHtml(d.plant) + " / " +
                EscapeHtml(d.pda) + "</td><td>" + EscapeHtml(d.description) +
                (d.application == "Mervo" ? ""
                                          : " <span class=\"pending\">application " +
                                                EscapeHtml(d.application) + "</span>") +
                "</td><td class=\"contact\">" + time(d.contactAt) +
                (d.contact.empty() ? "" : " (" + EscapeHtml(d.contact) + ")") +
                "</td><td class=\"import\">" + time(d.importAt) + "</td><td class=\"export\">" +
                time(d.exportAt) +
                (d.exportUpload ? " (upload " + std::to_string(d.exportUpload) + ")" : "") +
                "</td><td class=\"failure\">" +
                (d.failureAt.empty() ? std::string("none")
                                     : time(d.failureAt) + ": " + EscapeHtml(d.failure)) +
                "</td></tr>\n";
    }
    body += "</tbody></table>\n";
    if (list.devices.empty()) {
        body += "<p class=\"lead\">The master data holds no PDA.</p>\n";
    }
    if (list.more) {
        body += "<p class=\"lead\">Only the first " + std::to_string(kDevicesPerPage) +
                " PDAs are shown.</p>\n";
    }
    // The unknown-codes line appears only after some request has used codes that name no PDA.
    if (!list.unknown.failureAt.empty()) {
        body += "<p class=\"unknown-codes\">Last request with codes that name no PDA: " +
                time(list.unknown.failureAt) + ", " + EscapeHtml(list.unknown.failure) + "</p>\n";
    }
    return OfficePage("Laundry server: devices", body);
}

}  // namespace laundry
