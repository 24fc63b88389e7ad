/*
 * Builds the text of the three SOAP requests by plain string concatenation. CSoapRequest keeps
 * head, body and trailer in separate strings: StartEnvelope and EndEnvelope set head and trailer,
 * StartBody resets the body, elements are appended in call order, and Compose joins the parts into
 * the message. StartOperation and EndOperation wrap an operation element, and the Build functions
 * place their parameters between them. The upload walks the customer data department by CP by
 * product, writing only started CPs and departments that have one.
 */
#include "server/CSoapRequest.h"

#include "store/CCustomerData.h"
#include "store/TextUtil.h"

using namespace Qt::Literals::StringLiterals;

QString OrvikNamespace() {
    return u"urn:Orvik"_s;
}
QString OrvikPrefix() {
    return u"ns0"_s;
}
QString HandshakeAction() {
    return u"OrvikServerConnect"_s;
}
QString UploadAction() {
    return u"mervoTransferCounts5"_s;
}

QString DownloadAction() {
    return u"mervoTransferFixedInfo5"_s;
}
QString ProtocolVersion() {
    return u"7.03"_s;
}

// Assigns rather than appends, so a second call replaces the head instead of doubling it.
bool CSoapRequest::StartEnvelope(const QString& encoding) {
    m_head = u"<?xml version=\"1.0\" encoding=\""_s + (encoding.isEmpty() ? u"utf-8"_s : encoding) +
             u"\" ?>"_s;
    m_head +=
        u"<soap:Envelope"_s
        u" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""_s
        u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""_s
        u" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""_s
        u" soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""_s
        u" xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"_s;
    return true;
}

// Only sets the trailer; it reaches the message when Compose runs, in whatever order the parts
// were set.
bool CSoapRequest::EndEnvelope() {
    m_trailer = u"</soap:Envelope>"_s;
    return true;
}

bool CSoapRequest::StartBody() {
    m_body = u"<soap:Body>"_s;
    return true;
}

bool CSoapRequest::EndBody() {
    m_body += u"</soap:Body>"_s;
    return true;
}

// The name is appended raw, which is how callers add attributes such as xsi:type. Example: ("Op",
// "urn:x", "ns0") gives <ns0:Op xmlns:ns0="urn:x">, and ("Op", "urn:x", "") gives <Op
// xmlns="urn:x">.
bool CSoapRequest::StartElement(const QString& name, const QString& nameSpace,
                                const QString& prefix) {
    m_body += u'<';
    if (!prefix.isEmpty())
        m_body += prefix + u':';
    m_body += name;
    if (!nameSpace.isEmpty()) {
        m_body += u" xmlns"_s;
        if (!prefix.isEmpty())
            m_body += u':' + prefix;
        m_body += u"=\""_s + nameSpace + u'"';
    }
    m_body += u'>';
    return true;
}

bool CSoapRequest::EndElement(const QString& name, const QString& prefix) {
    m_body += u"</"_s;
    if (!prefix.isEmpty())
        m_body += prefix + u':';
    m_body += name + u'>';
    return true;
}

bool CSoapRequest::AddText(const QString& text) {
    m_body += text;
    return true;
}

// Every caller here passes an empty prefix, so the start and end tags carry the same name.
bool CSoapRequest::AddElement(const QString& name, const QString& nameSpace, const QString& prefix,
                              const QString& text) {
    return StartElement(name, nameSpace, prefix) && AddText(text) && EndElement(name);
}

// Must come after EndBody and EndEnvelope; the empty header adds nothing.
bool CSoapRequest::Compose() {
    m_message = m_head + m_header + m_body + m_trailer;
    return true;
}

namespace {

// An element holding a text of ours: escaped, so that a plant code with an
// "&" still makes a well-formed request.
bool AddTextElement(CSoapRequest& r, const QString& name, const QString& text) {
    return r.AddElement(name, QString(), QString(), EscapeXml(text));
}

// IDs and quantities held as doubles are written through FormatNumber with 0 as its second
// argument.
bool AddNumberElement(CSoapRequest& r, const QString& name, double value) {
    return r.AddElement(name, QString(), QString(), FormatNumber(value, 0));
}

bool StartOperation(CSoapRequest& r, const QString& operation, const QString& nameSpace,
                    const QString& prefix) {
    // StartBody resets the body, so the operation element has to follow it; the head is set
    // separately and is kept.
    return r.StartEnvelope() && r.StartBody() && r.StartElement(operation, nameSpace, prefix);
}

bool EndOperation(CSoapRequest& r, const QString& operation, const QString& prefix) {
    // Closes in the reverse order of StartOperation and then composes, leaving Message ready to
    // send.
    return r.EndElement(operation, prefix) && r.EndBody() && r.EndEnvelope() && r.Compose();
}

bool AddStrings(CSoapRequest& r, const QString& plantCode, const QString& pda,
                const QString& version) {
    return AddTextElement(r, u"String_1"_s, plantCode) && AddTextElement(r, u"String_2"_s, pda) &&
           AddTextElement(r, u"String_3"_s, version);
}

// The CP's products are loaded from file before Products() is read; an unstarted CP writes nothing
// and answers true, so the caller's loop goes on.
bool AddCP(CSoapRequest& r, CCustomerData& data, const CDept& dept, CCP& cp) {
    // A moved product makes the server take the whole order of the CP anew.
    const bool moved = cp.AnySequenceChanged();
    if (!cp.IsStarted(true))
        return true;
    data.LoadProducts(dept.DeptID, cp.CPID);
    bool ok =
        r.StartElement(u"CPU"_s) && AddNumberElement(r, u"cpID"_s, cp.CPID) &&
        r.StartElement(u"prds xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:PrdU[]\""_s);
    for (const auto& p : cp.Products()) {
        if (!ok)
            break;
        // A product is left out when its q is empty, its aq is not positive (NaN included) and
        // nothing in the CP moved; once anything moved, every product is sent, each with h = Y.
        if (p->q.isEmpty() && !moved && !(p->aq > 0))
            continue;
        ok = r.StartElement(u"PrdU"_s) && AddNumberElement(r, u"a"_s, p->aq) &&
             AddTextElement(r, u"h"_s, moved ? u"Y"_s : u"N"_s) &&
             AddNumberElement(r, u"i"_s, p->i) && AddTextElement(r, u"o"_s, p->o) &&
             AddTextElement(r, u"q"_s, p->q) && AddTextElement(r, u"x"_s, p->x) &&
             r.EndElement(u"PrdU"_s);
    }
    // After a failed step the closing tags are skipped and false is passed up.
    return ok && r.EndElement(u"prds"_s) && r.EndElement(u"CPU"_s);
}

}  // namespace

// dayNr goes through QString::number, so 3 is written as 3; custID and routeID go through
// AddNumberElement.
bool AddUploadStructure(CSoapRequest& r, CCustomerData& data, const UploadKeys& keys) {
    bool ok =
        r.StartElement(u"Upload_5"_s) && AddTextElement(r, u"countDate"_s, data.CountDate) &&
        AddNumberElement(r, u"custID"_s, keys.custId) &&
        r.AddElement(u"dayNr"_s, QString(), QString(), QString::number(keys.dayNr)) &&
        r.StartElement(u"depts xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:DeptU[]\""_s);
    for (const auto& dept : data.Depts()) {
        if (!ok)
            break;
        // A department whose CPs are all unstarted is left out, so no empty DeptU is sent.
        if (!dept->AnyCPStarted(true))
            continue;
        ok = r.StartElement(u"DeptU"_s) &&
             r.StartElement(u"cps xsi:type=\"soap-enc:Array\" soap-enc:arrayType=\"ns0:CPU[]\""_s);
        for (const auto& cp : dept->CPs()) {
            if (!ok)
                break;
            ok = AddCP(r, data, *dept, *cp);
        }
        // deptID and occ follow the cps array inside DeptU, just as routeID follows depts inside
        // Upload_5.
        ok = ok && r.EndElement(u"cps"_s) && AddNumberElement(r, u"deptID"_s, dept->DeptID) &&
             r.AddElement(u"occ"_s, QString(), QString(), QString::number(dept->Occ)) &&
             r.EndElement(u"DeptU"_s);
    }
    return ok && r.EndElement(u"depts"_s) && AddNumberElement(r, u"routeID"_s, keys.routeId) &&
           r.EndElement(u"Upload_5"_s);
}

// Carries no parameters: with the defaults the body holds only <ns0:OrvikServerConnect
// xmlns:ns0="urn:Orvik"></ns0:OrvikServerConnect>.
bool BuildHandshakeRequest(CSoapRequest& r, const QString& nameSpace, const QString& prefix) {
    return StartOperation(r, HandshakeAction(), nameSpace, prefix) &&
           EndOperation(r, HandshakeAction(), prefix);
}

bool BuildDownloadRequest(CSoapRequest& r, const QString& operation, const QString& nameSpace,
                          const QString& prefix, const QString& plantCode, const QString& pda,
                          const QString& version) {
    return StartOperation(r, operation, nameSpace, prefix) &&
           AddStrings(r, plantCode, pda, version) && EndOperation(r, operation, prefix);
}

// String_4 carries the confirmation text, between the three shared strings and Upload_5.
bool BuildUploadRequest(CSoapRequest& r, const QString& operation, const QString& nameSpace,
                        const QString& prefix, const QString& plantCode, const QString& pda,
                        const QString& version, const QString& confirmation, CCustomerData& data,
                        const UploadKeys& keys) {
    return StartOperation(r, operation, nameSpace, prefix) &&
           AddStrings(r, plantCode, pda, version) &&
           AddTextElement(r, u"String_4"_s, confirmation) && AddUploadStructure(r, data, keys) &&
           EndOperation(r, operation, prefix);
}
