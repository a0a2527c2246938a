/*
 * Checks how CICalendarProperty parses one content line into a name, parameters and a typed value,
 * and how it writes that back. Small helpers wrap the steps: read parses a line, written captures
 * writeTo's output, rewritten chains the two and strips the trailing CRLF, and valueOf casts the
 * value to its concrete class. The tests cover quoting and escapes in parameters, rejection of
 * malformed lines and when the VALUE parameter is written. They also cover list splitting, UTC
 * offset and integer reading, built properties, folding in round trips and the default value of
 * each type.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarDurationValue.hpp"
#include "ical/CICalendarIntegerValue.hpp"
#include "ical/CICalendarMultiValue.hpp"
#include "ical/CICalendarPeriodValue.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CICalendarProperty.hpp"
#include "ical/CICalendarUTCOffsetValue.hpp"
#include "ical/ContentLine.hpp"

using iCal::CICalendarDateTime;
using iCal::CICalendarProperty;
using iCal::CICalendarValue;

namespace {

// A failed parse is recorded through EXPECT_TRUE, but the property is still returned, so the
// calling test goes on and reports its own mismatches as well.
CICalendarProperty read(const std::string& line) {
    CICalendarProperty property;
    EXPECT_TRUE(property.parse(line)) << line;
    return property;
}

// The output is the full written form, folded lines and the closing CRLF included.
std::string written(CICalendarProperty& property) {
    std::ostringstream out;
    property.writeTo(out);
    return out.str();
}

// The content line written, without its CRLF (callers use short lines).
std::string rewritten(const std::string& line) {
    CICalendarProperty property = read(line);
    const std::string text = written(property);
    // Only the last two bytes are cut, so a fold inside a longer output would stay in the result.
    return text.substr(0, text.size() - 2);
}

// A value of another class throws with the property's name instead of yielding a null reference,
// so the failing test names the property.
template <typename T>
const T& valueOf(const CICalendarProperty& property) {
    const T* value = dynamic_cast<const T*>(property.getValue());
    if (value == nullptr) throw std::runtime_error("unexpected value class of " + property.getName());
    return *value;
}

// The enumerator's name, so a failing case reads like its row of the table.
std::string typeName(int32_t type) {
    switch (type) {
        case CICalendarValue::kBinary: return "kBinary";
        case CICalendarValue::kBoolean: return "kBoolean";
        case CICalendarValue::kCalAddress: return "kCalAddress";
        case CICalendarValue::kDate: return "kDate";
        case CICalendarValue::kDateTime: return "kDateTime";
        case CICalendarValue::kDuration: return "kDuration";
        case CICalendarValue::kFloat: return "kFloat";
        case CICalendarValue::kGeo: return "kGeo";
        case CICalendarValue::kInteger: return "kInteger";
        case CICalendarValue::kPeriod: return "kPeriod";
        case CICalendarValue::kRecur: return "kRecur";
        case CICalendarValue::kText: return "kText";
        case CICalendarValue::kTime: return "kTime";
        case CICalendarValue::kUri: return "kUri";
        case CICalendarValue::kUtcOffset: return "kUtcOffset";
    }
    // A type outside the switch, such as 99, is shown as its number.
    return std::to_string(type);
}

}  // namespace

TEST(PropertyParse, ALineIsReadAsNameParametersAndValueHonouringQuotes) {
    const CICalendarProperty p = read("ATTENDEE;CN=\"Doe, John\";ROLE=REQ-PARTICIPANT;MEMBER=a,\"b:c\":mailto:j@x.org");
    EXPECT_EQ("ATTENDEE", p.getName());
    EXPECT_EQ("Doe, John", p.getParameterValue("CN"));
    EXPECT_EQ("REQ-PARTICIPANT", p.getParameterValue("ROLE"));
    const auto member = p.getParameters().find("MEMBER");
    ASSERT_NE(p.getParameters().end(), member);
    EXPECT_EQ((std::vector<std::string>{"a", "b:c"}), member->getValues());
    EXPECT_EQ(CICalendarValue::kCalAddress, p.getValue()->getType());
    EXPECT_EQ("mailto:j@x.org", p.getValue()->getText());
    EXPECT_FALSE(p.hasParameter("cn"));  // names are case-sensitive
}

// An empty parameter value failed the whole line, so the attendee was lost.
TEST(PropertyParse, EmptyParameterValuesAreValues) {
    // An unquoted empty value, a quoted empty value and an empty value followed by another
    // parameter each give CN as an empty string, and the property value is still read.
    for (const char* line :
         {"ATTENDEE;CN=:mailto:a@x", "ATTENDEE;CN=\"\":mailto:a@x", "ATTENDEE;CN=;RSVP=TRUE:mailto:a@x"}) {
        const CICalendarProperty p = read(line);
        EXPECT_TRUE(p.hasParameter("CN")) << line;
        EXPECT_EQ("", p.getParameterValue("CN")) << line;
        EXPECT_EQ("mailto:a@x", p.getValue()->getText()) << line;
    }
    // A quoted empty parameter value is written back unquoted, as "CN=".
    EXPECT_EQ("ATTENDEE;CN=;RSVP=TRUE:mailto:a@x", rewritten("ATTENDEE;CN=\"\";RSVP=TRUE:mailto:a@x"));
}

// A backslash inside a quoted parameter value is a byte of the value, not an escape.
TEST(PropertyParse, BackslashInQuotedParameterIsLiteral) {
    // The value ends with a backslash just before the closing quote. Because the backslash is
    // taken literally, it does not escape that quote, so the quote closes the value and the line
    // is written back unchanged.
    const CICalendarProperty p = read("X-A;P=\"C:\\dir\\\":v");
    EXPECT_EQ("C:\\dir\\", p.getParameterValue("P"));
    EXPECT_EQ("X-A;P=\"C:\\dir\\\":v", rewritten("X-A;P=\"C:\\dir\\\":v"));
}

TEST(PropertyParse, MalformedLinesFail) {
    // The rejects include a missing colon, an empty or quoted name, text after a closing quote, an
    // unterminated quote, a parameter without '=' or without a name, a trailing ';' and an empty
    // line.
    const char* lines[] = {"SUMMARY no colon", ":value",      "\"\":value", "X;P=\"a\"b:v",  "X;P=\"abc:v", "X;P:v",
                           "X;=a:v",           "\"X\"Y:v",    "X;P=a",      "X;P=\"a\",\"b", "X",           "",
                           "X;P=a;",           "X;\"P\"x=a:v"};
    for (const char* line : lines) {
        CICalendarProperty p;
        EXPECT_FALSE(p.parse(line)) << line;
    }
}

TEST(PropertyValue, DatesAndDateTimesAreWrittenWithTheValueParameterOnlyWhereNeeded) {
    // A bare 8-digit DTSTART value is read as a DATE. That is not the property's default, so
    // VALUE=DATE is added on writing, while an explicit VALUE=DATE-TIME is dropped as redundant.
    const CICalendarProperty date = read("DTSTART:20130405");
    EXPECT_EQ(CICalendarValue::kDate, date.getValue()->getType());
    EXPECT_EQ("DTSTART;VALUE=DATE:20130405", rewritten("DTSTART:20130405"));
    EXPECT_EQ("DTSTART;VALUE=DATE:20130405", rewritten("DTSTART;VALUE=DATE:20130405"));
    EXPECT_EQ("DTSTART:20130405T090000Z", rewritten("DTSTART;VALUE=DATE-TIME:20130405T090000Z"));

    // TZID sets the value's zone ID, leaving it not UTC, and is written back before the value.
    const CICalendarProperty local = read("DTSTART;TZID=Asia/Tokyo:20130405T090000");
    const CICalendarDateTime& value = valueOf<iCal::CICalendarDateTimeValue>(local).getValue();
    EXPECT_EQ("Asia/Tokyo", value.getTimezoneID());
    EXPECT_FALSE(value.isUTC());
    EXPECT_EQ("DTSTART;TZID=Asia/Tokyo:20130405T090000", rewritten("DTSTART;TZID=Asia/Tokyo:20130405T090000"));
}

TEST(PropertyValue, ATriggerIsADurationUnlessItsValueParameterSaysDateTime) {
    // With VALUE=DATE-TIME the trigger is an absolute UTC time. Without it the value is a
    // duration: -PT15M is -15 × 60 = -900 seconds, and RELATED is kept as given.
    const CICalendarProperty absolute = read("TRIGGER;VALUE=DATE-TIME:19980101T050000Z");
    EXPECT_TRUE(valueOf<iCal::CICalendarDateTimeValue>(absolute).getValue().isUTC());
    EXPECT_EQ("TRIGGER;VALUE=DATE-TIME:19980101T050000Z", rewritten("TRIGGER;VALUE=DATE-TIME:19980101T050000Z"));
    const CICalendarProperty relative = read("TRIGGER;RELATED=END:-PT15M");
    EXPECT_EQ(-900, valueOf<iCal::CICalendarDurationValue>(relative).getValue().getTotalSeconds());
    EXPECT_EQ("TRIGGER;RELATED=END:-PT15M", rewritten("TRIGGER;RELATED=END:-PT15M"));
}

// Without a default type the VALUE parameter was dropped on writing, so an X- property with
// VALUE=URI came back as TEXT with its commas escaped.
TEST(PropertyValue, ExplicitValueOfAnUntypedNameIsKept) {
    // With VALUE=URI the commas and the semicolon are written as they are, not escaped as TEXT
    // would be. An unknown VALUE such as X-OWN stays on the line, but the value is handled as
    // text, so its comma gains a backslash.
    EXPECT_EQ("X-LINK;VALUE=URI:http://x.org/a,b;c", rewritten("X-LINK;VALUE=URI:http://x.org/a,b;c"));
    const CICalendarProperty when = read("X-FOO;VALUE=DATE-TIME:20130405T090000Z");
    EXPECT_EQ(CICalendarValue::kDateTime, when.getValue()->getType());
    EXPECT_EQ("X-FOO;VALUE=DATE-TIME:20130405T090000Z", rewritten("X-FOO;VALUE=DATE-TIME:20130405T090000Z"));
    EXPECT_EQ("X-FOO;VALUE=BOOLEAN:TRUE", rewritten("X-FOO;VALUE=BOOLEAN:TRUE"));
    EXPECT_EQ("X-FOO;VALUE=X-OWN:a\\,b", rewritten("X-FOO;VALUE=X-OWN:a,b"));
    EXPECT_EQ("X-FOO:plain", rewritten("X-FOO:plain"));
    // A property built with type kUri writes VALUE=URI itself.
    CICalendarProperty built("X-LINK", "http://x.org/a,b", CICalendarValue::kUri);
    EXPECT_EQ("X-LINK;VALUE=URI:http://x.org/a,b\r\n", written(built));
}

TEST(PropertyValue, DefaultTypesDropRedundantValue) {
    // For a name with a default type, VALUE=TEXT is dropped as the default, and an unknown VALUE
    // is dropped too, unlike with the X- names above. RDATE keeps its VALUE=DATE and VALUE=PERIOD.
    EXPECT_EQ("SUMMARY:x", rewritten("SUMMARY;VALUE=TEXT:x"));
    EXPECT_EQ("SUMMARY:x", rewritten("SUMMARY;VALUE=NONSENSE:x"));
    EXPECT_EQ("RDATE;VALUE=DATE:20130101,20130102", rewritten("RDATE;VALUE=DATE:20130101,20130102"));
    EXPECT_EQ("RDATE;VALUE=PERIOD:19970101T180000Z/PT5H30M", rewritten("RDATE;VALUE=PERIOD:19970101T180000Z/PT5H30M"));
}

TEST(PropertyValue, MultiValuesSplitOnlyAtUnescapedCommas) {
    // Escaped commas stay inside an element and are unescaped. The list reads as "a,b", "c", an
    // empty element from ",,", "d\" and "e", and it writes back byte for byte.
    const CICalendarProperty p = read("CATEGORIES:a\\,b,c,,d\\\\,e");
    const auto& list = valueOf<iCal::CICalendarMultiValue>(p);
    std::vector<std::string> texts;
    for (const auto& element : list.getValues()) {
        texts.emplace_back(dynamic_cast<const iCal::CICalendarTextValue&>(*element).getValue());
    }
    EXPECT_EQ((std::vector<std::string>{"a,b", "c", "", "d\\", "e"}), texts);
    EXPECT_EQ("CATEGORIES:a\\,b,c,,d\\\\,e", rewritten("CATEGORIES:a\\,b,c,,d\\\\,e"));
    // An empty list value still yields one element, which is empty.
    EXPECT_EQ(1u, valueOf<iCal::CICalendarMultiValue>(read("RESOURCES:")).getValues().size());

    const CICalendarProperty dates = read("EXDATE;TZID=Asia/Tokyo:20130405T090000,20130406T090000");
    // Both EXDATE elements take the TZID, and the list reports its elements' type, kDateTime.
    EXPECT_EQ(2u, valueOf<iCal::CICalendarMultiValue>(dates).getValues().size());
    EXPECT_EQ(CICalendarValue::kDateTime, dates.getValue()->getType());
}

// Minutes or seconds above 59 gave 0, so a VTIMEZONE written back moved its zone to UTC.
TEST(PropertyValue, UtcOffsetsReadAndWriteHoursMinutesAndOptionalSeconds) {
    // An offset is a sign, then hours, minutes and optional seconds, so +093015 is 9 × 3600 + 30 ×
    // 60 + 15 = 34215. Minutes are not capped: +0960 is 9 h + 60 min = 36000, and -090060 is
    // -(32400 + 60) = -32460. Three or five digits, or a non-digit, give 0. A first character
    // other than '+' reads as negative, so x0100 is -3600.
    const std::pair<const char*, int> reads[] = {
        {"+0900", 32400}, {"-0130", -5400}, {"+0000", 0},        {"+093015", 34215}, {"+090", 0},
        {"+09000", 0},    {"+0960", 36000}, {"-090060", -32460}, {"+09a0", 0},       {"x0100", -3600}};
    for (const auto& c : reads) {
        EXPECT_EQ(c.second,
                  valueOf<iCal::CICalendarUTCOffsetValue>(read(std::string("TZOFFSETFROM:") + c.first)).getValue())
            << c.first;
    }
    // Seconds are written only when nonzero, so -1 becomes -000001. The value 36000 is written as
    // +1000, even when it was read from +0960.
    const std::pair<int, const char*> writes[] = {{0, "+0000"},     {-5400, "-0130"}, {34215, "+093015"},
                                                  {32400, "+0900"}, {-1, "-000001"},  {36000, "+1000"}};
    for (const auto& c : writes) EXPECT_EQ(c.second, iCal::CICalendarUTCOffsetValue(c.first).getText()) << c.first;
}

TEST(PropertyValue, IntegersReadTheLeadingNumberAndSaturate) {
    // The leading number is taken after blanks, with trailing text ignored and a '+' allowed. A
    // value with no digits gives 0, and out-of-range values clamp to the 32-bit limits.
    const std::pair<const char*, int> cases[] = {{"3", 3},
                                                 {" -12abc", -12},
                                                 {"+7", 7},
                                                 {"x", 0},
                                                 {"99999999999", 2147483647},
                                                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, valueOf<iCal::CICalendarIntegerValue>(read(std::string("SEQUENCE:") + c.first)).getValue())
            << c.first;
    }
}

TEST(PropertyBuild, BuiltPropertiesWriteTheirValuesAndACopyKeepsItsOwn) {
    CICalendarProperty text("CLASS", "PRIVATE", CICalendarValue::kText);
    EXPECT_EQ("CLASS:PRIVATE\r\n", written(text));
    CICalendarProperty integer("PRIORITY", "5", CICalendarValue::kInteger);
    EXPECT_EQ("PRIORITY:0\r\n", written(integer));
    CICalendarProperty number("SEQUENCE", 4);
    EXPECT_EQ("SEQUENCE:4\r\n", written(number));

    // The first CICalendarTimezone argument marks UTC. A zoned time writes its TZID, and a UTC
    // time writes a trailing Z.
    const iCal::CICalendarTimezone tokyo(false, "Asia/Tokyo");
    const iCal::CICalendarTimezone utc(true, "");
    CICalendarProperty local("DTSTART", CICalendarDateTime(2013, 4, 5, 9, 0, 0, &tokyo));
    EXPECT_EQ("DTSTART;TZID=Asia/Tokyo:20130405T090000\r\n", written(local));
    CICalendarProperty inUtc("DTEND", CICalendarDateTime(2013, 4, 5, 9, 0, 0, &utc));
    EXPECT_EQ("DTEND:20130405T090000Z\r\n", written(inUtc));
    CICalendarDateTime day(2013, 4, 5);
    // A date-only value writes VALUE=DATE. Setting a zoned date-time afterwards replaces that
    // parameter with TZID.
    day.setDateOnly(true);
    CICalendarProperty allDay("DTSTART", day);
    EXPECT_EQ("DTSTART;VALUE=DATE:20130405\r\n", written(allDay));
    allDay.setDateTimeValue(CICalendarDateTime(2013, 4, 5, 9, 0, 0, &tokyo));
    EXPECT_EQ("DTSTART;TZID=Asia/Tokyo:20130405T090000\r\n", written(allDay));

    // The copy owns its value: moving the original's hour to 10 leaves the copy at 09:00.
    CICalendarProperty copy(local);
    dynamic_cast<iCal::CICalendarDateTimeValue*>(local.getValue())->getValue().setHours(10);
    EXPECT_EQ("DTSTART;TZID=Asia/Tokyo:20130405T090000\r\n", written(copy));
}

// write -> read -> write gives the same bytes.
TEST(PropertyRoundTrip, TrickyPropertiesReadBackToTheSameTextInLinesOfAtMost75Bytes) {
    // 40 groups of 6 bytes give 240 value bytes, long enough to need several folds.
    const std::string longJapanese = [] {
        std::string s = "DESCRIPTION:";
        for (int i = 0; i < 40; ++i) s += "\xE6\x97\xA5\xE6\x9C\xAC";
        return s;
    }();
    const std::string lines[] = {
        longJapanese,
        "DESCRIPTION:a\\;b\\,c\\\\d\\ne\\rf\\x",
        "SUMMARY:" + std::string(70, 'x') + "\\,\\;",
        "ATTENDEE;CN=\"Doe, John\";PARTSTAT=ACCEPTED;ROLE=REQ-PARTICIPANT:mailto:j@x.org",
        "ATTENDEE;CN=\" leading blank\";DELEGATED-TO=\"mailto:a@x\",\"mailto:b@x\":mailto:c@x",
        "ATTENDEE;CN=;RSVP=TRUE:mailto:a@x",
        "ORGANIZER;CN=\"a;b:c\":mailto:o@x",
        "X-LINK;VALUE=URI:http://x.org/?a=1,2;3",
        "X-FLAG;VALUE=BOOLEAN:TRUE",
        "X-OWN;VALUE=X-NEW:a\\,b",
        "X-PLAIN:some text\\, with comma",
        "RDATE;VALUE=PERIOD:19970101T180000Z/PT5H30M,19970102T180000Z/19970102T200000Z",
        "EXDATE;TZID=Asia/Tokyo:20130405T090000,20130406T090000",
        "RRULE:FREQ=WEEKLY;BYDAY=MO,WE",
        "GEO:37.386013;-122.082932",
        "TRIGGER;RELATED=END:-PT15M",
        "TRIGGER;VALUE=DATE-TIME:19980101T050000Z",
        "DURATION:P",
        "TZOFFSETFROM:+093015",
        "DTSTART:20130405",
        "CATEGORIES:a\\,b,c,,d",
        "FREEBUSY;FBTYPE=BUSY:19970308T160000Z/PT8H30M",
        "X-BYTES:" + std::string(150, '\x80'),
        "X-CR;VALUE=BOOLEAN:a\rb\r",
        "\"A;B\";\"P=Q\"=v:x",
        "X-Q;P=a\"b:v",
        "SEQUENCE:-0012",
        "DTSTART;VALUE=DATE:20130230",
    };
    // Each line is parsed, written, unfolded again by readContentLine and parsed a second time.
    // The second writing must match the first, and each physical line must hold at most 75 bytes
    // before its CRLF.
    for (const auto& line : lines) {
        CICalendarProperty first;
        ASSERT_TRUE(first.parse(line)) << line;
        const std::string once = written(first);
        std::istringstream in(once);
        std::string lookahead, unfolded;
        ASSERT_TRUE(iCal::readContentLine(lookahead, in, unfolded)) << line;
        CICalendarProperty second;
        ASSERT_TRUE(second.parse(unfolded)) << once;
        EXPECT_EQ(once, written(second)) << line;
        std::string::size_type start = 0, end;
        while ((end = once.find("\r\n", start)) != std::string::npos) {
            // end - start counts the bytes of one physical line, excluding its CRLF.
            EXPECT_LE(end - start, 75u) << line;
            start = end + 2;
        }
    }
}

TEST(PropertyValue, AValueMadeForATypeHasItsDefaultTextAndADateIsMadeAsADateTime) {
    using Value = CICalendarValue;
    struct Case {
        int32_t type;
        int32_t madeType;
        const char* text;
    };
    // createValue builds each type's default. A date is made as a date-time, so its text is
    // 19700101T000000. A duration gives PT0S, a period two epoch times, a recurrence FREQ=YEARLY
    // and an offset +0000. A type outside the enumeration, 99, keeps its number with empty text,
    // and a clone must keep the type that was made.
    const Case cases[] = {{Value::kBinary, Value::kBinary, ""},
                          {Value::kBoolean, Value::kBoolean, ""},
                          {Value::kCalAddress, Value::kCalAddress, ""},
                          {Value::kDate, Value::kDateTime, "19700101T000000"},
                          {Value::kDateTime, Value::kDateTime, "19700101T000000"},
                          {Value::kDuration, Value::kDuration, "PT0S"},
                          {Value::kFloat, Value::kFloat, ""},
                          {Value::kGeo, Value::kGeo, ""},
                          {Value::kInteger, Value::kInteger, "0"},
                          {Value::kPeriod, Value::kPeriod, "19700101T000000/19700101T000000"},
                          {Value::kRecur, Value::kRecur, "FREQ=YEARLY"},
                          {Value::kText, Value::kText, ""},
                          {Value::kTime, Value::kTime, ""},
                          {Value::kUri, Value::kUri, ""},
                          {Value::kUtcOffset, Value::kUtcOffset, "+0000"},
                          {99, 99, ""}};  // a type the model does not know
    for (const auto& c : cases) {
        const auto value = CICalendarValue::createValue(static_cast<CICalendarValue::ValueType>(c.type));
        EXPECT_EQ(typeName(c.madeType), typeName(value->getType())) << typeName(c.type);
        EXPECT_EQ(c.text, value->getText()) << typeName(c.type);
        EXPECT_EQ(typeName(c.madeType), typeName(value->clone()->getType())) << typeName(c.type);
    }
    // RECUR reads and writes the rule.
    EXPECT_EQ("RRULE:FREQ=DAILY;COUNT=3", rewritten("RRULE:FREQ=DAILY;COUNT=3"));
}

// A property without a value kept its VALUE parameter, so "X-FOO;VALUE=DATE-TIME:" was written
// and read back as the date-time 1970-01-01T00:00:00.
TEST(PropertyValue, NoValueWritesNoValueParameter) {
    // A VALUE parameter on a property with no value is removed when it is written. The output is
    // just the name and a colon, and afterwards the property no longer has the parameter.
    for (const char* name : {"X-FOO", "DTSTART"}) {
        CICalendarProperty p;
        p.setName(name);
        p.addParameter(iCal::CICalendarAttribute("VALUE", "DATE-TIME"));
        EXPECT_EQ(std::string(name) + ":\r\n", written(p)) << name;
        EXPECT_FALSE(p.hasParameter("VALUE")) << name;
    }
}

// Lists of dates split only at unescaped commas too, so a backslash before a comma cost an
// EXDATE its second date and the occurrence came back. Only TEXT elements know escapes.
TEST(PropertyValue, ListsOfDatesSplitAtEveryComma) {
    // Date lists split at every comma, escaped or not. The first element keeps its backslash, so
    // it is not a usable date, and the line is written back as read.
    const CICalendarProperty dates = read("EXDATE:20130405\\,20130406");
    const auto& list = valueOf<iCal::CICalendarMultiValue>(dates);
    ASSERT_EQ(2u, list.getValues().size());
    // "20130405" and a backslash is no date: the list is kept as read, its backslash too
    EXPECT_FALSE(list.getValues()[0]->isUsable());
    EXPECT_EQ("20130406", list.getValues()[1]->getText());
    EXPECT_EQ("EXDATE:20130405\\,20130406", rewritten("EXDATE:20130405\\,20130406"));
    // FREEBUSY periods split the same way, but RESOURCES, a text list, keeps an escaped comma
    // inside its one element.
    EXPECT_EQ(2u, valueOf<iCal::CICalendarMultiValue>(read("FREEBUSY:19970308T160000Z/PT3H\\,19970308T200000Z/PT1H"))
                      .getValues()
                      .size());
    EXPECT_EQ(1u, valueOf<iCal::CICalendarMultiValue>(read("RESOURCES:a\\,b")).getValues().size());
}
