#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace laundry {

// One product line of an upload, as the device sends it.
struct UploadProduct {
    std::int64_t productId = 0;  // i
    std::string orderItem;       // o: "Y" order item, "N" count item
    std::string entered;         // q: the quantity typed, as text; may be empty
    std::string fixedOrder;      // x
    std::string moved;           // h: "Y" when the CP's product order was changed
    std::int64_t allocated = 0;  // a: -1 when none was entered
};

struct UploadCp {
    std::int64_t cpId = 0;
    std::vector<UploadProduct> products;
};

struct UploadDept {
    std::int64_t deptId = 0;
    std::int64_t occ = 0;
    std::vector<UploadCp> cps;
};

struct Upload {
    std::string countDate;
    std::int64_t custId = 0;
    std::int64_t dayNr = 0;
    std::int64_t routeId = 0;
    std::vector<UploadDept> depts;
};

// What the device's entry fields let through: a count or order entry has at
// most four digits and a sign, an occupancy three digits, an allocated
// quantity five digits (or -1, none entered).
inline constexpr std::int64_t kMaxEntry = 9999;
inline constexpr std::int64_t kMaxOcc = 999;
inline constexpr std::int64_t kMaxAllocated = 99999;

// A request as read from its XML: the operation and its parameters.
struct SoapCall {
    std::string operation;                          // local name of the body's first element
    std::string plant, pda, version, confirmation;  // String_1 .. String_4
    Upload upload;                                  // mervoTransferCounts5 only
    // Not empty when the request is well-formed SOAP but the upload holds
    // what the device cannot send (a number that is not one or out of its
    // range, a malformed date, a consumption point twice, text that is not
    // UTF-8): a data error, and what was wrong.
    std::string dataError;
};

// Parses a SOAP request with a real XML parser. Prefixes do not matter, only
// local names. False with *fault set when the text is not a SOAP envelope
// with a body holding an operation element.
bool ParseSoapCall(std::string_view body, SoapCall* call, std::string* fault);

}  // namespace laundry
