#pragma once

#include <string>
#include <string_view>

namespace laundry {

// The XML declaration and the envelope start tag of every answer.
std::string SoapEnvelopeStart();
// A whole answer whose body holds the operation's response element with an
// integer result (handshake and upload).
std::string ResultAnswer(std::string_view responseElement, int result);
// A SOAP 1.1 fault; code is "Client" or "Server".
std::string FaultAnswer(std::string_view code, std::string_view message);
// The service description: the answer to the probe and to GET ...?WSDL.
std::string ServiceDescription(std::string_view endpointUrl);

}  // namespace laundry
