// Which calendar event an incoming schedule is matched to when it comes into the calendar: a
// series whose instance it equals (inclusion), chosen among the events of its time only.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "sync/ResyncMatching.hpp"

namespace {

const char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
    // Same texts and times as the series' second instance, but single: never the included one.
    "BEGIN:VEVENT\r\nUID:a-single\r\nDTSTART:20240108T100000\r\nDTEND:20240108T110000\r\nSUMMARY:Weekly\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:s1\r\nDTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nSUMMARY:Weekly\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=5\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:s1\r\nRECURRENCE-ID:20240115T100000\r\nDTSTART:20240115T120000\r\n"
    "DTEND:20240115T130000\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:s2\r\nDTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nSUMMARY:Other\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=5\r\nEND:VEVENT\r\n"
    // An equal series after s1 in key order: s1 comes first.
    "BEGIN:VEVENT\r\nUID:s3\r\nDTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nSUMMARY:Weekly\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=5\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

iCal::CICalendarVEvent incomingEvent(iCal::CICalendar& holder, const std::string& text) {
    std::istringstream in("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:in\r\n" + text +
                          "END:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(holder.parse(in));
    return *dynamic_cast<iCal::CICalendarVEvent*>(holder.getVEventDB().begin()->second);
}

// The UID of the series kCalendar's inclusion matching takes the incoming event into, or "" for
// none; the key it returns is empty exactly then.
std::string includingUid(const std::string& incomingText,
                         const Orvy::ResyncMatching::InstanceTaken& taken = Orvy::ResyncMatching::InstanceTaken()) {
    iCal::CICalendar calendar;
    std::istringstream in(kCalendar);
    EXPECT_TRUE(calendar.parse(in));
    iCal::CICalendar holder;
    iCal::CICalendarVEvent incoming = incomingEvent(holder, incomingText);
    iCal::CICalendarVEvent target = incoming;
    const std::string key = Orvy::ResyncMatching::forRun(true).findInclusion(calendar, incoming, target, taken);
    if (key.empty()) return std::string();
    EXPECT_FALSE(target.getUID().empty()) << "a key names an event";
    return target.getUID();
}

TEST(SyncMatch, AnIncomingSingleScheduleIsIncludedInTheFirstSeriesWithThatInstance) {
    struct Case {
        const char* name;
        const char* incoming;
        const char* uid;  // of the event matched; empty: none
    } cases[] = {
        {"an instance of two equal series", "DTSTART:20240108T100000\r\nDTEND:20240108T110000\r\nSUMMARY:Weekly\r\n",
         "s1"},
        {"other texts", "DTSTART:20240108T100000\r\nDTEND:20240108T110000\r\nSUMMARY:Other\r\n", "s2"},
        {"the slot of a moved instance", "DTSTART:20240115T100000\r\nDTEND:20240115T110000\r\nSUMMARY:Weekly\r\n",
         "s3"},
        {"the moved instance itself", "DTSTART:20240115T120000\r\nDTEND:20240115T130000\r\nSUMMARY:Weekly\r\n", ""},
        {"another time", "DTSTART:20240108T100000\r\nDTEND:20240108T113000\r\nSUMMARY:Weekly\r\n", ""},
        {"a series coming in",
         "DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\nSUMMARY:Weekly\r\n"
         "RRULE:FREQ=WEEKLY;COUNT=5\r\n",
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.uid, includingUid(c.incoming)) << c.name;
}

TEST(SyncMatch, ASeriesWhoseInstanceAnotherItemStandsForIsPassedOver) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;  // UIDs of the series whose instance is taken
        const char* uid;                 // of the event matched; empty: none
    } cases[] = {
        {"the first series' instance taken", {"s1"}, "s3"},
        {"both series' instances taken", {"s1", "s3"}, ""},
        {"another series' instance taken", {"s2"}, "s1"},
    };
    for (const Case& c : cases) {
        const auto taken = [&](const iCal::CICalendarVEvent& series) {
            return std::find(c.taken.begin(), c.taken.end(), series.getUID()) != c.taken.end();
        };
        const char* incoming = "DTSTART:20240108T100000\r\nDTEND:20240108T110000\r\nSUMMARY:Weekly\r\n";
        EXPECT_EQ(c.uid, includingUid(incoming, taken)) << c.name;
    }
}

}  // namespace
