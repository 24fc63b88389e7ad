#include "SoapRequest.h"

#include "Text.h"

#include <pugixml.hpp>

#include <cstring>

namespace laundry {

namespace {

std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view localName) {
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName) {
            return child;
        }
    }
    return {};
}

std::string Text(const pugi::xml_node& node, std::string_view localName) {
    return Child(node, localName).text().get();
}

// Reads the numbers of an upload, remembering the first one that is not.
class NumberReader {
public:
    std::int64_t Id(const pugi::xml_node& node, std::string_view name) {
        const std::string text = Text(node, name);
        const auto value = ParseId(text);
        if (!value) {
            Fail(name, text);
        }
        return value.value_or(0);
    }
    void Fail(std::string_view name, const std::string& text) {
        if (m_error.empty()) {
            m_error = "upload element " + std::string(name) + " is not a number: '" + text + "'";
        }
    }
    std::string TakeError() { return std::move(m_error); }

private:
    std::string m_error;
};

template <class F>
void ForEachElement(const pugi::xml_node& array, F f) {
    for (auto item : array.children()) {
        if (item.type() == pugi::node_element) {
            f(item);
        }
    }
}

void ReadUpload(const pugi::xml_node& node, SoapCall* call) {
    NumberReader numbers;
    Upload& up = call->upload;
    up.countDate = Text(node, "countDate");
    up.custId = numbers.Id(node, "custID");
    up.dayNr = numbers.Id(node, "dayNr");
    up.routeId = numbers.Id(node, "routeID");
    ForEachElement(Child(node, "depts"), [&](const pugi::xml_node& deptNode) {
        UploadDept dept;
        dept.deptId = numbers.Id(deptNode, "deptID");
        dept.occ = numbers.Id(deptNode, "occ");
        ForEachElement(Child(deptNode, "cps"), [&](const pugi::xml_node& cpNode) {
            UploadCp cp;
            cp.cpId = numbers.Id(cpNode, "cpID");
            ForEachElement(Child(cpNode, "prds"), [&](const pugi::xml_node& prd) {
                UploadProduct product;
                product.allocated = numbers.Id(prd, "a");
                product.moved = Text(prd, "h");
                product.productId = numbers.Id(prd, "i");
                product.orderItem = Text(prd, "o");
                product.entered = Text(prd, "q");
                product.fixedOrder = Text(prd, "x");
                if (!product.entered.empty() && !ParseInt(product.entered)) {
                    numbers.Fail("q", product.entered);
                }
                cp.products.push_back(std::move(product));
            });
            dept.cps.push_back(std::move(cp));
        });
        up.depts.push_back(std::move(dept));
    });
    call->dataError = numbers.TakeError();
}

}  // namespace

bool ParseSoapCall(std::string_view body, SoapCall* call, std::string* fault) {
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(body.data(), body.size(), pugi::parse_default);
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
    const auto soapBody = Child(envelope, "Body");
    pugi::xml_node operation;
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
    call->plant = Text(operation, "String_1");
    call->pda = Text(operation, "String_2");
    call->version = Text(operation, "String_3");
    call->confirmation = Text(operation, "String_4");
    if (const auto upload = Child(operation, "Upload_5")) {
        ReadUpload(upload, call);
    }
    return true;
}

}  // namespace laundry
