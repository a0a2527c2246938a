/*
 * Checks what a client takes from the settings when it is constructed: the session type, host,
 * port and time-out, the wait and loop numbers, the proxy, the synchronisation period and the
 * certificate-check warning. Each case writes a fresh apitest::ApiTestHome before building the
 * client, then reads the client's session getters, public period fields and log. kindOf tells the
 * session type apart by dynamic_cast, and monthsFromToday computes the expected period dates
 * independently with the C library's UTC calendar.
 */
#include <climits>
#include <ctime>
#include <typeinfo>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <gtest/gtest.h>

#include "api/CybozuAPIClient.hpp"
#include "api/DnNLocalSession.hpp"
#include "api/support/ApiTestHome.hpp"
#include "api/support/ClientFixtures.hpp"
#include "app/Clock.hpp"

using Orvy::API::CybozuAPIClient;

namespace {

enum Kind { HTTP, HTTPS, LOCAL };

// HTTPSClientSession derives from Poco's HTTPClientSession, so a plain HTTP session is the one
// left when neither cast succeeds.
Kind kindOf(const CybozuAPIClient& client) {
    Poco::Net::HTTPClientSession* session = client.getSession().get();
    if (dynamic_cast<Orvy::API::DnNLocalSession*>(session)) return LOCAL;
    if (dynamic_cast<Poco::Net::HTTPSClientSession*>(session)) return HTTPS;
    return HTTP;
}

// Today in UTC moved by some months, the way the C library normalises a day past the month's end.
int monthsFromToday(int months) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    // A day past the new month's end is normalised by timegm. For example, 31 March 2015 moved
    // back one month is 31 February, which becomes 3 March.
    t.tm_mon += months;
    t.tm_hour = 12;
    const std::time_t moved = timegm(&t);
    gmtime_r(&moved, &t);
    // Packs the date as YYYYMMDD, e.g. 3 March 2015 gives 20150303, the form the client's period
    // dates take.
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

}  // namespace

// Expected outcomes: with no settings, HTTP to localhost:80. Only lower-case "local" selects the
// local session, and then the URI is not used; upper-case "LOCAL" still follows HOST_URI. The
// https scheme is matched in any case and defaults to port 443.
TEST(CybozuAPIClientSetup, TheSessionFollowsTheHostUriUnlessTheMethodIsLocal) {
    struct Case {
        std::vector<std::string> settings;
        Kind kind;
        const char* host;
        int port;
    } cases[] = {
        {{}, HTTP, "localhost", 80},
        {{"ACCESS_METHOD=LOCAL", "HOST_URI=http://gw.example:8000/"}, HTTP, "gw.example", 8000},
        {{"ACCESS_METHOD=local", "HOST_URI=ftp://ignored"}, LOCAL, "", 80},
        {{"HOST_URI=https://gw.example:8443/scripts"}, HTTPS, "gw.example", 8443},
        {{"HOST_URI=HTTPS://gw.example"}, HTTPS, "gw.example", 443},
        {{"HOST_URI=http://127.0.0.1"}, HTTP, "127.0.0.1", 80},
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home(c.settings);
        CybozuAPIClient client;
        const std::string name = c.settings.empty() ? "none" : c.settings.back();
        EXPECT_EQ(c.kind, kindOf(client)) << name;
        // Every session kind shares these defaults: keep-alive, a 60-second time-out, no proxy, no
        // wait, 200 loops and no basic-auth user.
        EXPECT_TRUE(client.getSession()->getKeepAlive()) << name;
        EXPECT_EQ(Poco::Timespan(60, 0), client.getSession()->getTimeout()) << name;
        if (c.kind != LOCAL) {
            EXPECT_EQ(c.host, client.getSession()->getHost()) << name;
            EXPECT_EQ(c.port, client.getSession()->getPort()) << name;
        }
        EXPECT_EQ("", client.getSession()->getProxyHost()) << name;
        EXPECT_EQ(0, client.getApiWait());
        EXPECT_EQ(200, client.getApiLoopNum());
        EXPECT_EQ("", client.getBasicAuthUser());
    }
}

TEST(CybozuAPIClientSetup, UnusableSchemeFailsConstruction) {
    apitest::ApiTestHome home({"HOST_URI=ftp://gw.example/"});
    // The client is declared inside EXPECT_THROW so that its constructor is the statement expected
    // to throw. The rejected URI is still logged.
    EXPECT_THROW(CybozuAPIClient client, Poco::NullPointerException);
    EXPECT_NE(std::string::npos,
              home.log().find("[E][vesk_dn.exe] - vesk.ini [SETTINGS]HOST_URI is invalid.: ftp://gw.example/"));
}

// Traced: 5000 is capped to 3000, but -5 is kept. "12abc" and an empty time-out fall back to 0 and
// 60. Values past the 32-bit range saturate to INT_MAX or INT_MIN, and a leading '+' and
// surrounding spaces are accepted.
TEST(CybozuAPIClientSetup, NumberSettingsSaturateAndTheWaitIsCappedAtThreeSeconds) {
    struct Case {
        std::vector<std::string> settings;
        int wait;
        int loops;
        int timeout;
    } cases[] = {
        {{"API_WAIT=5000"}, 3000, 200, 60},
        {{"API_WAIT=-5"}, -5, 200, 60},
        {{"API_WAIT=12abc", "API_TIMEOUT="}, 0, 200, 60},
        {{"API_WAIT=2999", "API_TIMEOUT=5"}, 2999, 200, 5},
        {{"API_WAIT=99999999999", "API_LOOP_NUM=99999999999"}, 3000, INT_MAX, 60},
        {{"API_LOOP_NUM=-99999999999", "API_TIMEOUT= 7"}, 0, INT_MIN, 7},
        {{"API_LOOP_NUM=+12", "API_TIMEOUT=7 "}, 0, 12, 7},
        {{"API_LOOP_NUM=4294967297"}, 0, INT_MAX, 60},  // not 1, as a 32-bit wrap would give
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home(c.settings);
        CybozuAPIClient client;
        EXPECT_EQ(c.wait, client.getApiWait()) << c.settings.front();
        EXPECT_EQ(c.loops, client.getApiLoopNum()) << c.settings.front();
        EXPECT_EQ(Poco::Timespan(c.timeout, 0), client.getSession()->getTimeout()) << c.settings.front();
        // The log carries the value after capping and saturation, e.g. "API_WAIT: 3000" for 5000.
        EXPECT_NE(std::string::npos, home.log().find("vesk.ini [SETTINGS]API_WAIT: " + std::to_string(c.wait)));
        EXPECT_NE(std::string::npos, home.log().find("vesk.ini [SETTINGS]API_LOOP_NUM: " + std::to_string(c.loops)));
    }
}

// A port that is not a number or is absent becomes 8080. DN_PROXY_URI is used over the host and
// port. Ports 70000 and -1 are stored but not applied to the session, and without a host nothing
// is applied, not even the user.
TEST(CybozuAPIClientSetup, AProxyIsAppliedFromItsUriOrHostWhenItsPortIsInRange) {
    struct Case {
        std::vector<std::string> settings;
        const char* appliedHost;
        int appliedPort;
        const char* appliedUser;
        const char* storedHost;
        int storedPort;
    } cases[] = {
        {{"DN_PROXY_HOST=proxy.example", "DN_PROXY_PORT=abc"}, "proxy.example", 8080, "", "proxy.example", 8080},
        {{"DN_PROXY_HOST=proxy.example"}, "proxy.example", 8080, "", "proxy.example", 8080},
        {{"DN_PROXY_HOST=proxy.example", "DN_PROXY_PORT=3128", "DN_PROXY_USER=pu", "DN_PROXY_PASSWORD=pp"},
         "proxy.example",
         3128,
         "pu",
         "proxy.example",
         3128},
        {{"DN_PROXY_URI=http://uri.example:3129", "DN_PROXY_HOST=proxy.example", "DN_PROXY_PORT=3128"},
         "uri.example",
         3129,
         "",
         "uri.example",
         3129},
        {{"DN_PROXY_HOST=proxy.example", "DN_PROXY_PORT=70000"}, "", 0, "", "proxy.example", 70000},
        {{"DN_PROXY_HOST=proxy.example", "DN_PROXY_PORT=-1"}, "", 0, "", "proxy.example", -1},
        {{"DN_PROXY_PORT=3128", "DN_PROXY_USER=pu"}, "", 0, "", "", 3128},
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home(c.settings);
        CybozuAPIClient client;
        const std::string name = c.settings.back();
        EXPECT_EQ(c.appliedHost, client.getSession()->getProxyHost()) << name;
        // The session's proxy port is compared only when a host was applied.
        if (*c.appliedHost) {
            EXPECT_EQ(c.appliedPort, client.getSession()->getProxyPort()) << name;
        }
        EXPECT_EQ(c.appliedUser, client.getSession()->getProxyUsername()) << name;
        // These report what the client read from the settings, even when the session was given
        // nothing.
        EXPECT_EQ(c.storedHost, client.getProxyHost()) << name;
        EXPECT_EQ(c.storedPort, client.getProxyPortApplied()) << name;
        // Proxy secrets stay out of the log.
        EXPECT_EQ(std::string::npos, home.log().find("pp")) << name;
    }
}

// By default the period runs from one month back to three months ahead. An empty DAY_BEGIN falls
// back to SYNCHRONIZE_PERIOD_BEGIN, giving -2. With both END spellings set, the end follows
// SYNCHRONIZE_PERIOD_END=4, yet the misspelt DAY_BEGIN key alone is still read and gives 0. A
// system-table value of 6 is used over the file's 2.
TEST(CybozuAPIClientSetup, ThePeriodIsTodayMovedByTheMonthsTheSettingsName) {
    struct Case {
        std::vector<std::string> settings;
        const char* systemRow;  // SETTINGS.<key>=<value> in the system table, or null
        int beginMonths;
        int endMonths;
    } cases[] = {
        {{}, nullptr, -1, 3},
        {{"SYNCHRONIZE_PERIOD_DAY_BEGIN=", "SYNCHRONIZE_PERIOD_BEGIN=2"}, nullptr, -2, 3},
        {{"SYNCRONIZE_PERIOD_END=5", "SYNCHRONIZE_PERIOD_END=4"}, nullptr, -1, 4},
        {{"SYNCHRONIZE_PERIOD_DAY_END=2"}, "SYNCHRONIZE_PERIOD_DAY_END=6", -1, 6},
        {{"SYNCRONIZE_PERIOD_DAY_BEGIN=0"}, nullptr, 0, 3},
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home(c.settings);
        if (c.systemRow) {
            const std::string row = c.systemRow;
            // Splits the row at its first '=' into the key, prefixed with "SETTINGS.", and the
            // value.
            apitest::putSystemValue(home, "SETTINGS." + row.substr(0, row.find('=')), row.substr(row.find('=') + 1));
        }
        CybozuAPIClient client;
        EXPECT_EQ(monthsFromToday(c.beginMonths), client.periodBeginDate);
        EXPECT_EQ(monthsFromToday(c.endMonths), client.periodEndDate);
        EXPECT_TRUE(client.periodBegin.isDateOnly());
        // The begin and end date-times print as the same YYYYMMDD numbers the client keeps.
        EXPECT_EQ(client.periodBeginDate, std::stoi(client.periodBegin.getText()));
        EXPECT_EQ(client.periodEndDate, std::stoi(client.periodEnd.getText()));
        EXPECT_NE(std::string::npos, home.log().find("vesk.ini [SETTINGS]SYNCHRONIZE_PERIOD_DAY_BEGIN: " +
                                                     std::to_string(client.periodBeginDate)));
    }
}

// tm_mon counts from 0, so 1 is February. One month back and three ahead from 20 February 2027
// give the expected dates.
TEST(CybozuAPIClientSetup, PeriodFollowsTheProgramClock) {
    apitest::ApiTestHome home;
    std::tm day{};
    day.tm_year = 2027 - 1900;
    day.tm_mon = 1;
    day.tm_mday = 20;
    day.tm_hour = 3;
    const Orvy::ScopedClock clock(timegm(&day));  // 2027-02-20 12:00 in Tokyo
    CybozuAPIClient client;
    EXPECT_EQ(20270120, client.periodBeginDate);
    EXPECT_EQ(20270520, client.periodEndDate);
}

// A period value that is not a number makes the constructor throw std::bad_cast.
TEST(CybozuAPIClientSetup, PeriodThatIsNoNumberFailsConstruction) {
    apitest::ApiTestHome home({"SYNCHRONIZE_PERIOD_DAY_END=three"});
    EXPECT_THROW(CybozuAPIClient client, std::bad_cast);
}

// Begin keeps its default of one month back, and end uses the three months set here. Traced: 31
// March 2015 back one month gives 31 February, normalised to 3 March, but in leap 2016 it gives 2
// March. 30 November plus three months gives 30 February, which becomes 2 March 2015 or 1 March
// 2016. Any name other than "begin", here "anything", gets the end's months: 15 January to 15
// April.
TEST(CybozuAPIClientSetup, PeriodMonthsRunOverShortMonths) {
    apitest::ApiTestHome home({"SYNCHRONIZE_PERIOD_DAY_END=3"});
    CybozuAPIClient client;
    struct Case {
        const char* which;
        int year, month, day;
        const char* expected;
    } cases[] = {
        {"begin", 2015, 3, 31, "20150303"}, {"begin", 2016, 3, 31, "20160302"},    {"end", 2014, 11, 30, "20150302"},
        {"end", 2015, 11, 30, "20160301"},  {"anything", 2015, 1, 15, "20150415"},
    };
    for (const auto& c : cases) {
        iCal::CICalendarDateTime now(c.year, c.month, c.day, 23, 59, 59);
        now.setUTC(true);
        const iCal::CICalendarDateTime day = client.getSyncPeriodDate(c.which, now);
        EXPECT_EQ(c.expected, day.getText()) << c.which << c.year << c.month << c.day;
        // The result is at midnight even though `now` is 23:59:59.
        EXPECT_EQ(0, day.getHours());
    }
}

// Month counts at the 32-bit limits: no overflow on the way; the day numbers saturate.
TEST(CybozuAPIClientSetup, MonthCountsAtTheIntegerLimitsSaturateWithoutOverflow) {
    struct Case {
        const char* begin;
        const char* end;
        int beginDate, endDate;
        int beginYear, beginMonth, endYear, endMonth;  // from 15 January 2015
    } cases[] = {
        {"2147483647", "2147483647", INT_MIN, INT_MAX, -178954956, 6, 178958985, 8},
        {"-2147483648", "-2147483648", INT_MAX, INT_MIN, 178958985, 9, -178954956, 5},
    };
    for (const auto& c : cases) {
        apitest::ApiTestHome home({std::string("SYNCHRONIZE_PERIOD_DAY_BEGIN=") + c.begin,
                                   std::string("SYNCHRONIZE_PERIOD_DAY_END=") + c.end});
        CybozuAPIClient client;
        EXPECT_EQ(c.beginDate, client.periodBeginDate) << c.begin;
        EXPECT_EQ(c.endDate, client.periodEndDate) << c.end;
        iCal::CICalendarDateTime now(2015, 1, 15, 8, 0, 0);
        now.setUTC(true);
        const iCal::CICalendarDateTime begin = client.getSyncPeriodDate("begin", now);
        const iCal::CICalendarDateTime end = client.getSyncPeriodDate("end", now);
        EXPECT_EQ(c.beginYear, begin.getYear()) << c.begin;
        EXPECT_EQ(c.beginMonth, begin.getMonth()) << c.begin;
        EXPECT_EQ(c.endYear, end.getYear()) << c.end;
        EXPECT_EQ(c.endMonth, end.getMonth()) << c.end;
        EXPECT_EQ(15, end.getDay());
    }
}

// Only an explicit false logs the warning; leaving the setting out mentions HTTPS_VERIFY nowhere
// in the log.
TEST(CybozuAPIClientSetup, VerificationCanOnlyBeTurnedOffWithAWarning) {
    {
        apitest::ApiTestHome home({"HOST_URI=https://127.0.0.1:1", "HTTPS_VERIFY=false"});
        CybozuAPIClient client;
        EXPECT_NE(std::string::npos, home.log().find("[W][vesk_dn.exe] - vesk.ini [SETTINGS]HTTPS_VERIFY is false"));
    }
    {
        apitest::ApiTestHome home({"HOST_URI=https://127.0.0.1:1"});
        CybozuAPIClient client;
        EXPECT_EQ(std::string::npos, home.log().find("HTTPS_VERIFY"));
    }
}
