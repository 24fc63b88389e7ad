/*
 * Turns a device's SOAP request body into a SoapCall. ParseSoapCall parses the XML with pugixml,
 * finds the envelope and the first element of its Body by local name, and copies the four string
 * parameters. When an Upload_5 element is present, ReadUpload walks depts, cps and prds into the
 * Upload tree. A request that is not a SOAP envelope with an operation becomes a fault and false.
 * Values the device could not have sent are gathered by one ValueReader, which keeps only the
 * first problem, and end up in dataError while the call still parses.
 */
#include "SoapRequest.h"

#include "Text.h"

#include <pugixml.hpp>

#include <cstring>
#include <set>

namespace laundry {

namespace {

// Strips any namespace prefix: "soap:Envelope" and "Envelope" both give "Envelope", so the request
// may use whatever prefixes it likes.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first element child with that local name, or a null node; pugixml lets a null node
// be read further, so callers chain Child, text() and children() without checks.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view localName) {
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName) {
            return child;
        }
    }
    return {};
}

// A missing element, or one with no text, yields an empty string.
std::string Text(const pugi::xml_node& node, std::string_view localName) {
    return Child(node, localName).text().get();
}

// Reads the values of an upload, remembering the first one the device could
// not have sent: the whole upload is then a data error and nothing is stored.
class ValueReader {
public:
    // On a failed parse it records the problem and returns 0, so reading goes on and the tree
    // keeps its shape.
    std::int64_t Id(const pugi::xml_node& node, std::string_view name) {
        const std::string text = Text(node, name);
        const auto value = ParseId(text);
        if (!value) {
            Fail("upload element " + std::string(name) + " is not a number: '" + text + "'");
        }
        return value.value_or(0);
    }
    // A whole number the device writes with "%d" or "%.0f", within its range.
    std::int64_t Number(const pugi::xml_node& node, std::string_view name, std::int64_t low,
                        std::int64_t high) {
        // Goes through Id, so "x" is reported as not a number; the 0 returned for it may also be
        // out of range, but Fail keeps only that first message. For dayNr "9", with range 1 to 7,
        // the message is "out of range: 9".
        const std::int64_t value = Id(node, name);
        if (value < low || value > high) {
            Fail("upload element " + std::string(name) + " is out of range: " +
                 std::to_string(value));
        }
        return value;
    }
    std::string YesNo(const pugi::xml_node& node, std::string_view name) {
        std::string text = Text(node, name);
        if (text != "Y" && text != "N") {
            Fail("upload element " + std::string(name) + " is neither Y nor N: '" + text + "'");
        }
        return text;
    }
    // Later failures are dropped, so the reported error is the first one met in document order.
    void Fail(std::string problem) {
        if (m_error.empty()) {
            m_error = std::move(problem);
        }
    }
    // Called once, at the end of ReadUpload.
    std::string TakeError() { return std::move(m_error); }

private:
    std::string m_error;
};

// Calls f for each element child in order, skipping text and comment nodes between them; a null
// array gives no calls.
template <class F>
void ForEachElement(const pugi::xml_node& array, F f) {
    for (auto item : array.children()) {
        if (item.type() == pugi::node_element) {
            f(item);
        }
    }
}

// YYYYMMDD of a real calendar day.
bool IsCountDate(std::string_view text) {
    // Anything but exactly eight ASCII digits is refused before stoi, so the conversions below
    // cannot throw.
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(4, 2)));
    const int day = std::stoi(std::string(text.substr(6, 2)));
    if (year < 1900 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A year divisible by 4 is leap unless it is divisible by 100 and not by 400, and only
    // February gains a day.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Fills call->upload completely even when values are bad, then sets call->dataError to the first
// problem or leaves it empty.
void ReadUpload(const pugi::xml_node& node, SoapCall* call) {
    ValueReader values;
    Upload& up = call->upload;
    up.countDate = Text(node, "countDate");
    if (!IsCountDate(up.countDate)) {
        values.Fail("upload count date is not a date YYYYMMDD: '" + up.countDate + "'");
    }
    up.custId = values.Id(node, "custID");
    up.dayNr = values.Number(node, "dayNr", 1, 7);
    up.routeId = values.Id(node, "routeID");
    // Shared across departments, so one consumption point id appearing under two departments is
    // refused too.
    std::set<std::int64_t> cpsSeen;
    ForEachElement(Child(node, "depts"), [&](const pugi::xml_node& deptNode) {
        UploadDept dept;
        dept.deptId = values.Id(deptNode, "deptID");
        dept.occ = values.Number(deptNode, "occ", 0, kMaxOcc);
        ForEachElement(Child(deptNode, "cps"), [&](const pugi::xml_node& cpNode) {
            UploadCp cp;
            cp.cpId = values.Id(cpNode, "cpID");
            // The device sends each consumption point once; two sets of
            // lines for one cannot both be its count.
            if (!cpsSeen.insert(cp.cpId).second) {
                values.Fail("upload holds consumption point " + std::to_string(cp.cpId) +
                            " twice");
            }
            ForEachElement(Child(cpNode, "prds"), [&](const pugi::xml_node& prd) {
                UploadProduct product;
                product.allocated = values.Number(prd, "a", -1, kMaxAllocated);
                product.moved = values.YesNo(prd, "h");
                product.productId = values.Id(prd, "i");
                product.orderItem = values.YesNo(prd, "o");
                product.entered = Text(prd, "q");
                product.fixedOrder = values.YesNo(prd, "x");
                // An empty quantity is allowed and kept as is; otherwise it must parse as an
                // integer within plus or minus kMaxEntry, so "-12" passes and "10000" fails.
                if (!product.entered.empty()) {
                    const auto q = ParseInt(product.entered);
                    if (!q) {
                        values.Fail("upload element q is not a number: '" + product.entered +
                                    "'");
                    } else if (*q < -kMaxEntry || *q > kMaxEntry) {
                        values.Fail("upload element q is out of range: " + product.entered);
                    }
                }
                cp.products.push_back(std::move(product));
            });
            dept.cps.push_back(std::move(cp));
        });
        up.depts.push_back(std::move(dept));
    });
    call->dataError = values.TakeError();
}

}  // namespace

bool ParseSoapCall(std::string_view body, SoapCall* call, std::string* fault) {
    pugi::xml_document doc;
    // Checked on the raw bytes before parsing; the result is used only at the end.
    const bool utf8 = IsUtf8(body);
    const auto parsed = doc.load_buffer(body.data(), body.size(), pugi::parse_default);
    // The fault names pugixml's description of the problem and the byte offset where it was found.
    if (!parsed) {
        *fault = std::string("request is not well-formed XML: ") + parsed.description() +
                 " at byte " + std::to_string(parsed.offset);
        return false;
    }
    const auto envelope = doc.document_element();
    if (LocalName(envelope) != "Envelope") {
        *fault = "request is not a SOAP envelope";
        return false;
    }
    // If Body is missing, soapBody is a null node with no children, and the request is refused as
    // holding no operation.
    const auto soapBody = Child(envelope, "Body");
    pugi::xml_node operation;
    // The operation is the first element of Body; any later elements are ignored.
    for (auto child : soapBody.children()) {
        if (child.type() == pugi::node_element) {
            operation = child;
            break;
        }
    }
    if (!operation) {
        *fault = "SOAP body holds no operation";
        return false;
    }
    call->operation = std::string(LocalName(operation));
    // Read for every operation; a parameter not sent is an empty string.
    call->plant = Text(operation, "String_1");
    call->pda = Text(operation, "String_2");
    call->version = Text(operation, "String_3");
    call->confirmation = Text(operation, "String_4");
    // Upload_5 is read whatever the operation is named.
    if (const auto upload = Child(operation, "Upload_5")) {
        ReadUpload(upload, call);
    }
    // Readers downstream take the stored texts as UTF-8.
    if (!utf8 && call->operation == "mervoTransferCounts5") {
        call->dataError = "request is not UTF-8 text";
    }
    return true;
}

}  // namespace laundry
