/*
 * Exercises the component store and the calendar around it: which component keeps a key when
 * SEQUENCE values compete, how overridden instances link to their master whichever arrives first,
 * and what happens to those links when the master leaves or is replaced. Calendar texts are built
 * from fixed line arrays or the vevent helper and parsed with parseInto. Components are looked up
 * by key: "u:" plus the UID for a master, "r:" plus the UID and RECURRENCE-ID text for an
 * instance. The last test compares a whole parse with one-component-at-a-time parses through a
 * text dump of the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalendarTestText.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CICalendarVToDo.hpp"

using iCal::CICalendar;
using iCal::CICalendarComponent;
using iCal::CICalendarComponentDB;
using iCal::CICalendarDateTime;
using iCal::CICalendarVEvent;
using icaltest::calendarText;
using icaltest::find;
using icaltest::parseInto;

namespace {

// Builds a keyed VEVENT outside any calendar; initUID gives it the UID the store keys as "u:" plus
// uid.
std::unique_ptr<CICalendarComponent> event(const std::string& uid, int32_t sequence, const std::string& summary) {
    auto made = CICalendarVEvent::create(0);
    made->initUID(uid);
    made->setSequence(sequence);
    // create returns a base pointer, and the summary setter lives on the event type.
    static_cast<CICalendarVEvent&>(*made).setSummary(summary);
    return made;
}

// Eight lines: a weekly master with a one-hour length; the sizes passed to lines must match this
// count.
const char* const kMasterLines[] = {"BEGIN:VEVENT",
                                    "UID:s1",
                                    "SUMMARY:Master",
                                    "DESCRIPTION:Master text",
                                    "DTSTART:20240108T090000",
                                    "DTEND:20240108T100000",
                                    "RRULE:FREQ=WEEKLY",
                                    "END:VEVENT"};
// Five lines overriding the 15 January occurrence and moving its start to 11:00, with no end,
// summary or description of its own.
const char* const kInstanceLines[] = {"BEGIN:VEVENT", "UID:s1", "RECURRENCE-ID:20240115T090000",
                                      "DTSTART:20240115T110000", "END:VEVENT"};

// parts and sizes are walked in step, each size giving how many lines are taken from the matching
// array.
std::string lines(std::initializer_list<const char* const*> parts, std::initializer_list<size_t> sizes) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    auto size = sizes.begin();
    for (const char* const* part : parts) {
        for (size_t i = 0; i < *size; ++i) text += std::string(part[i]) + "\r\n";
        ++size;
    }
    return text + "END:VCALENDAR\r\n";
}

// Both orders hold the same components, so tests can check that arrival order does not change the
// links.
std::string masterThenInstance() { return lines({kMasterLines, kInstanceLines}, {8, 5}); }
std::string instanceThenMaster() { return lines({kInstanceLines, kMasterLines}, {5, 8}); }

}  // namespace

TEST(ComponentStore, HigherSequenceReplacesEqualOrLowerIsRefused) {
    CICalendarComponentDB store;
    auto first = event("q", 3, "three");
    // On success addComponent takes ownership and leaves the caller's pointer null.
    ASSERT_TRUE(store.addComponent(first));
    EXPECT_EQ(nullptr, first);
    auto same = event("q", 3, "three again");
    // An equal SEQUENCE is refused like a lower one; only a strictly higher value replaces.
    EXPECT_FALSE(store.addComponent(same));
    ASSERT_NE(nullptr, same);  // the caller keeps a refused component
    auto lower = event("q", 2, "two");
    EXPECT_FALSE(store.addComponent(lower));
    auto higher = event("q", 4, "four");
    EXPECT_TRUE(store.addComponent(higher));
    // The key now holds the SEQUENCE 4 event, and the replacement is marked dirty.
    EXPECT_EQ("four", static_cast<CICalendarVEvent*>(store.findComponent("u:q"))->getSummary());
    EXPECT_TRUE(store.findComponent("u:q")->isDirty());
    store.clearComponents();
    EXPECT_TRUE(store.empty());
}

TEST(ComponentStore, EmptyKeyIsRefused) {
    CICalendarComponentDB store;
    // A VTODO given no UID has an empty key, which addComponent refuses.
    std::unique_ptr<CICalendarComponent> todo = iCal::CICalendarVToDo::create(0);  // plain kinds key by UID
    EXPECT_FALSE(store.addComponent(todo));
}

TEST(ComponentStore, InstanceIsLinkedInEitherOrderOfArrival) {
    // Each text holds the same master and instance in opposite order.
    for (const std::string& text : {masterThenInstance(), instanceThenMaster()}) {
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, text));
        auto* master = find<CICalendarVEvent>(calendar, "u:s1");
        auto* instance = find<CICalendarVEvent>(calendar, "r:s120240115T090000");
        ASSERT_NE(nullptr, master);
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(master, instance->getMaster());
        // Values the instance lacks come from the master.
        EXPECT_EQ("Master", instance->getSummary());
        EXPECT_EQ("Master text", instance->getDescription());
        // Its own start, and the master's length.
        EXPECT_EQ("20240115T110000", instance->getStart().getText());
        // The end is derived: the instance start 11:00 plus the master's one-hour DTSTART-to-DTEND
        // length gives 12:00.
        EXPECT_EQ("20240115T120000", instance->getEnd().getText());
    }
}

TEST(ComponentStore, InstanceWithoutStartStartsAtItsRecurrenceId) {
    CICalendar calendar;
    // The master lasts 30 minutes through DURATION; the instance has a RECURRENCE-ID but no
    // DTSTART.
    ASSERT_TRUE(parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:s2", "DTSTART:20240108T090000", "DURATION:PT30M",
                                                  "RRULE:FREQ=DAILY", "END:VEVENT", "BEGIN:VEVENT", "UID:s2",
                                                  "RECURRENCE-ID:20240110T090000", "SUMMARY:Own", "END:VEVENT"})));
    auto* instance = find<CICalendarVEvent>(calendar, "r:s220240110T090000");
    ASSERT_NE(nullptr, instance);
    // Without DTSTART the start is the RECURRENCE-ID, 09:00 on the 10th, and 09:00 plus PT30M
    // gives the 09:30 end.
    EXPECT_EQ("20240110T090000", instance->getStart().getText());
    EXPECT_EQ("20240110T093000", instance->getEnd().getText());
    EXPECT_EQ("Own", instance->getSummary());
}

TEST(ComponentStore, RecurrenceIdsOutliveTheirInstances) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, masterThenInstance()));
    // Removing the instance by key leaves its RECURRENCE-ID in the index.
    ASSERT_TRUE(calendar.removeComponentByKey("r:s120240115T090000"));
    std::vector<CICalendarDateTime> ids;
    calendar.getVEventDB().getRecurrenceIds("s1", ids);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ("20240115T090000", ids[0].getText());
    std::vector<CICalendarComponent*> instances;
    calendar.getVEventDB().getOverriddenInstances(instances, "s1");
    // Overridden instances are listed only while they are still in the store.
    EXPECT_TRUE(instances.empty());
    // Pre-filled with two entries to show that an unknown UID appends nothing and does not clear
    // the output.
    ids.assign(2, CICalendarDateTime());
    calendar.getVEventDB().getRecurrenceIds("unknown", ids);
    EXPECT_EQ(2u, ids.size());
}

// A master that leaves the store must not stay the master of the instances that remain.
TEST(ComponentStore, RemovedMasterLeavesNoDanglingInstanceLink) {
    enum class How { removeComponent, removeComponentByKey, replacedByHigherSequence };
    // Three ways for the master to leave: by pointer, by key, and by parsing a SEQUENCE 1 event
    // with the same UID over the SEQUENCE 0 master.
    for (How how : {How::removeComponent, How::removeComponentByKey, How::replacedByHigherSequence}) {
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, masterThenInstance()));
        auto* instance = find<CICalendarVEvent>(calendar, "r:s120240115T090000");
        ASSERT_NE(nullptr, instance);
        switch (how) {
            case How::removeComponent: calendar.removeComponent(calendar.findComponent("u:s1")); break;
            case How::removeComponentByKey: ASSERT_TRUE(calendar.removeComponentByKey("u:s1")); break;
            case How::replacedByHigherSequence:
                ASSERT_TRUE(
                    parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:s1", "SEQUENCE:1", "SUMMARY:New master",
                                                      "DTSTART:20240108T090000", "RRULE:FREQ=WEEKLY", "END:VEVENT"})));
                break;
        }
        const CICalendarComponent* master = calendar.findComponent("u:s1");
        // With no master left the instance must be its own master; after a replacement it must
        // point at the new one.
        EXPECT_EQ(master != nullptr ? master : instance, instance->getMaster());
        std::string text = "none";
        // With a freed master this fallback would read freed memory.
        const bool found = instance->loadText("DESCRIPTION", text);
        // Neither the instance nor the replacement master has a DESCRIPTION, so the lookup fails
        // and leaves text untouched in all three cases.
        EXPECT_FALSE(found);
        EXPECT_EQ("none", text);
        if (how == How::replacedByHigherSequence) {
            EXPECT_EQ("New master", instance->getSummary());
        }
    }
}

// A copy of an instance keeps the master it was copied with; once that master has left the
// store its values are no longer read through the copy.
TEST(ComponentStore, CopyOfAnInstanceOutlivesItsMaster) {
    CICalendar calendar;
    ASSERT_TRUE(parseInto(calendar, masterThenInstance()));
    // The copy is outside the store but starts with the stored instance's master link.
    CICalendarVEvent copy(*find<CICalendarVEvent>(calendar, "r:s120240115T090000"));
    std::string text;
    EXPECT_TRUE(copy.loadText("DESCRIPTION", text));
    EXPECT_EQ("Master text", text);
    ASSERT_TRUE(calendar.removeComponentByKey("u:s1"));
    text = "none";
    // After the master is removed the copy no longer finds the master's DESCRIPTION.
    EXPECT_FALSE(copy.loadText("DESCRIPTION", text));
    EXPECT_EQ("none", text);
}

// An instance that replaced another under the same key is listed twice in the RECURRENCE-ID
// index; handing it out twice made callers copy it twice or free it and then read it again.
TEST(ComponentStore, ReplacedInstanceIsHandedOutOnce) {
    CICalendar calendar;
    // The second instance has SEQUENCE 1 and the same RECURRENCE-ID, so it replaces the first
    // under key r:d120240115T090000.
    ASSERT_TRUE(
        parseInto(calendar, calendarText({"BEGIN:VEVENT", "UID:d1", "DTSTART:20240108T090000", "RRULE:FREQ=WEEKLY",
                                          "END:VEVENT", "BEGIN:VEVENT", "UID:d1", "RECURRENCE-ID:20240115T090000",
                                          "SUMMARY:First", "END:VEVENT", "BEGIN:VEVENT", "UID:d1", "SEQUENCE:1",
                                          "RECURRENCE-ID:20240115T090000", "SUMMARY:Second", "END:VEVENT"})));
    std::vector<CICalendarDateTime> ids;
    calendar.getVEventDB().getRecurrenceIds("d1", ids);
    EXPECT_EQ(2u, ids.size());  // the index keeps every addition
    // The list starts with the master so the test can see that instances are appended rather than
    // written over.
    std::vector<CICalendarComponent*> instances{calendar.findComponent("u:d1")};
    calendar.getVEventDB().getOverriddenInstances(instances, "d1");
    ASSERT_EQ(2u, instances.size());  // appended after what the list held
    EXPECT_EQ(calendar.findComponent("r:d120240115T090000"), instances[1]);

    std::ostringstream out;
    // Writing the master also writes its overridden instances; SUMMARY:Second appearing once shows
    // the replacing instance is written once.
    calendar.writeComponent(out, *calendar.findComponent("u:d1"));
    const std::string text = out.str();
    const auto first = text.find("SUMMARY:Second");
    ASSERT_NE(std::string::npos, first);
    // The search starts one past the first match, so only a second copy would be found.
    EXPECT_EQ(std::string::npos, text.find("SUMMARY:Second", first + 1));
}

// An overridden instance is one occurrence: the master's rule must not make it recur, and
// linking it again must not repeat its own dates.
TEST(ComponentStore, InstanceRecurrenceSetHoldsOnlyItsOwnValues) {
    // The instance carries its own RDATE; it must be the set's only date, and the master's RRULE
    // must not join it.
    const char* const instanceLines[] = {
        "BEGIN:VEVENT",          "UID:s1",    "RECURRENCE-ID:20240115T090000", "DTSTART:20240115T110000",
        "RDATE:20240301T110000", "END:VEVENT"};
    for (const std::string& text :
         {lines({kMasterLines, instanceLines}, {8, 6}), lines({instanceLines, kMasterLines}, {6, 8})}) {
        CICalendar calendar;
        ASSERT_TRUE(parseInto(calendar, text));
        auto* instance = find<CICalendarVEvent>(calendar, "r:s120240115T090000");
        ASSERT_NE(nullptr, instance);
        ASSERT_EQ(find<CICalendarVEvent>(calendar, "u:s1"), instance->getMaster());
        ASSERT_NE(nullptr, instance->getRecurrenceSet());
        // The master's weekly RRULE is not taken over by the instance.
        EXPECT_TRUE(instance->getRecurrenceSet()->getRules().empty());
        // Exactly one date, the RDATE, also when linking happens as the master arrives after the
        // instance.
        EXPECT_EQ(1u, instance->getRecurrenceSet()->getDates().size());
    }
}

namespace {

// One VEVENT's lines.
std::string vevent(const std::string& uid, const std::string& extra) {
    // extra must end each of its lines with CRLF itself.
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + extra + "END:VEVENT\r\n";
}

// What the store shows of a calendar: the text written, and per component its key, its master's
// key, its times and, for a UID, the RECURRENCE-IDs and overridden instances in the order listed.
std::string storeView(CICalendar& calendar) {
    // The written text leads the view, so differing stored values show as well as differing links.
    std::string view = icaltest::written(calendar);
    for (const auto& entry : calendar.getVEventDB()) {
        // Entries that are not recurring components add nothing to the view.
        const auto* event = dynamic_cast<const iCal::CICalendarComponentRecur*>(entry.second);
        if (event == nullptr) continue;
        // getMaster is dereferenced for every entry, so it must be non-null for each recurring
        // component in the store.
        view += entry.first + " master " + event->getMaster()->getMapKey() + " " + event->getStart().getText() + "-" +
                event->getEnd().getText() + " ids";
        std::vector<CICalendarDateTime> ids;
        // Queried per entry, so a UID's ids repeat once for each of its stored components; both
        // calendars repeat them alike.
        calendar.getVEventDB().getRecurrenceIds(event->getUID(), ids);
        for (const auto& id : ids) view += " " + id.getText();
        std::vector<CICalendarComponent*> instances;
        calendar.getVEventDB().getOverriddenInstances(instances, event->getUID());
        view += " instances";
        for (const auto* instance : instances) view += " " + instance->getMapKey();
        view += "\n";
    }
    return view;
}

}  // namespace

// A calendar read whole holds what it held when its components went into the store one at a
// time as read: which of one key stays, the order instances are listed in, and the links.
TEST(ComponentStore, ACalendarReadWholeStoresWhatReadingItsEventsOneByOneStores) {
    struct Case {
        const char* name;
        std::vector<std::string> events;
    };
    // Four cases: instances before and after their masters, competing SEQUENCEs on one key,
    // RECURRENCE-IDs that do not read, and UIDs a and ab whose UID-plus-RECURRENCE-ID texts read
    // the same.
    const Case cases[] = {
        {"instances before, between and after their masters",
         {vevent("s", "RECURRENCE-ID:20240122T090000\r\nDTSTART:20240122T100000\r\n"),
          vevent("t", "DTSTART:20240109T090000\r\nDTEND:20240109T093000\r\nRRULE:FREQ=WEEKLY\r\n"),
          vevent("s", "RECURRENCE-ID:20240108T090000\r\nSUMMARY:first\r\n"),
          vevent("s", "DTSTART:20240101T090000\r\nDTEND:20240101T100000\r\nRRULE:FREQ=WEEKLY\r\n"),
          vevent("s", "RECURRENCE-ID:20240115T090000\r\nDTSTART:20240115T110000\r\n"),
          vevent("t", "RECURRENCE-ID:20240116T090000\r\n")}},
        {"one key read several times, with SEQUENCEs",
         {vevent("a", "SEQUENCE:1\r\nSUMMARY:one\r\nDTSTART:20240101T090000\r\nRRULE:FREQ=DAILY\r\n"),
          vevent("a", "SEQUENCE:1\r\nSUMMARY:one again\r\n"),
          vevent("a", "RECURRENCE-ID:20240102T090000\r\nSUMMARY:x\r\n"),
          vevent("a", "SEQUENCE:2\r\nSUMMARY:two\r\nDTSTART:20240101T080000\r\nDURATION:PT2H\r\n"),
          vevent("a", "RECURRENCE-ID:20240102T090000\r\nSUMMARY:y\r\n"),
          vevent("a", "RECURRENCE-ID:20240102T090000\r\nSEQUENCE:3\r\nSUMMARY:z\r\n")}},
        {"an instance whose RECURRENCE-ID did not read, before and after its master",
         {vevent("u", "RECURRENCE-ID:garbage\r\n"), vevent("u", "DTSTART:20240101T090000\r\nRRULE:FREQ=DAILY\r\n"),
          vevent("v", "DTSTART:20240101T090000\r\nRRULE:FREQ=DAILY\r\n"), vevent("v", "RECURRENCE-ID:garbage\r\n")}},
        {"keys of two UIDs alike",
         {vevent("a", "RECURRENCE-ID:b20240101T090000\r\nSUMMARY:of a\r\n"),
          vevent("ab", "RECURRENCE-ID:20240101T090000\r\nSUMMARY:of ab\r\n"),
          vevent("ab", "DTSTART:20240101T090000\r\nRRULE:FREQ=DAILY\r\n"), vevent("a", "SUMMARY:a\r\n")}},
    };
    for (const Case& c : cases) {
        CICalendar whole, oneByOne;
        std::string text;
        for (const std::string& event : c.events) {
            text += event;
            // Each event goes into oneByOne as its own VCALENDAR parse, in the order the whole
            // text lists them; neither text has a VERSION line.
            ASSERT_TRUE(parseInto(oneByOne, "BEGIN:VCALENDAR\r\n" + event + "END:VCALENDAR\r\n")) << c.name;
        }
        ASSERT_TRUE(parseInto(whole, "BEGIN:VCALENDAR\r\n" + text + "END:VCALENDAR\r\n")) << c.name;
        // The whole parse must match the single parses in written text, keys, masters, times, ids
        // and instance order.
        EXPECT_EQ(storeView(oneByOne), storeView(whole)) << c.name;
    }
}
