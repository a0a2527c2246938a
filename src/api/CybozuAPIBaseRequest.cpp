/*
 * Builds the SOAP request for one groupware API call: the HTTP headers and an XML envelope. The
 * envelope's header carries the user's credentials, a timestamp and the action, and its body holds
 * a parameters element that writeParameters fills. getApiKind picks the service path and page from
 * a fixed table, and getAction names the operation in three places. build sets the URI, the
 * headers, the body and the content length in one pass. Two free helpers turn a type code and a
 * yyyymmdd date into the forms that requests use.
 */
#include "api/CybozuAPIBaseRequest.hpp"

#include <ctime>
#include <sstream>
#include <stdexcept>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>
#include <Poco/XML/XMLWriter.h>

#include "api/ApiTexts.hpp"
#include "api/VendorConstants.hpp"
#include "app/Clock.hpp"
#include "app/CodePage.hpp"
#include "app/Settings.hpp"
#include "app/StringUtil.hpp"
#include "db/Path.hpp"

using Poco::AutoPtr;
using Poco::XML::Document;
using Poco::XML::Element;

namespace Orvy {
namespace API {
namespace {

// path is appended to kVendorNamespaceHost to form the namespace, and page becomes the value of
// the page query parameter in the URI.
struct ApiService {
    const char* path;
    const char* page;
};

// Indexed by the request kind (CybozuAPIBaseRequest::kBaseApi, ...).
const ApiService kServices[] = {
    {"/base/2008", "PApiBase"},
    {"/schedule/2008", "PApiSchedule"},
    {"/address/2008", "PApiAddress"},
    {"/workflow/2008", "PApiWorkflow"},
    {"/mail/2008", "PApiMail"},
    {"/message/2008", "PApiMessage"},
    {"/notification/2008", "PApiNotification"},
    {"/cbwebsrv/2008", "PApiCBWebSrv"},
    {"/star/2008", "PApiStar"},
    {"/todo/2008", "PApiToDo"},
    {"/memo/2008", "PApiMemo"},
    {"/util_api/2008", "PApiUtil"},
};

// A kind outside the twelve entries throws invalid_argument with the CP932 text. For example, 12
// throws, and 11 gives the util_api entry.
const ApiService& service(int kind) {
    if (kind < 0 || kind >= static_cast<int>(sizeof(kServices) / sizeof(kServices[0])))
        throw std::invalid_argument(apiTexts().badApiKind);
    return kServices[kind];
}

constexpr char kSoapEnvelopeNs[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kXsdNs[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kSecurityNs[] = "http://schemas.xmlsoap.org/ws/2002/12/secext";
constexpr char kUtilityNs[] = "http://schemas.xmlsoap.org/ws/2002/07/utility";
constexpr char kAddressingNs[] = "http://schemas.xmlsoap.org/ws/2003/03/addressing";
// This path is used when the settings file gives no base path, or an empty one.
constexpr char kDefaultBasePath[] = "/scripts/cbag";
constexpr char kUserAgentFormat[] = "brelvaro/%s";
constexpr char kVersion[] = "1.0";

// The AutoPtr takes the reference that createElement returns, and appendChild adds the parent's
// own reference, so the node outlives the returned pointer.
AutoPtr<Element> append(Document* document, Element* parent, const std::string& name) {
    AutoPtr<Element> child = document->createElement(name);
    parent->appendChild(child);
    return child;
}

void appendText(Document* document, Element* parent, const std::string& text) {
    AutoPtr<Poco::XML::Text> node = document->createTextNode(text);
    parent->appendChild(node);
}

// gmtime_r fills a UTC breakdown, which matches the Z suffix. Epoch 0 gives
// "1970-01-01T00:00:00Z": 20 characters plus the terminator fit in 32 bytes.
std::string utcText(std::time_t instant) {
    std::tm t{};
    gmtime_r(&instant, &t);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%SZ", &t);
    return buffer;
}

}  // namespace

// Only the HTTP version is set here; the method, the URI and the headers wait for build.
CybozuAPIBaseRequest::CybozuAPIBaseRequest(const Entity::DnNUser& u)
    : Poco::Net::HTTPRequest(Poco::Net::HTTPMessage::HTTP_1_1), user(u) {}

CybozuAPIBaseRequest::~CybozuAPIBaseRequest() = default;

// For the schedule kind, this gives kVendorNamespaceHost followed by "/schedule/2008". An unknown
// kind throws through service.
std::string CybozuAPIBaseRequest::getNamespace() const {
    return std::string(kVendorNamespaceHost) + service(getApiKind()).path;
}

std::string CybozuAPIBaseRequest::getPageName() const { return service(getApiKind()).page; }

void CybozuAPIBaseRequest::build() {
    // With no base path configured, the URI becomes, for example,
    // "/scripts/cbag/ag.exe?page=PApiSchedule".
    const std::string settings = DB::Path::getPath(DB::kPathSettingsFile);
    std::string basePath = getIniValue(settings, SettingsKey::SECTION, SettingsKey::BASE_PATH);
    if (basePath.empty()) basePath = kDefaultBasePath;
    setURI(basePath + "/ag.exe" + "?page=" + getPageName());
    setMethod(Poco::Net::HTTPRequest::HTTP_POST);
    set("Cache-Control", "no-cache");
    set("Content-Type", "application/soap+xml");
    set("Pragma", "no-cache");
    set("User-Agent", format(kUserAgentFormat, std::string(kVersion)));
    set("action", getAction());
    set("charset", "utf-8");
    setKeepAlive(true);

    // The soap: prefix of every element below relies on the xmlns:soap attribute declared on this
    // root.
    AutoPtr<Document> document = new Document;
    AutoPtr<Element> envelope = document->createElement("soap:Envelope");
    envelope->setAttribute("xmlns:soap", kSoapEnvelopeNs);
    envelope->setAttribute("xmlns:xsi", kXsiNs);
    envelope->setAttribute("xmlns:xsd", kXsdNs);
    document->appendChild(envelope);

    AutoPtr<Element> header = append(document, envelope, "soap:Header");
    AutoPtr<Element> security = append(document, header, "Security");
    security->setAttribute("soap:mustUnderstand", "1");
    security->setAttribute("xmlns", kSecurityNs);
    AutoPtr<Element> token = append(document, security, "UsernameToken");
    // The login name and password are converted from CP932 to UTF-8, matching the utf-8 charset
    // header.
    appendTextElement(document, token, "Username", sjisToUtf8(user.loginName));
    appendTextElement(document, token, "Password", sjisToUtf8(user.password));

    // Both stamps come from one clock read, so Expires is exactly 86400 seconds (one day) after
    // Created.
    const std::time_t now = Clock::now();
    AutoPtr<Element> timestamp = append(document, header, "Timestamp");
    timestamp->setAttribute("soap:mustUnderstand", "1");
    timestamp->setAttribute("xmlns", kUtilityNs);
    appendTextElement(document, timestamp, "Created", utcText(now));
    appendTextElement(document, timestamp, "Expires", utcText(now + 86400));

    AutoPtr<Element> action = append(document, header, "Action");
    action->setAttribute("soap:mustUnderstand", "1");
    action->setAttribute("xmlns", kAddressingNs);
    appendText(document, action, getAction());

    AutoPtr<Element> soapBody = append(document, envelope, "soap:Body");
    // The body's operation element is named by the same action as the Action element and the
    // action HTTP header.
    AutoPtr<Element> operation = append(document, soapBody, getAction());
    operation->setAttribute("xmlns", getNamespace());
    AutoPtr<Element> parameters = append(document, operation, "parameters");
    // An empty xmlns resets the default namespace, so parameters and whatever writeParameters adds
    // sit in no namespace rather than the service's.
    parameters->setAttribute("xmlns", "");
    writeParameters(document, parameters);

    Poco::XML::DOMWriter writer;
    writer.setNewLine("\n");
    writer.setOptions(Poco::XML::XMLWriter::PRETTY_PRINT | Poco::XML::XMLWriter::PRETTY_PRINT_ATTRIBUTES);
    std::ostringstream out;
    writer.writeNode(out, document);
    body = out.str();
    // The content length is the byte count of the serialised body, so it must be set after body is
    // filled.
    setContentLength(static_cast<std::streamsize>(body.size()));
}

void CybozuAPIBaseRequest::appendTextElement(Document* document, Element* parent, const std::string& name,
                                             const std::string& text) {
    appendText(document, append(document, parent, name), text);
}

// "1", "2" and "3" map to "this", "after" and "all". Any other code, the empty one included, gives
// an empty string.
std::string toOperationType(const std::string& typeCode) {
    if (typeCode == "3") return "all";
    if (typeCode == "2") return "after";
    if (typeCode == "1") return "this";
    return std::string();
}

// "20140305" becomes "2014-03-05", and an empty date is returned as it is. A short text gives
// short pieces: "201403" becomes "2014-03-".
std::string toRequestDate(const std::string& localDate) {
    if (localDate.empty()) return localDate;
    // Cut without throwing: a short text gives short pieces rather than an exception.
    auto piece = [&](std::string::size_type at, std::string::size_type n) {
        // substr throws out_of_range only when at exceeds the size. The guard maps that case to an
        // empty piece instead.
        return at < localDate.size() ? localDate.substr(at, n) : std::string();
    };
    return piece(0, 4) + "-" + piece(4, 2) + "-" + piece(6, 2);
}

}  // namespace API
}  // namespace Orvy
