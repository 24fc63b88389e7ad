#pragma once

#include "Db.h"

#include <cstdint>
#include <string>
#include <vector>

namespace laundry {

// What one handheld request left for the office's list of devices. Each PDA
// has one row that every request updates in place: the list shows the last
// of each kind, never a growing log.
struct DeviceEvent {
    enum class Kind { Contact, Import, Export, Failure };
    Kind kind = Kind::Contact;
    std::string plant, pda;  // as the request gave them
    std::string at;          // UTC, 2026-03-04T10:30:00Z
    std::string operation;   // handshake, download, upload
    std::string failure;     // what went wrong, for a failure
    std::int64_t upload = 0; // an export's upload id
};

// Notes the event on the PDA's row. Codes that name no PDA of the laundry
// all share one row (plant and PDA code empty) that keeps the last such
// codes in its failure text, so guessed codes cannot grow the table.
void RecordDeviceEvent(Db& db, const DeviceEvent& event);

struct DeviceRow {
    std::string plant, pda, description, application;
    std::string contactAt, contact, importAt, exportAt, failureAt, failure;
    std::int64_t exportUpload = 0;
};
struct DeviceList {
    std::vector<DeviceRow> devices;  // the laundry's PDAs, by plant and code
    bool more = false;               // more PDAs than a page shows
    DeviceRow unknown;               // the last codes that named no PDA
};
inline constexpr std::size_t kDevicesPerPage = 500;

DeviceList LoadDevices(Db& db);
// The page at /devices; times in the server's local time.
std::string RenderDevices(const DeviceList& list);

}  // namespace laundry
