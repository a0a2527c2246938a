/*
 * Maps property names to default value types and VALUE texts to types and back, and marks
 * multi-value and kept-as-read properties; findPropertyTraits merges all of these into one lookup.
 * Each table is a function-local static, built on its first call and only read afterwards.
 * Property and parameter names are interned in a shared table guarded by a mutex, with a
 * per-thread cache in front, so each name is stored once and never freed.
 */
#include "ical/PropertyTables.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

namespace iCal {
namespace {

using Type = CICalendarValue::ValueType;

// Looked up for every property read and written.
const std::unordered_map<std::string, Type>& defaultValueTypes() {
    // The lambda runs once, on first use. Keys are exact and case-sensitive, so "summary" finds
    // nothing.
    static const std::unordered_map<std::string, Type> table = [] {
        std::unordered_map<std::string, Type> t;
        // emplace leaves an existing key alone, so a name listed under two types would keep the
        // first one added.
        const auto add = [&t](Type type, std::initializer_list<const char*> names) {
            for (const char* name : names) t.emplace(name, type);
        };
        add(CICalendarValue::kText, {"CATEGORIES",
                                     "CLASS",
                                     "COMMENT",
                                     "DESCRIPTION",
                                     "LOCATION",
                                     "RESOURCES",
                                     "STATUS",
                                     "SUMMARY",
                                     "TRANSP",
                                     "TZID",
                                     "TZNAME",
                                     "CONTACT",
                                     "RELATED-TO",
                                     "UID",
                                     "ACTION",
                                     "X-WR-CALNAME",
                                     "X-WR-CALDESC",
                                     "X-MULBERRY-PRIVATE-RURL",
                                     "X-MULBERRY-PRIVATE-ETAG",
                                     "X-MULBERRY-SPEAK-TEXT",
                                     "X-MULBERRY-ALARM-STATUS"});
        // EXDATE and RDATE get DATE-TIME here and are also in the multi-value lists.
        add(CICalendarValue::kDateTime, {"COMPLETED", "DTEND", "DUE", "DTSTART", "RECURRENCE-ID", "EXDATE", "RDATE",
                                         "CREATED", "DTSTAMP", "LAST-MODIFIED", "X-MULBERRY-LAST-TRIGGER"});
        add(CICalendarValue::kInteger, {"PERCENT-COMPLETE", "PRIORITY", "REPEAT", "SEQUENCE"});
        add(CICalendarValue::kUri, {"ATTACH", "TZURL", "URL"});
        add(CICalendarValue::kDuration, {"DURATION", "TRIGGER"});
        add(CICalendarValue::kUtcOffset, {"TZOFFSETFROM", "TZOFFSETTO"});
        add(CICalendarValue::kCalAddress, {"ATTENDEE", "ORGANIZER"});
        add(CICalendarValue::kRecur, {"EXRULE", "RRULE"});
        add(CICalendarValue::kPeriod, {"FREEBUSY"});
        add(CICalendarValue::kGeo, {"GEO"});
        return t;
    }();
    return table;
}

const std::map<std::string, Type, std::less<>>& valueTypesByName() {
    // std::less<> makes the map transparent, so the find in findValueTypeByName takes the
    // string_view without building a std::string.
    static const std::map<std::string, Type, std::less<>> table = {
        {"BINARY", CICalendarValue::kBinary},
        {"BOOLEAN", CICalendarValue::kBoolean},
        {"CAL-ADDRESS", CICalendarValue::kCalAddress},
        {"DATE", CICalendarValue::kDate},
        {"DATE-TIME", CICalendarValue::kDateTime},
        {"DURATION", CICalendarValue::kDuration},
        {"FLOAT", CICalendarValue::kFloat},
        {"INTEGER", CICalendarValue::kInteger},
        {"PERIOD", CICalendarValue::kPeriod},
        {"RECUR", CICalendarValue::kRecur},
        {"TEXT", CICalendarValue::kText},
        {"TIME", CICalendarValue::kTime},
        {"URI", CICalendarValue::kUri},
        {"UTC-OFFSET", CICalendarValue::kUtcOffset},
    };
    return table;
}

}  // namespace

bool findDefaultValueType(const std::string& propertyName, Type& type) {
    const auto& table = defaultValueTypes();
    const auto found = table.find(propertyName);
    if (found == table.end()) return false;
    type = found->second;
    return true;
}

bool findValueTypeByName(std::string_view valueText, Type& type) {
    const auto& table = valueTypesByName();
    const auto found = table.find(valueText);
    if (found == table.end()) return false;
    type = found->second;
    return true;
}

bool findValueTypeName(Type type, std::string& name) {
    // GEO has no VALUE text of its own and is written as FLOAT.
    if (type == CICalendarValue::kGeo) {
        name = "FLOAT";
        return true;
    }
    // A linear walk over the 14 entries in name order; each type appears once, so the result does
    // not depend on that order.
    for (const auto& entry : valueTypesByName()) {
        if (entry.second == type) {
            name = entry.first;
            return true;
        }
    }
    return false;
}

bool isMultiValueProperty(const std::string& propertyName) {
    static const std::set<std::string> names = {"CATEGORIES", "RESOURCES", "FREEBUSY", "EXDATE", "RDATE"};
    return names.count(propertyName) != 0;
}

PropertyTraits findPropertyTraits(const std::string& propertyName) {
    // The keys are the union of the default-type names and the two lists below; any other name
    // gets a default PropertyTraits: no default, TEXT, and both flags false.
    static const std::unordered_map<std::string, PropertyTraits> table = [] {
        std::unordered_map<std::string, PropertyTraits> t;
        for (const auto& entry : defaultValueTypes()) {
            PropertyTraits& traits = t[entry.first];
            traits.hasDefault = true;
            traits.defaultType = entry.second;
        }
        for (const char* name : {"CATEGORIES", "RESOURCES", "FREEBUSY", "EXDATE", "RDATE"}) t[name].multiValue = true;
        for (const char* name : {"REQUEST-STATUS", "BEGIN", "END"}) t[name].textKeptAsRead = true;
        // Both flags are recomputed from isMultiValueProperty and isTextKeptAsRead, so every entry
        // agrees with those functions.
        for (auto& entry : t) {
            entry.second.multiValue = isMultiValueProperty(entry.first);
            entry.second.textKeptAsRead = isTextKeptAsRead(entry.first);
        }
        return t;
    }();
    const auto found = table.find(propertyName);
    // Returns a copy, so callers never hold a reference into the table.
    return found == table.end() ? PropertyTraits() : found->second;
}

bool isTextKeptAsRead(const std::string& propertyName) {
    // REQUEST-STATUS: its parts are separated by ";" that TEXT escaping would turn into part of
    // the text. BEGIN, END: a line such as "END:V\VENT" is no boundary; unescaped on writing it
    // would become one, and the calendar written would no longer read.
    static const std::set<std::string> names = {"REQUEST-STATUS", "BEGIN", "END"};
    return names.count(propertyName) != 0;
}

namespace {

// Names seen by any thread; each thread keeps its own index in front, so the lock is taken once
// per name and thread.
struct NameTable {
    std::mutex lock;
    // Each key is a string_view into its own entry's text. The entry lives behind a unique_ptr, so
    // its text stays in place when the map rehashes, and both the keys and the references handed
    // out stay valid.
    std::unordered_map<std::string_view, std::unique_ptr<InternedName>> names;
};

NameTable& nameTable() {
    // Never destroyed: properties of static calendars may outlive any destruction order.
    static NameTable* table = new NameTable();
    return *table;
}

const InternedName& sharedEntry(const std::string& name) {
    NameTable& table = nameTable();
    // The lock covers both the lookup and the insert, so two threads interning the same new name
    // get the same entry.
    const std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.names.find(name);
    if (found != table.names.end()) return *found->second;
    auto entry = std::make_unique<InternedName>();
    entry->text = name;
    entry->traits = findPropertyTraits(name);
    // For example, "X-NAME" is plain and "A;B" is not.
    entry->plain = name.find_first_of(";:,=") == std::string::npos;
    // The reference is taken before the unique_ptr is moved into the map; the entry itself does
    // not move.
    const InternedName& held = *entry;
    // The key views held.text only after text has been assigned, so it points at the entry's final
    // storage.
    table.names.emplace(std::string_view(held.text), std::move(entry));
    return held;
}

}  // namespace

const InternedName& internName(const std::string& name) {
    // A lock-free cache for each thread. Its keys view the text of shared entries that live for
    // the whole process, so they never dangle. Only the first call for a name on a given thread
    // takes the lock.
    thread_local std::unordered_map<std::string_view, const InternedName*> seen;
    const auto found = seen.find(name);
    if (found != seen.end()) return *found->second;
    const InternedName& entry = sharedEntry(name);
    seen.emplace(std::string_view(entry.text), &entry);
    return entry;
}

const InternedName& emptyName() {
    // A function-local static reference, so later calls skip even the thread-local lookup.
    static const InternedName& entry = internName(std::string());
    return entry;
}

}  // namespace iCal
