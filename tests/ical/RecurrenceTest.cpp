#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ical/CICalendarRecurrence.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarPeriod;
using iCal::CICalendarRecurrence;
using iCal::CICalendarTimezone;

namespace {

CICalendarDateTime at(const std::string& text) {
    CICalendarDateTime t;
    t.parse(text);
    return t;
}

std::string texts(const std::vector<CICalendarDateTime>& values) {
    std::string out;
    for (const auto& t : values) out += (out.empty() ? "" : ",") + t.getText();
    return out;
}

std::string expand(CICalendarRecurrence& rule, const std::string& start, const std::string& from,
                   const std::string& to) {
    std::vector<CICalendarDateTime> out;
    rule.expand(at(start), CICalendarPeriod(at(from), at(to)), out);
    return texts(out);
}

std::string expand(const std::string& text, const std::string& start, const std::string& from, const std::string& to) {
    CICalendarRecurrence rule;
    rule.parse(text);
    return expand(rule, start, from, to);
}

struct ExpandCase {
    const char* rule;
    const char* start;
    const char* from;
    const char* to;
    const char* expected;
};

TEST(RecurrenceExpand, TheStartIsTheFirstInstanceAndTheWindowCountAndUntilBoundTheRest) {
    const ExpandCase cases[] = {
        // window boundaries: start inclusive, end exclusive
        {"FREQ=DAILY;COUNT=3", "20130401T090000", "20130101T000000", "20140101T000000",
         "20130401T090000,20130402T090000,20130403T090000"},
        {"FREQ=DAILY;COUNT=3", "20130401T090000", "20130402T000000", "20130403T000000", "20130402T090000"},
        {"FREQ=DAILY;COUNT=3", "20130401T090000", "20130402T090000", "20130403T090000", "20130402T090000"},
        // the start first, then the rule's days; the Monday before the start is not an instance
        {"FREQ=WEEKLY;BYDAY=MO,WE", "20130403T100000", "20130301T000000", "20130411T000000",
         "20130403T100000,20130408T100000,20130410T100000"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "20130125T090000", "20130101T000000", "20130501T000000",
         "20130125T090000,20130222T090000,20130329T090000,20130426T090000"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "20130131T090000", "20130101T000000", "20130501T000000",
         "20130131T090000,20130228T090000,20130331T090000,20130430T090000"},
        // COUNT=0 and INTERVAL=0 read as 1
        {"FREQ=DAILY;COUNT=0", "20130401T090000", "20130101T000000", "20140101T000000", "20130401T090000"},
        {"FREQ=DAILY;COUNT=-4", "20130401T090000", "20130101T000000", "20140101T000000", "20130401T090000"},
        {"FREQ=DAILY;INTERVAL=0;COUNT=2", "20130401T090000", "20130101T000000", "20140101T000000",
         "20130401T090000,20130402T090000"},
        // UNTIL before the start: the start is still the first instance
        {"FREQ=DAILY;UNTIL=20130101T000000", "20130401T090000", "20130101T000000", "20140101T000000",
         "20130401T090000"},
        {"FREQ=DAILY;UNTIL=20130403T090000", "20130401T090000", "20130101T000000", "20140101T000000",
         "20130401T090000,20130402T090000,20130403T090000"},
        // a date-only UNTIL includes its whole day
        {"FREQ=HOURLY;INTERVAL=8;UNTIL=20130402", "20130401T090000", "20130101T000000", "20140101T000000",
         "20130401T090000,20130401T170000,20130402T010000,20130402T090000,20130402T170000"},
        // all-day instances
        {"FREQ=WEEKLY;COUNT=3", "20130401", "20130101T000000", "20140101T000000", "20130401,20130408,20130415"},
        // a series of dates whose UNTIL is a date-time (as some clients write it) takes in UNTIL's day
        {"FREQ=DAILY;UNTIL=20130403T000000Z", "20130401", "20130101T000000", "20140101T000000",
         "20130401,20130402,20130403"},
        {"FREQ=WEEKLY;UNTIL=20130415T070000Z", "20130401", "20130101T000000", "20140101T000000",
         "20130401,20130408,20130415"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.rule, c.start, c.from, c.to), c.expected) << c.rule << " from " << c.start;
    }
}

// Days that do not exist are skipped (RFC 5545), never rolled into the next month.
TEST(RecurrenceExpand, DaysThatDoNotExistAreSkipped) {
    const ExpandCase cases[] = {
        {"FREQ=MONTHLY;COUNT=4", "20130131T090000", "20130101T000000", "20140101T000000",
         "20130131T090000,20130331T090000,20130531T090000,20130731T090000"},
        {"FREQ=MONTHLY;COUNT=4;BYMONTHDAY=31", "20130131T090000", "20130101T000000", "20140101T000000",
         "20130131T090000,20130331T090000,20130531T090000,20130731T090000"},
        {"FREQ=YEARLY;COUNT=3", "20120229T090000", "20120101T000000", "20300101T000000",
         "20120229T090000,20160229T090000,20200229T090000"},
        {"FREQ=YEARLY;COUNT=3;BYMONTH=2,4", "20120130T090000", "20120101T000000", "20300101T000000",
         "20120130T090000,20120430T090000,20130430T090000"},
        {"FREQ=MONTHLY;COUNT=3;BYDAY=5FR", "20130301T090000", "20130101T000000", "20140101T000000",
         "20130301T090000,20130329T090000,20130531T090000"},
        {"FREQ=MONTHLY;COUNT=5;BYMONTHDAY=15,30", "20070115T090000", "20070101T000000", "20080101T000000",
         "20070115T090000,20070130T090000,20070215T090000,20070315T090000,20070330T090000"},
        // a limit under MONTHLY keeps the start's day: February has no 31st
        {"FREQ=MONTHLY;COUNT=3;BYMONTH=1,2,3", "20130131T090000", "20130101T000000", "20150101T000000",
         "20130131T090000,20130331T090000,20140131T090000"},
        // ... but a month that lacks the start's day still gets the days BYMONTHDAY or BYDAY give it
        {"FREQ=MONTHLY;COUNT=4;BYMONTH=2,3;BYMONTHDAY=1", "20130131T090000", "20130101T000000", "20150101T000000",
         "20130131T090000,20130201T090000,20130301T090000,20140201T090000"},
        {"FREQ=MONTHLY;COUNT=3;BYMONTH=4,5;BYDAY=-1WE", "20130331T090000", "20130101T000000", "20150101T000000",
         "20130331T090000,20130424T090000,20130529T090000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.rule, c.start, c.from, c.to), c.expected) << c.rule << " from " << c.start;
    }
}

// A day reached twice in one period is one instance and counts once toward COUNT.
TEST(RecurrenceExpand, CandidatesReachedTwiceCountOnce) {
    EXPECT_EQ(expand("FREQ=MONTHLY;COUNT=4;BYMONTHDAY=31,-1", "20130131T090000", "20130101T000000", "20140101T000000"),
              "20130131T090000,20130228T090000,20130331T090000,20130430T090000");
    EXPECT_EQ(expand("FREQ=MONTHLY;COUNT=3;BYDAY=FR;BYSETPOS=1,1,-5", "20130301T090000", "20130101T000000",
                     "20140101T000000"),
              "20130301T090000,20130405T090000,20130503T090000");
}

// Under WEEKLY a week may straddle two months: BYMONTH holds for the days, not the week.
TEST(RecurrenceExpand, WeeklyMonthLimitHoldsForEachDay) {
    EXPECT_EQ(
        expand("FREQ=WEEKLY;COUNT=4;BYMONTH=9;BYDAY=MO,TH", "19550901T090000", "19550101T000000", "19560101T000000"),
        "19550901T090000,19550905T090000,19550908T090000,19550912T090000");
    EXPECT_EQ(expand("FREQ=WEEKLY;BYMONTH=1;BYDAY=FR", "20131227T090000", "20131201T000000", "20140111T000000"),
              "20131227T090000,20140103T090000,20140110T090000");
}

// Week numbers per RFC 5545: weeks begin on WKST, week 1 has at least four days of the year.
TEST(RecurrenceExpand, WeekNumbersFollowWeekStart) {
    EXPECT_EQ(
        expand("FREQ=YEARLY;COUNT=3;BYWEEKNO=20;BYDAY=MO", "19970512T090000", "19970101T000000", "20000101T000000"),
        "19970512T090000,19980511T090000,19990517T090000");
    // 2012 begins on a Sunday: with WKST=SU that Sunday's week is week 1, with MO it is not.
    EXPECT_EQ(expand("FREQ=YEARLY;COUNT=2;BYWEEKNO=1;BYDAY=SU,MO;WKST=SU", "20120101T090000", "20120101T000000",
                     "20120201T000000"),
              "20120101T090000,20120102T090000");
    EXPECT_EQ(
        expand("FREQ=YEARLY;COUNT=3;BYWEEKNO=1;BYDAY=SU,MO", "20120102T090000", "20120101T000000", "20130201T000000"),
        "20120102T090000,20120108T090000,20121231T090000");
}

// Below YEARLY, BYWEEKNO limits with week numbers from 1 on; negative numbers (counted from the
// year's end) only expand a YEARLY rule.
TEST(RecurrenceExpand, WeekNumberLimitsTakePositiveNumbersOnly) {
    const ExpandCase cases[] = {
        {"FREQ=DAILY;COUNT=3;BYWEEKNO=-1", "20131201T090000", "20130101T000000", "20150101T000000", "20131201T090000"},
        {"FREQ=WEEKLY;COUNT=3;BYWEEKNO=-1;BYDAY=MO", "20131202T090000", "20130101T000000", "20150101T000000",
         "20131202T090000"},
        {"FREQ=DAILY;COUNT=3;BYWEEKNO=1,-1", "20131230T090000", "20130101T000000", "20150101T000000",
         "20131230T090000,20131231T090000,20140101T090000"},
        {"FREQ=YEARLY;COUNT=2;BYWEEKNO=-1;BYDAY=MO", "20131223T090000", "20130101T000000", "20150101T000000",
         "20131223T090000,20141222T090000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.rule, c.start, c.from, c.to), c.expected) << c.rule << " from " << c.start;
    }
}

// Values outside their range contribute nothing, nothing reads outside a table or overflows, and
// the rule text keeps them.
TEST(RecurrenceExpand, OutOfRangeValuesAreIgnored) {
    const char* rules[] = {
        "FREQ=YEARLY;COUNT=3;BYMONTH=13",      "FREQ=DAILY;COUNT=3;BYHOUR=25",
        "FREQ=YEARLY;COUNT=3;BYYEARDAY=99999", "FREQ=YEARLY;COUNT=3;BYYEARDAY=-2147483648",
        "FREQ=MONTHLY;COUNT=3;BYDAY=99MO",     "FREQ=YEARLY;COUNT=3;BYDAY=-2147483648SU",
        "FREQ=MONTHLY;COUNT=3;BYMONTHDAY=0",   "FREQ=YEARLY;COUNT=3;BYDAY=MO;BYWEEKNO=54",
        "FREQ=DAILY;COUNT=3;BYSECOND=60",      "FREQ=YEARLY;COUNT=3;BYMONTH=1,2;BYSETPOS=-2147483648",
        "FREQ=YEARLY;INTERVAL=2147483647",     "FREQ=SECONDLY;INTERVAL=2147483647",
        "FREQ=MONTHLY;INTERVAL=2147483647",
    };
    for (const char* text : rules) {
        CICalendarRecurrence rule;
        rule.parse(text);
        EXPECT_EQ(rule.getText(), text);
        EXPECT_EQ(expand(rule, "20130401T090000", "19000101T000000", "20500101T000000"), "20130401T090000") << text;
    }
}

// The design caches every instance from DTSTART; a rule without COUNT now starts near the window,
// and one expansion is bounded in periods and instances.
TEST(RecurrenceExpand, WorkIsBounded) {
    EXPECT_EQ(expand("FREQ=SECONDLY", "19700101T000000", "20130401T090000", "20130401T090003"),
              "20130401T090000,20130401T090001,20130401T090002");
    EXPECT_EQ(expand("FREQ=MINUTELY;INTERVAL=7;UNTIL=20300101T000000", "19700101T000000", "20130401T090000",
                     "20130401T091500"),
              "20130401T090000,20130401T090700,20130401T091400");

    CICalendarRecurrence secondly;
    secondly.parse("FREQ=SECONDLY");
    std::vector<CICalendarDateTime> out;
    secondly.expand(at("19700101T000000"), CICalendarPeriod(at("20130401T000000"), at("20130403T000000")), out);
    EXPECT_EQ(out.size(), CICalendarRecurrence::kMaxInstances);

    // COUNT must be walked from the start: the period bound ends the walk long before 2013.
    out.clear();
    CICalendarRecurrence counted;
    counted.parse("FREQ=SECONDLY;COUNT=2000000000;BYMINUTE=0,30");
    // (and says that it cut the result short)
    EXPECT_FALSE(
        counted.expand(at("19700101T000000"), CICalendarPeriod(at("20130401T000000"), at("20130402T000000")), out));
    EXPECT_TRUE(out.empty());

    // Without BY lists each step is one instance: COUNT needs no walk over the earlier ones.
    EXPECT_EQ(expand("FREQ=SECONDLY;COUNT=1000000", "20130101T000000", "20130112T134637", "20130112T134642"),
              "20130112T134637,20130112T134638,20130112T134639");
    EXPECT_EQ(expand("FREQ=MINUTELY;INTERVAL=7;COUNT=200000", "20120101T000000", "20140830T045000", "20140831T000000"),
              "20140830T045200,20140830T045900,20140830T050600,20140830T051300");
    // (a date-only start makes hourly steps repeat days, which count once)
    EXPECT_EQ(expand("FREQ=HOURLY;COUNT=3", "20130101", "20130102T000000", "20130201T000000"), "20130102,20130103");
    EXPECT_EQ(expand("FREQ=WEEKLY;COUNT=3", "20130101T090000", "20130301T000000", "20140101T000000"), "");

    // Limits that fail for a whole day are passed over at once.
    EXPECT_EQ(expand("FREQ=SECONDLY;COUNT=3;BYMONTH=6;BYHOUR=9;BYMINUTE=30", "20130101T000000", "20130101T000000",
                     "20140101T000000"),
              "20130101T000000,20130601T093000,20130601T093001");
}

// BY lists that multiply into very many candidates per period: the expansion stops within a
// bounded amount of work, says so, and what it returns up to there is right.
TEST(RecurrenceExpand, CandidateWorkIsBounded) {
    const std::string everySecond =
        ";BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23"
        ";BYMINUTE=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
        ",30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59"
        ";BYSECOND=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
        ",30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59";
    // 86,400 candidates a year, one instance a year (each year's first second): the budget
    // runs out inside some year, whose part must not yield instances.
    CICalendarRecurrence rule;
    ASSERT_TRUE(rule.parse("FREQ=YEARLY" + everySecond + ";BYSETPOS=1"));
    std::vector<CICalendarDateTime> out;
    EXPECT_FALSE(
        rule.expand(at("20260101T000000"), CICalendarPeriod(at("20260101T000000"), at("20560101T000000")), out));
    ASSERT_FALSE(out.empty());
    EXPECT_LT(out.size(), 30u);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].getText(), std::to_string(2026 + i) + "0101T000000");
}

// BYWEEKNO without BYDAY gives DTSTART's weekday, once per week (RFC 5545): week 1 of 2026
// begins in 2025 and its Wednesday is 31 December, not also 1 January (the period's own day).
TEST(RecurrenceExpand, WeekNumbersWithoutDaysKeepTheStartsWeekday) {
    const ExpandCase cases[] = {
        {"FREQ=YEARLY;BYWEEKNO=1,52;COUNT=4", "20250101T090000", "20250101T000000", "20280101T000000",
         "20250101T090000,20251224T090000,20251231T090000,20261223T090000"},
        {"FREQ=YEARLY;BYWEEKNO=20;COUNT=3", "19970514T090000", "19970101T000000", "20000101T000000",
         "19970514T090000,19980513T090000,19990519T090000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.rule, c.start, c.from, c.to), c.expected) << c.rule << " from " << c.start;
    }
}

// A COUNT rule whose lists only give times of each period's day has the same number of
// instances per period: a window far from DTSTART is reached without walking every earlier
// period (instances as python-dateutil gives them).
TEST(RecurrenceExpand, CountWithTimeListsReachesLateWindows) {
    const ExpandCase cases[] = {
        {"FREQ=MINUTELY;BYSECOND=0;COUNT=1000000", "20250101T000000", "20260601T120000", "20260601T120300",
         "20260601T120000,20260601T120100,20260601T120200"},
        {"FREQ=MINUTELY;BYSECOND=0;COUNT=1000000", "20250101T000000", "20261126T103700", "20270101T000000",
         "20261126T103700,20261126T103800,20261126T103900"},
        {"FREQ=DAILY;BYHOUR=9,17;COUNT=1001", "20240101T090000", "20250514T000000", "20260101T000000",
         "20250514T090000,20250514T170000,20250515T090000"},
        {"FREQ=MINUTELY;INTERVAL=7;BYSECOND=10,20;COUNT=300000", "20250101T000010", "20261231T034000",
         "20270101T000000", "20261231T034610,20261231T034620,20261231T035310,20261231T035320"},
    };
    for (const auto& c : cases) {
        CICalendarRecurrence rule;
        rule.parse(c.rule);
        std::vector<CICalendarDateTime> out;
        EXPECT_TRUE(rule.expand(at(c.start), CICalendarPeriod(at(c.from), at(c.to)), out)) << c.rule;
        EXPECT_EQ(texts(out), c.expected) << c.rule << " from " << c.start;
    }
}

TEST(RecurrenceCache, LaterExpansionReturnsEachInstanceOnce) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY");
    const std::string start = "20130401T090000";
    EXPECT_EQ(expand(rule, start, "20130401T000000", "20130403T000000"), "20130401T090000,20130402T090000");
    EXPECT_EQ(expand(rule, start, "20130401T000000", "20130404T000000"),
              "20130401T090000,20130402T090000,20130403T090000");
    EXPECT_EQ(expand(rule, start, "20130402T000000", "20130403T000000"), "20130402T090000");
}

// Two starts that compare equal across zones are different starts for the cache.
TEST(RecurrenceCache, EachFormOfAStartGetsItsOwnExpansion) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY;COUNT=2");
    CICalendarDateTime utc = at("20130401T000000Z");
    CICalendarDateTime floating = at("20130401T090000");
    CICalendarDateTime dateOnly = at("20130401");
    const CICalendarPeriod period(at("20130301T000000"), at("20130501T000000"));
    std::vector<CICalendarDateTime> a, b, c;
    rule.expand(floating, period, a);
    rule.expand(utc, period, b);
    rule.expand(dateOnly, period, c);
    EXPECT_EQ(texts(a), "20130401T090000,20130402T090000");
    EXPECT_EQ(texts(b), "20130401T000000Z,20130402T000000Z");
    EXPECT_EQ(texts(c), "20130401,20130402");
}

struct ParseCase {
    const char* text;
    const char* written;
};

TEST(RecurrenceParse, ReadsAndWritesBack) {
    const ParseCase cases[] = {
        {"FREQ=MONTHLY;INTERVAL=1;BYDAY=+2TU;WKST=MO", "FREQ=MONTHLY;BYDAY=2TU"},
        {"FREQ=WEEKLY;UNTIL=20131231T150000Z;INTERVAL=2;BYDAY=MO,-1FR;WKST=SU",
         "FREQ=WEEKLY;UNTIL=20131231T150000Z;INTERVAL=2;BYDAY=MO,-1FR;WKST=SU"},
        {"FREQ=YEARLY;BYSETPOS=-1;BYMONTH=3;BYSECOND=5;BYMINUTE=4;BYHOUR=3;BYMONTHDAY=-2;BYYEARDAY=100;BYWEEKNO=-3",
         "FREQ=YEARLY;BYSECOND=5;BYMINUTE=4;BYHOUR=3;BYMONTHDAY=-2;BYYEARDAY=100;BYWEEKNO=-3;BYMONTH=3;BYSETPOS=-1"},
        {"FREQ=DAILY;UNTIL=20130405", "FREQ=DAILY;UNTIL=20130405"},
        // COUNT then UNTIL: reading stops at UNTIL
        {"FREQ=DAILY;COUNT=5;UNTIL=20130405T000000", "FREQ=DAILY;COUNT=5"},
        // a repeated list ends the reading; the parts after it are lost
        {"FREQ=YEARLY;BYMONTH=1;BYMONTH=2;BYDAY=MO", "FREQ=YEARLY;BYMONTH=1"},
        // no FREQ, or one not in the table: the defaults
        {"COUNT=5;INTERVAL=2", "FREQ=YEARLY"},
        {"FREQ=FORTNIGHTLY;COUNT=5", "FREQ=YEARLY"},
    };
    for (const auto& c : cases) {
        CICalendarRecurrence rule;
        rule.parse(c.text);
        EXPECT_EQ(rule.getText(), c.written) << c.text;
    }
}

// RFC 5545: the parts come in any order and in any case; unknown parts (X- names, RSCALE) are
// passed over. Reading such a rule as FREQ=YEARLY would corrupt the client's data.
TEST(RecurrenceParse, FreqIsReadAnywhereInAnyCaseAndUnknownPartsAreSkipped) {
    const ParseCase cases[] = {
        {"COUNT=5;FREQ=DAILY", "FREQ=DAILY;COUNT=5"},
        {"freq=weekly;byday=mo,we;wkst=su", "FREQ=WEEKLY;BYDAY=MO,WE;WKST=SU"},
        {"RSCALE=GREGORIAN;FREQ=MONTHLY;X-NAME=\"a;b\";BYMONTHDAY=1;SKIP=OMIT", "FREQ=MONTHLY;BYMONTHDAY=1"},
        {"BYDAY=MO;X-FOO=1;Freq=Weekly;COUNT=3", "FREQ=WEEKLY;COUNT=3;BYDAY=MO"},
        // a quoted part runs to its closing quote, a backslash taking the next character as it is
        {"FREQ=DAILY;\"X-A=\\\";BYDAY=MO\";COUNT=3", "FREQ=DAILY;COUNT=3"},
        // a quote without its end ends the reading
        {"FREQ=DAILY;COUNT=2;\"X-A=1;INTERVAL=3", "FREQ=DAILY;COUNT=2"},
    };
    for (const auto& c : cases) {
        CICalendarRecurrence rule;
        rule.parse(c.text);
        EXPECT_EQ(rule.getText(), c.written) << c.text;
    }
    EXPECT_EQ(expand("COUNT=3;FREQ=DAILY", "20130401T090000", "20130101T000000", "20140101T000000"),
              "20130401T090000,20130402T090000,20130403T090000");
}

TEST(RecurrenceFields, SettersDropTheCache) {
    CICalendarRecurrence rule;
    rule.parse("FREQ=DAILY;COUNT=2");
    EXPECT_EQ(expand(rule, "20130401T090000", "20130101T000000", "20140101T000000"), "20130401T090000,20130402T090000");
    rule.setFreq(CICalendarRecurrence::kWeekly);
    rule.setByDay({{0, 1}, {0, 3}});
    rule.setCount(3);
    EXPECT_EQ(rule.getText(), "FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE");
    EXPECT_EQ(expand(rule, "20130401T090000", "20130101T000000", "20140101T000000"),
              "20130401T090000,20130403T090000,20130408T090000");
}

}  // namespace
