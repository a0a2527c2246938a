/*
 * Parses one answer body into the response fields. The body is kept, its shape is checked, and it
 * is read as XML; then the SOAP body gives either a fault, the subclass's readResult, or a
 * parse-failure message. Because result starts as "ng", only a readResult that returns true makes
 * isOk() true.
 */
#include "api/CybozuAPIBaseResponse.hpp"

#include "api/ApiTexts.hpp"
#include "api/XmlPath.hpp"
#include "api/XmlShapeGuard.hpp"
#include "api/XmlTree.hpp"
#include "app/CodePage.hpp"

namespace Orvy {
namespace API {

CybozuAPIBaseResponse::~CybozuAPIBaseResponse() = default;

void CybozuAPIBaseResponse::parseBody(const std::string& text) {
    body = text;
    checkXmlShape(body);
    const XmlTree document(body);

    const XmlElement* soapBody = findElement(document.documentNode(), "soap:Envelope/soap:Body");
    if (!soapBody) {
        failParse();
        return;
    }
    if (const XmlElement* soapFault = firstChildElement(soapBody, "soap:Fault")) {
        readFault(soapFault);
        return;
    }
    if (readResult(soapBody)) {
        result = "ok";
    } else {
        failParse();
    }
}

void CybozuAPIBaseResponse::readFault(const XmlElement* soapFault) {
    // This is set before the code is looked up, so a fault without soap:Detail/code still reports
    // isFault(), with an empty fault code and the parse-failure message.
    fault = true;
    const XmlElement* code = findElement(soapFault, "soap:Detail/code");
    if (!code) {
        failParse();
        return;
    }
    const XmlElement* diagnosis = findElement(soapFault, "soap:Detail/diagnosis");
    faultCode = code->innerText();
    errorMessage = faultCode + ": " + (diagnosis ? utf8ToSjis(diagnosis->innerText()) : std::string());
}

void CybozuAPIBaseResponse::failParse() { errorMessage = apiTexts().responseParseFailed; }

}  // namespace API
}  // namespace Orvy
