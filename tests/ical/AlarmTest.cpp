/*
 * Parses calendars holding a single alarm and checks how the alarm reader turns trigger, repeat,
 * action, action data and status extension lines into values, and that the status line is written
 * back unchanged. ReadAlarm wraps the given lines in a calendar with one event whose UID is a,
 * parses it, and keeps a pointer to that event's first embedded component if it is an alarm. The
 * pointer stays null when no event or embedded component was found, and it points into the
 * ReadAlarm's own calendar. actionName and statusName turn enumerator values into their names, so
 * that a failing comparison prints names instead of numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "CalendarTestText.hpp"
#include "ical/CICalendarVAlarm.hpp"
#include "ical/CICalendarVEvent.hpp"

using iCal::CICalendar;
using iCal::CICalendarVAlarm;
using icaltest::parseInto;

namespace {

// The first alarm of the event "a" read from the alarm's lines.
struct ReadAlarm {
    // Each string passed in must end every line with CRLF, because it is placed between the BEGIN
    // and END lines as it stands.
    explicit ReadAlarm(const std::string& lines) {
        EXPECT_TRUE(parseInto(calendar, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nBEGIN:VALARM\r\n" + lines +
                                            "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        // Events are keyed as u: followed by their UID.
        const auto* event = calendar.findComponent("u:a");
        if (event != nullptr && !event->getEmbedded().empty()) {
            // dynamic_cast gives null if the first embedded component is not an alarm, and the
            // tests then fail on the null check.
            alarm = dynamic_cast<const CICalendarVAlarm*>(event->getEmbedded()[0].get());
        }
    }
    CICalendar calendar;
    const CICalendarVAlarm* alarm = nullptr;
};

// The enumerators' names, so a failing case reads like its row of the table.
std::string actionName(int32_t action) {
    switch (action) {
        case CICalendarVAlarm::kAudio: return "kAudio";
        case CICalendarVAlarm::kDisplay: return "kDisplay";
        case CICalendarVAlarm::kEmail: return "kEmail";
        case CICalendarVAlarm::kProcedure: return "kProcedure";
        case CICalendarVAlarm::kUnknown: return "kUnknown";
    }
    // A value outside the named enumerators prints as its number.
    return std::to_string(action);
}

std::string statusName(int32_t status) {
    switch (status) {
        case CICalendarVAlarm::kPending: return "kPending";
        case CICalendarVAlarm::kCompleted: return "kCompleted";
        case CICalendarVAlarm::kDisabled: return "kDisabled";
    }
    // Any status other than the three named ones prints as its number.
    return std::to_string(status);
}

}  // namespace

TEST(Alarm, ATriggerReadsAsAbsoluteOrRelativeToStartOrEndWithItsDefaults) {
    // RELATED=END makes the trigger relative to the end, and the leading minus makes the offset
    // run backward by 15 minutes.
    ReadAlarm end("TRIGGER;RELATED=END:-PT15M\r\n");
    ASSERT_NE(nullptr, end.alarm);
    EXPECT_FALSE(end.alarm->isTriggerAbsolute());
    EXPECT_FALSE(end.alarm->isTriggerOnStart());
    EXPECT_FALSE(end.alarm->getTriggerBy().isForward());
    EXPECT_EQ(15, end.alarm->getTriggerBy().getMinutes());

    // VALUE=DATE-TIME makes the trigger absolute, and its text is kept as read.
    ReadAlarm absolute("TRIGGER;VALUE=DATE-TIME:19980101T050000Z\r\n");
    EXPECT_TRUE(absolute.alarm->isTriggerAbsolute());
    EXPECT_EQ("19980101T050000Z", absolute.alarm->getTriggerOn().getText());

    // An unrecognized RELATED value falls back to the start.
    ReadAlarm odd("TRIGGER;RELATED=MIDDLE:PT5M\r\n");
    EXPECT_TRUE(odd.alarm->isTriggerOnStart());
    EXPECT_EQ(5, odd.alarm->getTriggerBy().getMinutes());

    // With no TRIGGER at all, the defaults are an offset of 3600 seconds forward from the start, a
    // repeat interval of 300 seconds and no repeats.
    ReadAlarm none("ACTION:DISPLAY\r\n");
    EXPECT_FALSE(none.alarm->isTriggerAbsolute());
    EXPECT_TRUE(none.alarm->isTriggerOnStart());
    EXPECT_TRUE(none.alarm->getTriggerBy().isForward());
    EXPECT_EQ(3600, none.alarm->getTriggerBy().getTotalSeconds());
    EXPECT_EQ(300, none.alarm->getRepeatInterval().getTotalSeconds());
    EXPECT_EQ(0, none.alarm->getRepeats());

    // REPEAT gives the count, and DURATION PT2M gives a 120-second interval.
    ReadAlarm repeat("TRIGGER:-PT10M\r\nREPEAT:3\r\nDURATION:PT2M\r\n");
    EXPECT_EQ(3, repeat.alarm->getRepeats());
    EXPECT_EQ(120, repeat.alarm->getRepeatInterval().getTotalSeconds());
}

TEST(Alarm, TheActionPicksTheKindOfDataAndNoActionMeansDisplay) {
    struct Case {
        const char* lines;
        int32_t action, dataKind;
    };
    // PROCEDURE is recognized as an action but carries data of kind kUnknown; lower-case display
    // is not matched, so both values are kUnknown; a missing ACTION counts as display.
    const Case cases[] = {
        {"ACTION:AUDIO\r\nX-MULBERRY-SPEAK-TEXT:Wake up\r\n", CICalendarVAlarm::kAudio, CICalendarVAlarm::kAudio},
        {"ACTION:DISPLAY\r\nDESCRIPTION:Look\r\n", CICalendarVAlarm::kDisplay, CICalendarVAlarm::kDisplay},
        {"ACTION:EMAIL\r\n", CICalendarVAlarm::kEmail, CICalendarVAlarm::kEmail},
        {"ACTION:PROCEDURE\r\n", CICalendarVAlarm::kProcedure, CICalendarVAlarm::kUnknown},
        {"ACTION:display\r\nDESCRIPTION:Look\r\n", CICalendarVAlarm::kUnknown, CICalendarVAlarm::kUnknown},
        {"DESCRIPTION:Look\r\n", CICalendarVAlarm::kDisplay, CICalendarVAlarm::kDisplay},
    };
    for (const Case& c : cases) {
        ReadAlarm read(c.lines);
        ASSERT_NE(nullptr, read.alarm) << c.lines;
        EXPECT_EQ(actionName(c.action), actionName(read.alarm->getAction())) << c.lines;
        EXPECT_EQ(actionName(c.dataKind), actionName(read.alarm->getActionData().getKind())) << c.lines;
    }
    // Audio data takes its speech text from the extension line in the first row.
    ReadAlarm audio(cases[0].lines);
    EXPECT_EQ(
        "Wake up",
        dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmAudio&>(audio.alarm->getActionData()).getSpeakText());
    ReadAlarm display(cases[1].lines);
    EXPECT_EQ("Look", dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmDisplay&>(display.alarm->getActionData())
                          .getDescription());
}

TEST(Alarm, AnEmailAlarmKeepsOnlyItsAddressAttendeesInOrder) {
    // The attendee with VALUE=TEXT is dropped, and the quoted CN containing a comma does not
    // disturb reading the address after it.
    ReadAlarm read(
        "ACTION:EMAIL\r\nSUMMARY:Sub\r\nDESCRIPTION:Body\r\nATTENDEE:mailto:a@x.org\r\n"
        "ATTENDEE;VALUE=TEXT:not an address\r\nATTENDEE;CN=\"B, C\":mailto:b@x.org\r\n");
    const auto& email = dynamic_cast<const CICalendarVAlarm::CICalendarVAlarmEmail&>(read.alarm->getActionData());
    EXPECT_EQ("Sub", email.getSummary());
    EXPECT_EQ("Body", email.getDescription());
    // Only the two mailto addresses remain, in the order they were read.
    EXPECT_EQ((std::vector<std::string>{"mailto:a@x.org", "mailto:b@x.org"}), email.getAttendees());
}

TEST(Alarm, StatusExtensionsAreReadAndWrittenBackUnchanged) {
    // An unrecognized status reads as kPending but must still be written back with its original
    // text.
    const std::pair<const char*, int32_t> cases[] = {{"PENDING", CICalendarVAlarm::kPending},
                                                     {"COMPLETED", CICalendarVAlarm::kCompleted},
                                                     {"DISABLED", CICalendarVAlarm::kDisabled},
                                                     {"other", CICalendarVAlarm::kPending}};
    for (const auto& c : cases) {
        ReadAlarm read(std::string("X-MULBERRY-ALARM-STATUS:") + c.first + "\r\n" +
                       "X-MULBERRY-LAST-TRIGGER:20240101T080000Z\r\n");
        EXPECT_EQ(statusName(c.second), statusName(read.alarm->getAlarmStatus())) << c.first;
        // The last-trigger extension is kept as its text.
        EXPECT_EQ("20240101T080000Z", read.alarm->getLastTrigger().getText());
        // The written calendar contains the status line exactly as read, including the
        // unrecognized one.
        EXPECT_NE(std::string::npos,
                  icaltest::written(read.calendar).find(std::string("X-MULBERRY-ALARM-STATUS:") + c.first + "\r\n"));
    }
}

TEST(Alarm, ActionDataAddReplacesItsProperties) {
    ReadAlarm read("ACTION:EMAIL\r\nDESCRIPTION:Old\r\nATTENDEE:mailto:a@x.org\r\nATTENDEE:mailto:b@x.org\r\n");
    // The copy is edited so the parsed alarm stays unchanged.
    CICalendarVAlarm copy(*read.alarm);
    EXPECT_EQ(2, copy.getActionData().getKind());
    // Adding the action data's properties replaces those of the same names instead of duplicating
    // them: one DESCRIPTION, one SUMMARY although none was read, and the two attendees.
    copy.getActionData().add(copy);
    EXPECT_EQ(1u, copy.getProperties().count("DESCRIPTION"));
    EXPECT_EQ(1u, copy.getProperties().count("SUMMARY"));
    EXPECT_EQ(2u, copy.getProperties().count("ATTENDEE"));
    // Removing the action data's properties drops the attendees but leaves ACTION in place.
    copy.getActionData().remove(copy);
    EXPECT_FALSE(copy.hasProperty("ATTENDEE"));
    EXPECT_TRUE(copy.hasProperty("ACTION"));
}
