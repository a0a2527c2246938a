// Construction of the client: settings, transport and the synchronisation period.
#include "api/CybozuAPIClient.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/lexical_cast.hpp>

#include "api/CybozuDateText.hpp"
#include "api/DnNLocalSession.hpp"
#include "app/Clock.hpp"
#include "app/Logger.hpp"
#include "app/Settings.hpp"
#include "app/StringUtil.hpp"
#include "app/UserLog.hpp"
#include "db/Path.hpp"
#include "db/ServiceManager.hpp"

namespace Orvy {
namespace API {
namespace {

constexpr char kDefaultHostUri[] = "http://localhost";
// OpenSSL cipher string: every suite except anonymous Diffie-Hellman, low-strength, export and MD5
// ones, ordered strongest first.
constexpr char kCipherList[] = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";
// Our own keys: a CA file or folder trusted besides the system's store, and the switch that
// turns certificate and host-name checks off ("false").
constexpr char kHttpsCaLocation[] = "HTTPS_CA_LOCATION";
constexpr char kHttpsVerify[] = "HTTPS_VERIFY";

std::string settingLine(const std::string& key, const std::string& value) {
    return "vesk.ini [SETTINGS]" + key + ": " + value;
}

// Builds the client TLS context. HTTPS_VERIFY equal to "false", in any letter case, drops both
// verification and the default CA store. Any other value, empty included, gives strict checking
// against the default CAs plus whatever HTTPS_CA_LOCATION names.
Poco::Net::Context::Ptr httpsContext(const std::string& settingsPath) {
    Poco::Net::Context::Params params;
    params.verificationDepth = 9;
    params.cipherList = kCipherList;
    if (boost::iequals(getIniValue(settingsPath, SettingsKey::SECTION, kHttpsVerify), "false")) {
        UserLog::forRun().warn(
            "vesk.ini [SETTINGS]HTTPS_VERIFY is false: the server's certificate and host name are not "
            "checked, so the groupware password goes to whoever answers.");
        params.verificationMode = Poco::Net::Context::VERIFY_NONE;
        params.loadDefaultCAs = false;
    } else {
        // STRICT also checks the host name of a loopback server.
        params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
        params.loadDefaultCAs = true;
        params.caLocation = getIniValue(settingsPath, SettingsKey::SECTION, kHttpsCaLocation);
    }
    return new Poco::Net::Context(Poco::Net::Context::CLIENT_USE, params);
}

// Clamps a 64-bit number into the 32-bit range, so 3000000000 becomes 2147483647; it keeps the
// period year from wrapping.
int32_t saturate(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// sslLibrary is declared before session, so TLS is initialised before the client makes its session
// and uninitialised only after the client's own session pointer is released.
CybozuAPIClient::SslLibrary::SslLibrary() { Poco::Net::initializeSSL(); }
CybozuAPIClient::SslLibrary::~SslLibrary() { Poco::Net::uninitializeSSL(); }

// Reads all settings once. setupSession runs first because the time-out, the answer limit and the
// proxy all act on the session it makes; its false result is not checked here.
CybozuAPIClient::CybozuAPIClient() {
    const std::string path = DB::Path::getPath(DB::kPathSettingsFile);
    setupSession(path);
    basicAuthUser = getIniValue(path, SettingsKey::SECTION, SettingsKey::BASIC_AUTH_USER);
    basicAuthPassword = getIniValue(path, SettingsKey::SECTION, SettingsKey::BASIC_AUTH_PASSWORD);

    const int wait = getIntSetting(SettingsKey::SECTION, SettingsKey::API_WAIT, path, 0);
    // Capped at 3000: 2999 stays 2999 and 5000 becomes 3000, while zero and negative values pass
    // through unchanged.
    apiWait = wait > 2999 ? 3000 : wait;
    if (Logger::debugging()) Logger::debug(format("vesk.ini [SETTINGS]API_WAIT: %s", apiWait));
    apiLoopNum = getIntSetting(SettingsKey::SECTION, SettingsKey::API_LOOP_NUM, path, 200);
    if (Logger::debugging()) Logger::debug(format("vesk.ini [SETTINGS]API_LOOP_NUM: %s", apiLoopNum));
    const int timeout = getIntSetting(SettingsKey::SECTION, SettingsKey::API_TIMEOUT, path, 60);
    // An empty session (unusable HOST_URI) raises Poco::NullPointerException here.
    session->setTimeout(Poco::Timespan(timeout, 0));
    if (Logger::debugging()) Logger::debug(format("vesk.ini [SETTINGS]API_TIMEOUT: %s", timeout));
    // Far above any real answer (100,000 schedules are about 100 MB); a number that is not
    // positive, or one beyond what this process can address, takes the default.
    const int maxAnswer = getIntSetting(SettingsKey::SECTION, SettingsKey::API_MAX_RESPONSE_MB, path, 512);
    // The default gives 512 × 1024 × 1024 = 536,870,912 bytes. Values such as 0 or -5 take 512,
    // and where size_t is 32 bits any count above 4095 does too, since 4095 MB is the most that
    // fits.
    maxAnswerMegabytes =
        maxAnswer < 1 || static_cast<std::uint64_t>(maxAnswer) > SIZE_MAX / (1024 * 1024) ? 512 : maxAnswer;
    // Only a local session receives the limit here; the HTTP sessions get none from this code.
    if (auto* local = dynamic_cast<DnNLocalSession*>(session.get()))
        local->setAnswerLimit(static_cast<std::size_t>(maxAnswerMegabytes) * 1024 * 1024);
    if (Logger::debugging()) Logger::debug(format("vesk.ini [SETTINGS]API_MAX_RESPONSE_MB: %s", maxAnswerMegabytes));

    const std::string proxyUri = getIniValue(path, SettingsKey::SECTION, SettingsKey::DN_PROXY_URI);
    const std::string user = getIniValue(path, SettingsKey::SECTION, SettingsKey::DN_PROXY_USER);
    const std::string password = getIniValue(path, SettingsKey::SECTION, SettingsKey::DN_PROXY_PASSWORD);
    const std::string host = getIniValue(path, SettingsKey::SECTION, SettingsKey::DN_PROXY_HOST);
    const int port = getProxyPort(SettingsKey::SECTION, SettingsKey::DN_PROXY_PORT, path);
    // A proxy URI takes precedence: its host and port replace DN_PROXY_HOST and DN_PROXY_PORT,
    // while the user and password still come from their own keys.
    if (!proxyUri.empty()) {
        setProxyUri(proxyUri, user, password);
    } else {
        setProxy(host, port, user, password);
    }

    // Both ends are midnight days; their date numbers are what the operations' period tests
    // compare against.
    periodBegin = getSyncPeriodDate("begin");
    periodEnd = getSyncPeriodDate("end");
    periodBeginDate = Entity::dateNumber(periodBegin);
    periodEndDate = Entity::dateNumber(periodEnd);
    if (Logger::debugging())
        Logger::debug(format("vesk.ini [SETTINGS]SYNCHRONIZE_PERIOD_DAY_BEGIN: %s", periodBeginDate));
    if (Logger::debugging()) Logger::debug(format("vesk.ini [SETTINGS]SYNCHRONIZE_PERIOD_DAY_END: %s", periodEndDate));
}

CybozuAPIClient::~CybozuAPIClient() = default;

// "local" uses DnNLocalSession and never reads HOST_URI. Otherwise an empty HOST_URI takes the
// default host URI. Any scheme other than http or https logs an error, leaves session empty and
// returns false before keep-alive is set.
bool CybozuAPIClient::setupSession(const std::string& settingsPath) {
    const std::string method = getIniValue(settingsPath, SettingsKey::SECTION, SettingsKey::ACCESS_METHOD);
    if (Logger::debugging()) Logger::debug(settingLine(SettingsKey::ACCESS_METHOD, method));
    if (method == "local") {
        session = new DnNLocalSession;
    } else {
        const std::string value = getIniValue(settingsPath, SettingsKey::SECTION, SettingsKey::HOST_URI);
        if (Logger::debugging()) Logger::debug(settingLine(SettingsKey::HOST_URI, value));
        // Poco::URI::getPort() gives the scheme's well-known port when none is written, so a URI
        // without a port connects on 80 for http and 443 for https.
        hostUri = Poco::URI(value.empty() ? std::string(kDefaultHostUri) : value);
        if (hostUri.getScheme() == "http") {
            session = new Poco::Net::HTTPClientSession(hostUri.getHost(), hostUri.getPort());
        } else if (hostUri.getScheme() == "https") {
            session =
                new Poco::Net::HTTPSClientSession(hostUri.getHost(), hostUri.getPort(), httpsContext(settingsPath));
        } else {
            UserLog::forRun().error("vesk.ini [SETTINGS]HOST_URI is invalid.: " + value);
            return false;
        }
    }
    session->setKeepAlive(true);
    return true;
}

// Accepts only a whole decimal number: empty text, "abc" or "12x" give the default, while leading
// spaces are skipped by strtoll. Values beyond 32 bits clamp, so "99999999999" gives 2147483647;
// an overflow inside strtoll returns LLONG_MAX, which the same clamp catches.
int CybozuAPIClient::getIntSetting(const std::string& section, const std::string& key, const std::string& settingsPath,
                                   int defaultValue) {
    const std::string text = getIniValue(settingsPath, section, key);
    if (text.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || end != text.c_str() + text.size()) return defaultValue;
    // The limits are those of a 32-bit int, whatever the width of long here.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

// Falls back to 8080 on empty or unparsable text, including a number too big for int. It does no
// range check: "-1" or "70000" come back as read, and setProxy then declines to apply them.
int CybozuAPIClient::getProxyPort(const std::string& section, const std::string& key, const std::string& settingsPath) {
    const std::string text = getIniValue(settingsPath, section, key);
    if (text.empty()) return 8080;
    try {
        return boost::lexical_cast<int>(text);
    } catch (const boost::bad_lexical_cast&) {
        return 8080;
    }
}

// Empty text returns at once, leaving the stored proxy fields as they were.
void CybozuAPIClient::setProxyUri(const std::string& uri, const std::string& user, const std::string& password) {
    if (uri.empty()) return;
    const Poco::URI parsed(uri);
    setProxy(parsed.getHost(), parsed.getPort(), user, password);
}

void CybozuAPIClient::setProxy(const std::string& host, int port, const std::string& user,
                               const std::string& password) {
    // A port the network library cannot hold is kept as read but not applied, like a negative one.
    if (!host.empty() && port >= 0 && port <= 65535) {
        session->setProxy(host, static_cast<Poco::UInt16>(port));
        if (!user.empty()) session->setProxyCredentials(user, password);
    }
    proxyHost = host;
    proxyPort = port;
    proxyUser = user;
    proxyPassword = password;
}

iCal::CICalendarDateTime CybozuAPIClient::getSyncPeriodDate(const std::string& which) const {
    // Today as the program's clock has it, so that a run can be given another day.
    const std::tm now = Clock::utcNow();
    const iCal::CICalendarTimezone utc(true, std::string());
    return getSyncPeriodDate(which, iCal::CICalendarDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                                                             now.tm_hour, now.tm_min, now.tm_sec, &utc));
}

// Counts months back from now for "begin" (default 1) and forward for any other value (default 3).
// The first non-empty key in the system service wins, and a value that is not an int raises
// boost::bad_lexical_cast.
iCal::CICalendarDateTime CybozuAPIClient::getSyncPeriodDate(const std::string& which,
                                                            const iCal::CICalendarDateTime& nowUtc) const {
    const bool begin = which == "begin";
    const auto& keys = begin ? SettingsKey::PERIOD_BEGIN : SettingsKey::PERIOD_END;
    int months = begin ? 1 : 3;
    for (const char* key : keys) {
        const std::string value =
            Service::serviceManager.getSystemService().getValue(std::string(SettingsKey::SECTION) + "." + key);
        if (!value.empty()) {
            months = boost::lexical_cast<int>(value);
            break;
        }
    }
    iCal::CICalendarDateTime day = nowUtc;
    // Counted in 64 bits: a month count near the 32-bit limits must not overflow; the year saturates.
    const int64_t fromJanuary = int64_t{day.getMonth()} - 1 + (begin ? -int64_t{months} : int64_t{months});
    int64_t years = fromJanuary / 12;
    int64_t month = fromJanuary % 12;
    if (month < 0) {
        month += 12;
        --years;
    }
    day.setYear(saturate(int64_t{day.getYear()} + years));
    day.setMonth(static_cast<int32_t>(month) + 1);
    // Year and month were set directly, which can leave a day past the end of the new month, such
    // as 31 in month 11; the date is normalised before the time is cleared.
    day.normalise();
    day.setTime(0, 0, 0);
    day.setDateOnly(true);
    return day;
}

}  // namespace API
}  // namespace Orvy
