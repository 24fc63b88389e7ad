/*
 * Builds the XML texts the SOAP service sends: the envelope opening shared by every answer, an
 * answer carrying one integer result, a fault, and the service description. Each one is a plain
 * string joined from fixed pieces. Only values that come from outside are escaped; element names
 * and fault codes go in as the caller gives them.
 */
#include "SoapText.h"

#include "Text.h"

namespace laundry {

// Declares the env, xsd, xsi, enc and ns0 prefixes once, so the xsi:type attribute in ResultAnswer
// and the ns0: and env: elements of every answer resolve.
std::string SoapEnvelopeStart() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:ns0=\"urn:Orvik\""
           " env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n";
}

// ResultAnswer("Foo", 6) yields the envelope start, then <env:Body><ns0:Foo><result
// xsi:type="xsd:int">6</result></ns0:Foo></env:Body> and the closing tag. responseElement goes in
// unescaped, so it must be a bare element name.
std::string ResultAnswer(std::string_view responseElement, int result) {
    std::string text = SoapEnvelopeStart();
    text += "<env:Body><ns0:";
    text += responseElement;
    text += "><result xsi:type=\"xsd:int\">" + std::to_string(result) + "</result></ns0:";
    text += responseElement;
    text += "></env:Body>\n</env:Envelope>\n";
    return text;
}

std::string FaultAnswer(std::string_view code, std::string_view message) {
    std::string text = SoapEnvelopeStart();
    text += "<env:Body><env:Fault><faultcode>env:";
    text += code;
    // The message is escaped and the code is not: the code follows the env: prefix inside
    // faultcode, so it must be a bare name.
    text += "</faultcode><faultstring>" + EscapeXml(message) +
            "</faultstring></env:Fault></env:Body>\n</env:Envelope>\n";
    return text;
}

std::string ServiceDescription(std::string_view endpointUrl) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions name="OrvikWebService2" targetNamespace="urn:Orvik"
    xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:tns="urn:Orvik"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/">
  <message name="OrvikServerConnect"/>
  <message name="OrvikServerConnectResponse"><part name="result" type="xsd:int"/></message>
  <message name="mervoTransferFixedInfo5">
    <part name="String_1" type="xsd:string"/><part name="String_2" type="xsd:string"/>
    <part name="String_3" type="xsd:string"/>
  </message>
  <message name="mervoTransferFixedInfo5Response"><part name="result" type="tns:MervoDownload"/></message>
  <message name="mervoTransferCounts5">
    <part name="String_1" type="xsd:string"/><part name="String_2" type="xsd:string"/>
    <part name="String_3" type="xsd:string"/><part name="String_4" type="xsd:string"/>
    <part name="Upload_5" type="tns:Upload"/>
  </message>
  <message name="mervoTransferCounts5Response"><part name="result" type="xsd:int"/></message>
  <portType name="OrvikWebService2">
    <operation name="OrvikServerConnect"><input message="tns:OrvikServerConnect"/><output message="tns:OrvikServerConnectResponse"/></operation>
    <operation name="mervoTransferFixedInfo5"><input message="tns:mervoTransferFixedInfo5"/><output message="tns:mervoTransferFixedInfo5Response"/></operation>
    <operation name="mervoTransferCounts5"><input message="tns:mervoTransferCounts5"/><output message="tns:mervoTransferCounts5Response"/></operation>
  </portType>
  <binding name="OrvikWebService2Binding" type="tns:OrvikWebService2">
    <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  </binding>
  <service name="OrvikWebService2">
    <port name="OrvikWebService2Port" binding="tns:OrvikWebService2Binding">
      <soap:address location=")";
    // EscapeHtml rather than EscapeXml: the URL sits inside a double-quoted attribute, and only
    // EscapeHtml turns a quote into &quot; so the URL cannot end the attribute early.
    text += EscapeHtml(endpointUrl);
    text += R"("/>
    </port>
  </service>
</definitions>
)";
    return text;
}

}  // namespace laundry
