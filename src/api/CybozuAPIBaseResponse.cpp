#include "api/CybozuAPIBaseResponse.hpp"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/SAX/XMLReader.h>

#include "api/ApiTexts.hpp"
#include "api/XmlPath.hpp"
#include "api/XmlShapeGuard.hpp"
#include "app/CodePage.hpp"

namespace Orvy {
namespace API {

CybozuAPIBaseResponse::~CybozuAPIBaseResponse() = default;

void CybozuAPIBaseResponse::parseBody(const std::string& text) {
    body = text;
    checkXmlShape(body);
    Poco::XML::DOMParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(body);

    const Poco::XML::Element* soapBody = findElement(document, "soap:Envelope/soap:Body");
    if (!soapBody) {
        failParse();
        return;
    }
    if (const Poco::XML::Element* soapFault = firstChildElement(soapBody, "soap:Fault")) {
        readFault(soapFault);
        return;
    }
    if (readResult(soapBody)) {
        result = "ok";
    } else {
        failParse();
    }
}

void CybozuAPIBaseResponse::readFault(const Poco::XML::Element* soapFault) {
    fault = true;
    const Poco::XML::Element* code = findElement(soapFault, "soap:Detail/code");
    if (!code) {
        failParse();
        return;
    }
    const Poco::XML::Element* diagnosis = findElement(soapFault, "soap:Detail/diagnosis");
    faultCode = code->innerText();
    errorMessage = faultCode + ": " + (diagnosis ? utf8ToSjis(diagnosis->innerText()) : std::string());
}

void CybozuAPIBaseResponse::failParse() { errorMessage = apiTexts().responseParseFailed; }

}  // namespace API
}  // namespace Orvy
