#pragma once
// One answer of the groupware: the HTTP status and header, the body, and what was read from it.
#include <string>

#include <Poco/Net/HTTPResponse.h>

namespace Orvy {
namespace API {

class XmlElement;

class CybozuAPIBaseResponse : public Poco::Net::HTTPResponse {
public:
    CybozuAPIBaseResponse() = default;
    ~CybozuAPIBaseResponse() override;

    // Reads an answer body. Text that is not well-formed XML, that carries a document type
    // declaration or that nests too deeply raises a Poco::Exception.
    void parseBody(const std::string& text);

    // Reads the operation's result from the "soap:Body" element; false when it is not there.
    virtual bool readResult(const XmlElement* soapBody) = 0;

    const std::string& getBody() const { return body; }
    const std::string& getFaultCode() const { return faultCode; }
    const std::string& getErrorMessage() const { return errorMessage; }
    const std::string& getResult() const { return result; }
    bool isOk() const { return result == "ok"; }
    // The groupware sent a SOAP fault: it answered, and the answer was a refusal.
    bool isFault() const { return fault; }

protected:
    std::string body;
    std::string faultCode;
    std::string errorMessage;
    std::string result = "ng";

private:
    void readFault(const XmlElement* soapFault);
    void failParse();

    bool fault = false;
};

}  // namespace API
}  // namespace Orvy
