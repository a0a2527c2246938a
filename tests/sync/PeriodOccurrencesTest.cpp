// Which occurrences of a calendar event the period holds: those whose Tokyo days, the days the
// groupware holds them on, meet the period's days (for a series, up to the day before its end
// day). A zone ahead of Tokyo moves an early occurrence to the day before, one behind it moves an
// evening occurrence to the day after. The period test of an event and the occurrences a divided
// series sends agree, and the client's own period check takes the schedule of each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "api/CybozuAPIClient.hpp"
#include "api/CybozuDateText.hpp"
#include "app/Clock.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "support/VEventText.hpp"
#include "sync/CalendarToCybozuDTO.hpp"
#include "sync/support/SyncHome.hpp"

namespace synctest {
namespace {

using iCal::CICalendarDateTime;
using Orvy::CalendarToCybozuDTO;
using Orvy::ConversionMode;

// 2027-01-15 12:00 in Tokyo: the period runs from 2026-12-15 to 2027-04-15, both days included.
constexpr std::time_t kToday = 1799982000;

std::string zoned(const std::string& tzid, const std::string& local) { return ";TZID=" + tzid + ":" + local; }

struct Loaded {
    iCal::CICalendar calendar;
    iCal::CICalendarVEvent* event = nullptr;
};

// One event named by TZID alone, as clients write zones the system's data knows.
void load(Loaded& loaded, const std::string& start, const std::string& end, const std::string& rule) {
    std::istringstream in(
        testsupport::calendarText(VEventText("edge@client").start(start).end(end).line(rule).summary("Edge").text()));
    ASSERT_TRUE(loaded.calendar.parse(in));
    loaded.event = dynamic_cast<iCal::CICalendarVEvent*>(loaded.calendar.getVEventDB().begin()->second);
    ASSERT_NE(loaded.event, nullptr);
}

std::string tokyoText(const CICalendarDateTime& value) { return Orvy::Entity::toTokyoWallTime(value).getText(); }

// The client's own check of the schedule an occurrence is written as.
bool clientTakes(Orvy::API::CybozuAPIClient& client, Loaded& loaded, const CICalendarDateTime& start,
                 const CICalendarDateTime& end) {
    CalendarToCybozuDTO conversion(ConversionMode::kAddOccurrence, &loaded.calendar, loaded.event,
                                   boost::make_shared<Orvy::Entity::CybozuSchedule>(), 0);
    conversion.copyTiming(start, end);
    return client.isInSyncPeriod(*conversion.getTarget());
}

class PeriodOccurrences : public ::testing::Test {
protected:
    SyncHome home;
    Orvy::ScopedClock clock{kToday};
    Orvy::API::CybozuAPIClient client;
};

TEST_F(PeriodOccurrences, ASeriesSendsTheOccurrencesWhoseTokyoDaysMeetThePeriod) {
    ASSERT_EQ(client.periodBeginDate, 20261215);
    ASSERT_EQ(client.periodEndDate, 20270415);
    struct Case {
        const char* tzid;
        const char* start;  // local wall times
        const char* end;
        const char* rule;
        bool repeat;  // one groupware repeat holds it; else it is divided
        std::size_t count;
        const char* first;  // Tokyo wall time of the first and last occurrence sent
        const char* last;
    } cases[] = {
        // Ahead of Tokyo, with daylight saving: an early local morning is the evening before in
        // Tokyo. The first local day's occurrence lies before the period, the end day's within it.
        {"Pacific/Auckland", "20261201T013000", "20261201T020000", "FREQ=DAILY", false, 121, "20261215T213000",
         "20270414T223000"},
        {"Australia/Sydney", "20261201T003000", "20261201T010000", "FREQ=DAILY", false, 121, "20261215T223000",
         "20270414T233000"},
        // Its Tuesday on the period's first day is a Monday in Tokyo, before the period.
        {"Pacific/Auckland", "20261201T013000", "20261201T020000", "FREQ=WEEKLY;BYDAY=TU", false, 17, "20261221T213000",
         "20270412T223000"},
        // Ahead, without daylight saving: one repeat, on the Tokyo day before.
        {"Pacific/Kiritimati", "20261201T020000", "20261201T030000", "FREQ=DAILY", true, 121, "20261215T210000",
         "20270414T210000"},
        {"Pacific/Kiritimati", "20261201T020000", "20261201T030000", "FREQ=WEEKLY;BYDAY=TU", true, 17,
         "20261221T210000", "20270412T210000"},
        // Behind Tokyo, with daylight saving: a local evening is the next day in Tokyo. The evening
        // before the first day lies within the period; the one before the end day falls on the end
        // day, which a series' occurrences do not reach.
        {"America/New_York", "20261201T210000", "20261201T220000", "FREQ=DAILY", false, 121, "20261215T110000",
         "20270414T100000"},
        {"America/New_York", "20261130T210000", "20261130T220000", "FREQ=WEEKLY;BYDAY=MO", false, 18, "20261215T110000",
         "20270413T100000"},
        {"Europe/Berlin", "20261203T233000", "20261204T000000", "FREQ=WEEKLY;BYDAY=TH", false, 17, "20261218T073000",
         "20270409T063000"},
        // Behind, without daylight saving: one repeat, on the Tokyo day after.
        {"Pacific/Honolulu", "20261201T200000", "20261201T210000", "FREQ=DAILY", true, 121, "20261215T150000",
         "20270414T150000"},
        {"Pacific/Honolulu", "20261203T200000", "20261203T210000", "FREQ=WEEKLY;BYDAY=TH", true, 17, "20261218T150000",
         "20270409T150000"},
        // Tokyo's own: from the first day to the day before the end day.
        {"Asia/Tokyo", "20261201T093000", "20261201T103000", "FREQ=DAILY;INTERVAL=2", false, 61, "20261215T093000",
         "20270414T093000"},
        {"Asia/Tokyo", "20261201T093000", "20261201T103000", "FREQ=DAILY", true, 121, "20261215T093000",
         "20270414T093000"},
        // Wholly outside: ended on the first local day, which is the day before in Tokyo; begun on
        // the day before the end day, which is the end day in Tokyo.
        {"Pacific/Auckland", "20261201T013000", "20261201T020000", "FREQ=DAILY;UNTIL=20261214T123000Z", false, 0, "",
         ""},
        {"America/New_York", "20270414T210000", "20270414T220000", "FREQ=DAILY", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.tzid) + " " + c.start + " " + c.rule;
        Loaded loaded;
        load(loaded, zoned(c.tzid, c.start), zoned(c.tzid, c.end), std::string("RRULE:") + c.rule);
        if (loaded.event == nullptr) continue;
        CalendarToCybozuDTO kind(ConversionMode::kAddSingle, &loaded.calendar, loaded.event,
                                 boost::make_shared<Orvy::Entity::CybozuSchedule>(), 0);
        if (c.count != 0) {
            EXPECT_EQ(!kind.isDivisionType(), c.repeat) << label;
        }

        Orvy::Occurrences occurrences;
        CalendarToCybozuDTO::expandOccurrences(client.periodBegin, client.periodEnd, loaded.calendar, *loaded.event,
                                               occurrences);
        EXPECT_EQ(occurrences.size(), c.count) << label;
        EXPECT_EQ(
            CalendarToCybozuDTO::isWithinPeriod(client.periodBegin, client.periodEnd, loaded.calendar, *loaded.event),
            c.count != 0)
            << label;
        if (!occurrences.empty()) {
            EXPECT_EQ(tokyoText(occurrences.begin()->first), c.first) << label;
            EXPECT_EQ(tokyoText(occurrences.rbegin()->first), c.last) << label;
        }

        // The client takes every occurrence sent; of the others only those of the period's end day.
        CICalendarDateTime from(2026, 12, 5);
        CICalendarDateTime to(2027, 4, 25);
        from.setDateOnly(true);
        to.setDateOnly(true);
        std::vector<iCal::CICalendarComponentExpandedShared> around;
        loaded.event->expandInstances(iCal::CICalendarPeriod(from, to), around);
        for (const auto& instance : around) {
            const bool sent = occurrences.count({instance->getInstanceStart(), instance->getInstanceEnd()}) != 0;
            const bool endDay = tokyoText(instance->getInstanceStart()).compare(0, 8, "20270415") == 0;
            EXPECT_EQ(sent || endDay,
                      clientTakes(client, loaded, instance->getInstanceStart(), instance->getInstanceEnd()))
                << label << " at " << tokyoText(instance->getInstanceStart());
        }
    }
}

TEST_F(PeriodOccurrences, ASingleEventLiesInThePeriodByItsTokyoDays) {
    struct Case {
        const char* tzid;
        const char* start;
        const char* end;
        bool within;
    } cases[] = {
        {"Pacific/Auckland", "20261215T013000", "20261215T020000", false},  // Tokyo 14 December
        {"Pacific/Auckland", "20261216T013000", "20261216T020000", true},
        {"America/New_York", "20261214T210000", "20261214T220000", true},   // Tokyo 15 December
        {"America/New_York", "20270415T210000", "20270415T220000", false},  // Tokyo 16 April
        {"Asia/Tokyo", "20270415T230000", "20270415T233000", true},
        {"Asia/Tokyo", "20261214T230000", "20261215T003000", true},  // ends on the first day
    };
    for (const Case& c : cases) {
        Loaded loaded;
        load(loaded, zoned(c.tzid, c.start), zoned(c.tzid, c.end), std::string());
        if (loaded.event == nullptr) continue;
        EXPECT_EQ(
            CalendarToCybozuDTO::isWithinPeriod(client.periodBegin, client.periodEnd, loaded.calendar, *loaded.event),
            c.within)
            << c.tzid << " " << c.start;
        EXPECT_EQ(clientTakes(client, loaded, loaded.event->getStart(), loaded.event->getEnd()), c.within)
            << c.tzid << " " << c.start;
    }
}

}  // namespace
}  // namespace synctest
