// Expanding the events of a period lists only the components near it (from the store's time
// index); the instances must be exactly those of a visit of every component, whatever the zones
// and whatever changed in the calendar since the last expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ical/CICalendar.hpp"
#include "ical/CICalendarComponentDB.hpp"
#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarRecurrenceSet.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CalendarTestText.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponentExpandedShared;
using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarVEvent;

namespace {

// Zones of real and of extreme offsets (a calendar may write any two-digit hours), and one the
// calendar defines only later: its times then move.
const char* const kZones[] = {"Asia/Tokyo", "America/New_York", "Far/East", "Far/West", "Late/Zone"};
const int kZoneCount = 5;

std::string zoneText() {
    return "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
           "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Far/East\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+995959\r\nTZOFFSETTO:+995959\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Far/West\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:-995959\r\nTZOFFSETTO:-995959\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

struct Maker {
    std::mt19937 random;
    int next = 0;

    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // A day of March or April 2026 (day 31 of a 30-day month reads as it stands).
    std::string day() {
        char text[32];
        std::snprintf(text, sizeof text, "202603%02d", 1 + pick(31));
        if (pick(3) == 0) std::snprintf(text, sizeof text, "202604%02d", 1 + pick(30));
        return text;
    }

    std::string time() {
        char text[32];
        std::snprintf(text, sizeof text, "T%02d%02d00", pick(24), pick(4) * 15);
        return text;
    }

    // A DTSTART/DTEND-style property of any form: zoned, UTC, floating or a date.
    std::string dateProperty(const std::string& name) {
        switch (pick(5)) {
            case 0: return name + ";VALUE=DATE:" + day();
            case 1: return name + ":" + day() + time() + "Z";
            case 2: return name + ":" + day() + time();
            default: return name + ";TZID=" + kZones[pick(kZoneCount)] + ":" + day() + time();
        }
    }

    std::string event() {
        const std::string uid = "e" + std::to_string(next++);
        std::string text =
            "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\n" + dateProperty("DTSTART") + "\r\n";
        switch (pick(4)) {
            case 0: text += "DURATION:PT" + std::to_string(1 + pick(50)) + "H\r\n"; break;
            case 1: break;
            default: text += dateProperty("DTEND") + "\r\n";  // may end before it starts
        }
        const bool series = pick(6) == 0;
        if (series) {
            // Series that end by a count or a day, or never; some with extra or left out dates.
            switch (pick(4)) {
                case 0: text += "RRULE:FREQ=DAILY;COUNT=" + std::to_string(1 + pick(9)) + "\r\n"; break;
                case 1: text += "RRULE:FREQ=WEEKLY;UNTIL=" + day() + (pick(2) == 0 ? "" : "T235959Z") + "\r\n"; break;
                case 2: text += "RRULE:FREQ=DAILY;INTERVAL=" + std::to_string(1 + pick(5)) + "\r\n"; break;
                default: text += "RRULE:FREQ=DAILY;COUNT=3;INTERVAL=" + std::to_string(1 + pick(5)) + "\r\n";
            }
            if (pick(3) == 0) text += "R" + dateProperty("DATE") + "\r\n";
            if (pick(3) == 0) text += "EX" + dateProperty("DATE") + "\r\n";
        }
        text += "END:VEVENT\r\n";
        if (series && pick(2) == 0) {
            text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:moved\r\nRECURRENCE-ID:" + day() + time() + "\r\n" +
                    dateProperty("DTSTART") + "\r\nEND:VEVENT\r\n";
        }
        return text;
    }

    CICalendarDateTime moment() {
        CICalendarDateTime t;
        t.parse(day() + (pick(4) == 0 ? std::string() : time() + (pick(2) == 0 ? "Z" : "")));
        if (!t.isDateOnly() && !t.isUTC() && pick(2) == 0) t.setTimezoneID(kZones[pick(kZoneCount)]);
        return t;
    }

    CICalendarPeriod period() {
        CICalendarDateTime from = moment();
        CICalendarDateTime to = from;
        to.offsetByUnit(CICalendarDateTime::kHours, pick(4) == 0 ? 24 * (1 + pick(10)) : 1 + pick(5));
        to.normalise();
        return CICalendarPeriod(from, to);
    }
};

std::string described(const std::vector<CICalendarComponentExpandedShared>& instances) {
    std::string text;
    for (const auto& i : instances) {
        char where[32];
        std::snprintf(where, sizeof where, "%p ", static_cast<const void*>(i->getComponent()));
        text += where + i->getInstanceStart().getText() + "-" + i->getInstanceEnd().getText() + "\n";
    }
    return text;
}

// Every component of the store visited in key order, as expansion did before the index.
std::string visitingAll(CICalendar& calendar, const CICalendarPeriod& period) {
    std::vector<CICalendarComponentExpandedShared> out;
    for (auto& entry : calendar.getVEventDB()) {
        if (entry.second->getComponentType() != iCal::CICalendarComponent::kVEvent) continue;
        static_cast<CICalendarVEvent*>(entry.second)->expandInstances(period, out);
    }
    std::stable_sort(out.begin(), out.end(), iCal::CICalendarComponentRecur::compareExpanded);
    return described(out);
}

std::string expanded(CICalendar& calendar, const CICalendarPeriod& period) {
    std::vector<CICalendarComponentExpandedShared> out;
    calendar.getExpandedVEvents(period, out);
    return described(out);
}

// Periods of every kind against the calendar as it stands; counts the periods that met something.
int expectSameInstances(CICalendar& calendar, Maker& maker, int periods) {
    int met = 0;
    for (int i = 0; i < periods; ++i) {
        const CICalendarPeriod period = maker.period();
        const std::string expected = visitingAll(calendar, period);
        EXPECT_EQ(expanded(calendar, period), expected)
            << period.getStart().getText() << " " << period.getStart().getTimezoneID() << " - "
            << period.getEnd().getText();
        met += expected.empty() ? 0 : 1;
    }
    return met;
}

std::vector<CICalendarVEvent*> events(CICalendar& calendar) {
    std::vector<CICalendarVEvent*> out;
    for (auto& entry : calendar.getVEventDB()) {
        if (auto* event = dynamic_cast<CICalendarVEvent*>(entry.second)) out.push_back(event);
    }
    return out;
}

// Reads the zones above and that many of the maker's events into the calendar.
bool readZonesAndEvents(CICalendar& calendar, Maker& maker, int count) {
    std::string body = zoneText();
    for (int i = 0; i < count; ++i) body += maker.event();
    return icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n");
}

TEST(ExpansionNear, FindsTheSameInstancesAsVisitingEveryComponent) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Maker maker{std::mt19937(seed)};
        CICalendar calendar;
        ASSERT_TRUE(readZonesAndEvents(calendar, maker, 120));
        EXPECT_GT(expectSameInstances(calendar, maker, 150), 30);
    }
}

// A series is left out of a period only when none of its instances can start there: periods of
// a second just before, at and after every instance, written as UTC, floating, zoned and date
// times, find what visiting every component finds; so do they after the rules moved.
TEST(ExpansionNear, SeriesAreLeftOutOnlyWhereNoneOfTheirInstancesStarts) {
    const std::vector<std::string> series = {
        "DTSTART;TZID=Asia/Tokyo:20260302T090000\r\nDTEND;TZID=Asia/Tokyo:20260302T100000\r\n"
        "RRULE:FREQ=DAILY;COUNT=3\r\n",
        "DTSTART;VALUE=DATE:20260305\r\nDTEND;VALUE=DATE:20260306\r\nRRULE:FREQ=WEEKLY;UNTIL=20260319\r\n",
        "DTSTART:20260310T120000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;INTERVAL=2;COUNT=4\r\n"
        "RDATE:20260301T120000Z\r\nEXDATE:20260312T120000Z\r\n",
        "DTSTART:20260310T080000\r\nDTEND:20260310T080001\r\nRRULE:FREQ=DAILY;UNTIL=20260313T080000\r\n",
        "DTSTART:20260311T100000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\n",
        "DTSTART;TZID=America/New_York:20260306T233000\r\nDTEND;TZID=America/New_York:20260307T003000\r\n"
        "RRULE:FREQ=DAILY;COUNT=4\r\n",
        "DTSTART;TZID=Asia/Tokyo:20260303T070000\r\nDTEND;TZID=Asia/Tokyo:20260303T080000\r\n"
        "RRULE:FREQ=WEEKLY\r\n",
        "DTSTART;TZID=Asia/Tokyo:20260304T070000\r\nDTEND;TZID=Asia/Tokyo:20260304T080000\r\n"
        "RRULE:FREQ=DAILY;COUNT=2\r\nRDATE;VALUE=PERIOD:20260320T000000Z/20260321T000000Z\r\n"};
    std::string body = zoneText();
    for (std::size_t i = 0; i < series.size(); ++i)
        body += "BEGIN:VEVENT\r\nUID:s" + std::to_string(i) + "\r\n" + series[i] + "END:VEVENT\r\n";
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"));
    CICalendarDateTime from;
    from.parse("20260201T000000Z");
    CICalendarDateTime to;
    to.parse("20260501T000000Z");
    int met = 0;
    auto expectAtEveryInstance = [&] {
        std::vector<CICalendarComponentExpandedShared> all;
        calendar.getExpandedVEvents(CICalendarPeriod(from, to), all);
        ASSERT_GT(all.size(), 20u);
        for (const auto& instance : all) {
            for (const std::string form : {"as written", "UTC", "floating", "Asia/Tokyo", "date"}) {
                CICalendarDateTime at = instance->getInstanceStart();
                if (form == "date") {
                    at.setDateOnly(true);
                } else if (at.isDateOnly() || form == "as written") {
                } else if (form == "UTC") {
                    at.adjustToUTC();
                } else {
                    at.setTimezoneID(form == "floating" ? std::string() : form);
                }
                for (int shift : {-2, -1, 0, 1}) {
                    CICalendarDateTime start = at;
                    start.offsetByUnit(at.isDateOnly() ? CICalendarDateTime::kDays : CICalendarDateTime::kSeconds,
                                       shift);
                    start.normalise();
                    CICalendarDateTime end = start;
                    end.offsetByUnit(at.isDateOnly() ? CICalendarDateTime::kDays : CICalendarDateTime::kSeconds, 1);
                    end.normalise();
                    const CICalendarPeriod period(start, end);
                    const std::string expected = visitingAll(calendar, period);
                    EXPECT_EQ(expanded(calendar, period), expected) << start.getText() << " " << form;
                    met += expected.empty() ? 0 : 1;
                }
            }
        }
    };
    expectAtEveryInstance();
    // The rules move on: the index must not keep the old bounds.
    for (CICalendarVEvent* event : events(calendar)) {
        iCal::CICalendarRecurrenceSet set = *event->getRecurrenceSet();
        for (auto& rule : set.getRules()) {
            if (rule.getUseCount()) rule.setCount(rule.getCount() + 2);
            if (!rule.getUseUntil()) continue;
            CICalendarDateTime until = rule.getUntil();
            until.offsetByUnit(CICalendarDateTime::kDays, 9);
            until.normalise();
            rule.setUntil(until);
        }
        event->setRecurrence(set);
    }
    expectAtEveryInstance();
    EXPECT_GT(met, 300);
}

// A period may end before it starts (an event's end written before its start): nothing but events
// ending before they start can lie in it, and the search of the index stays within the index.
TEST(ExpansionNear, PeriodEndingBeforeItStartsFindsWhatEveryComponentFinds) {
    std::string body;
    const char* const times[][2] = {{"20260301T090000", "20260301T100000"},
                                    {"20260302T090000", "20260302T100000"},
                                    {"20260303T090000", "20260303T100000"},
                                    {"20260304T090000", "20260304T100000"},
                                    {"20260303T120000", "20260302T080000"}};
    for (const auto& at : times) {
        body += std::string("BEGIN:VEVENT\r\nUID:") + at[0] + "\r\nDTSTART;TZID=Asia/Tokyo:" + at[0] +
                "\r\nDTEND;TZID=Asia/Tokyo:" + at[1] + "\r\nEND:VEVENT\r\n";
    }
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"));
    for (const auto& ends :
         {std::make_pair("20260303T093000", "20260302T093000"), std::make_pair("20260304T120000", "20260301T080000"),
          std::make_pair("20260303T110000", "20260302T090000")}) {
        CICalendarDateTime from;
        CICalendarDateTime to;
        from.parse(ends.first);
        to.parse(ends.second);
        from.setTimezoneID("Asia/Tokyo");
        to.setTimezoneID("Asia/Tokyo");
        const CICalendarPeriod period(from, to);
        EXPECT_EQ(expanded(calendar, period), visitingAll(calendar, period)) << ends.first << " - " << ends.second;
    }
}

TEST(ExpansionNear, FindsTheSameInstancesAfterTheCalendarChanged) {
    Maker maker{std::mt19937(7)};
    CICalendar calendar;
    ASSERT_TRUE(readZonesAndEvents(calendar, maker, 80));
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        expectSameInstances(calendar, maker, 20);
        std::vector<CICalendarVEvent*> held = events(calendar);
        CICalendarVEvent* event = held[maker.pick(static_cast<int>(held.size()))];
        switch (round % 6) {
            case 0: {  // moved, even to another zone
                const CICalendarPeriod times = maker.period();
                event->setTiming(times.getStart(), times.getEnd());
                break;
            }
            case 1: {  // a single event becomes a series, or a series gets a new rule
                iCal::CICalendarRecurrenceSet set;
                iCal::CICalendarRecurrence rule;
                rule.parse("FREQ=DAILY;COUNT=3");
                set.getRules().push_back(rule);
                event->setRecurrence(set);
                break;
            }
            case 2: {  // a new event
                std::unique_ptr<iCal::CICalendarComponent> added =
                    std::make_unique<CICalendarVEvent>(calendar.getRef());
                const CICalendarPeriod times = maker.period();
                static_cast<CICalendarVEvent*>(added.get())->setTiming(times.getStart(), times.getEnd());
                calendar.addNewComponent(std::move(added));
                break;
            }
            case 3: calendar.removeComponent(event); break;
            case 4: *event = *held[maker.pick(static_cast<int>(held.size()))]; break;  // takes another's times
            default: {  // a text read again: the calendar's events change all at once
                std::string more = round == 11 ? "BEGIN:VTIMEZONE\r\nTZID:Late/Zone\r\nBEGIN:STANDARD\r\n"
                                                 "DTSTART:19700101T000000\r\nTZOFFSETFROM:+1300\r\n"
                                                 "TZOFFSETTO:+1300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                                               : std::string();
                for (int i = 0; i < 5; ++i) more += maker.event();
                ASSERT_TRUE(
                    icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + more + "END:VCALENDAR\r\n"));
            }
        }
    }
}

// Events come, and then they and others move and take another's times, all between two searches:
// each is found at its latest times once, however many changed since the index was last walked.
TEST(ExpansionNear, FindsTheSameInstancesAfterManyChangesBetweenSearches) {
    Maker maker{std::mt19937(11)};
    CICalendar calendar;
    ASSERT_TRUE(readZonesAndEvents(calendar, maker, 60));
    auto move = [&](CICalendarVEvent& event) {
        const CICalendarPeriod times = maker.period();
        event.setTiming(times.getStart(), times.getEnd());
    };
    int met = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        met += expectSameInstances(calendar, maker, 10);
        std::vector<CICalendarVEvent*> added;
        for (int i = 0; i < 2 + round % 7; ++i) {
            std::unique_ptr<iCal::CICalendarComponent> event = std::make_unique<CICalendarVEvent>(calendar.getRef());
            added.push_back(static_cast<CICalendarVEvent*>(event.get()));
            move(*added.back());
            calendar.addNewComponent(std::move(event));
        }
        // Most of the new ones move again before the index is walked.
        for (CICalendarVEvent* event : added)
            if (maker.pick(3) != 0) move(*event);
        std::vector<CICalendarVEvent*> held = events(calendar);
        for (int i = 0; i < 3; ++i) {
            CICalendarVEvent* event = held[maker.pick(static_cast<int>(held.size()))];
            if (i == 0)
                move(*event);
            else
                *event = *held[maker.pick(static_cast<int>(held.size()))];
        }
    }
    EXPECT_GT(met, 20);
}

}  // namespace

namespace {

struct SingleAt {
    CICalendarDateTime start;
    CICalendarDateTime end;
    std::string summary;
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The events without a recurrence set whose start and end compare equal to the times and whose
// summary is the one asked for, the white space around it aside.
std::vector<const iCal::CICalendarComponent*> singlesAt(const std::vector<CICalendarComponentExpandedShared>& instances,
                                                        const SingleAt& at) {
    std::vector<const iCal::CICalendarComponent*> found;
    for (const auto& instance : instances) {
        const auto* event = static_cast<const CICalendarVEvent*>(instance->getComponent());
        const iCal::CICalendarRecurrenceSet* set = event->getRecurrenceSet();
        if ((set == nullptr || set->isEmpty()) && event->getStart().compare(at.start) == 0 &&
            event->getEnd().compare(at.end) == 0 && trimmed(event->getSummary()) == trimmed(at.summary))
            found.push_back(event);
    }
    return found;
}

// Summaries that several events share, some only once the white space around them is left aside.
const std::vector<std::string> kSummaries = {"", "a", " a ", "a\t", "b", "  "};

const std::string& anySummary(Maker& maker) { return kSummaries[maker.pick(static_cast<int>(kSummaries.size()))]; }

// Asks for the single events at each of the times, alone and among all of the period's; counts the
// times that met one. A date compares equal to every time of its day, so equal instances of
// dates and times may come in another order when fewer are sorted.
int expectSameSinglesAt(CICalendar& calendar, const std::vector<SingleAt>& times, bool inOrder = true) {
    int met = 0;
    for (const SingleAt& at : times) {
        CICalendarDateTime from = at.start;
        from.offsetByUnit(CICalendarDateTime::kSeconds, -1);
        from.normalise();
        CICalendarDateTime to = at.end;
        to.offsetByUnit(CICalendarDateTime::kSeconds, 1);
        to.normalise();
        const CICalendarPeriod window(from, to);
        std::vector<CICalendarComponentExpandedShared> all;
        calendar.getExpandedVEvents(window, all);
        std::vector<CICalendarComponentExpandedShared> wanted;
        iCal::CICalendarComponentDB::SingleEvents singles;
        singles.kind = singles.kAt;
        singles.start = &at.start;
        singles.end = &at.end;
        singles.summary = &at.summary;
        calendar.getExpandedVEvents(
            window, wanted, [](const iCal::CICalendarComponentRecur&) { return true; }, singles);
        auto expected = singlesAt(all, at);
        auto found = singlesAt(wanted, at);
        if (!inOrder) {
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
        }
        EXPECT_EQ(expected, found) << at.start.getText() << " " << at.start.getTimezoneID() << " - " << at.end.getText()
                                   << " '" << at.summary << "'";
        met += expected.empty() ? 0 : 1;
    }
    return met;
}

// Asking for the single events at given times only finds all of them: in calendars with and
// without floating times, against times of every form, among them the very times of its events.
TEST(ExpansionNear, SingleEventsAtTimesWithASummaryAreAllFoundWhenOnlyTheyAreWanted) {
    for (unsigned seed = 11; seed <= 14; ++seed) {
        SCOPED_TRACE(seed);
        Maker maker{std::mt19937(seed)};
        std::string body = zoneText();
        for (int i = 0; i < 150; ++i) {
            std::string event = maker.event();
            // Every other calendar without floating times, where the store narrows the search most.
            if (seed % 2 == 0) {
                for (const std::string name : {"DTSTART:", "DTEND:"}) {
                    for (std::size_t at = event.find(name); at != std::string::npos; at = event.find(name, at + 1)) {
                        if (event.find("Z\r\n", at) != event.find("\r\n", at) - 1)
                            event.insert(at + name.size() - 1, ";TZID=Asia/Tokyo");
                    }
                }
            }
            body += event;
        }
        CICalendar calendar;
        ASSERT_TRUE(icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"));
        std::vector<SingleAt> times;
        for (CICalendarVEvent* event : events(calendar))
            times.push_back({event->getStart(), event->getEnd(), event->getSummary()});
        for (int i = 0; i < 100; ++i) {
            const CICalendarPeriod period = maker.period();
            times.push_back({period.getStart(), period.getEnd(), anySummary(maker)});
        }
        int met = expectSameSinglesAt(calendar, times);
        // Then many share their summaries, after the index was made.
        for (CICalendarVEvent* event : events(calendar)) event->setSummary(anySummary(maker));
        for (SingleAt& at : times) at.summary = anySummary(maker);
        met += expectSameSinglesAt(calendar, times);
        EXPECT_GT(met, 100);
    }
}

// Events that move, are renamed, come and leave are found at their new times and summaries only, in
// a calendar of one zone and dates, where the search goes straight to the times asked for; most
// share their times and summaries with others.
TEST(ExpansionNear, SingleEventsAtTimesFollowTheEventsThatMoveAreRenamedComeAndLeave) {
    Maker maker{std::mt19937(21)};
    auto timing = [&](const std::string& name) {
        const std::string day = "2026030" + std::to_string(1 + maker.pick(3));
        if (maker.pick(4) == 0) return name + ";VALUE=DATE:" + day;
        return name + ";TZID=Asia/Tokyo:" + day + (maker.pick(2) == 0 ? "T090000" : "T103000");
    };
    std::string body = zoneText();
    for (int i = 0; i < 60; ++i) {
        body += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) + "\r\nSUMMARY:" + anySummary(maker) + "\r\n" +
                timing("DTSTART") + "\r\n" + timing("DTEND") + "\r\nEND:VEVENT\r\n";
    }
    CICalendar calendar;
    ASSERT_TRUE(icaltest::parseInto(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"));
    std::vector<SingleAt> times;
    for (CICalendarVEvent* event : events(calendar))
        times.push_back({event->getStart(), event->getEnd(), anySummary(maker)});
    int met = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        met += expectSameSinglesAt(calendar, times, false);
        std::vector<CICalendarVEvent*> held = events(calendar);
        CICalendarVEvent* event = held[maker.pick(static_cast<int>(held.size()))];
        const CICalendarVEvent* other = held[maker.pick(static_cast<int>(held.size()))];
        switch (round % 10) {
            case 3: {  // a new event at another's times
                std::unique_ptr<iCal::CICalendarComponent> added =
                    std::make_unique<CICalendarVEvent>(calendar.getRef());
                static_cast<CICalendarVEvent*>(added.get())->setTiming(other->getStart(), other->getEnd());
                static_cast<CICalendarVEvent*>(added.get())->setSummary(other->getSummary());
                calendar.addNewComponent(std::move(added));
                break;
            }
            case 5:
            case 7: event->setSummary(anySummary(maker)); break;
            case 9: calendar.removeComponent(event); break;
            default: event->setTiming(other->getStart(), other->getEnd());  // moves to times it then shares
        }
    }
    EXPECT_GT(met, 2000);
}

}  // namespace
