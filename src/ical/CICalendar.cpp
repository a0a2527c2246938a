#include "ical/CICalendar.hpp"

#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <string>

#include "ical/CICalendarComponentRecur.hpp"
#include "ical/CICalendarPeriod.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CICalendarTimezoneStore.hpp"
#include "ical/CICalendarUnknownComponent.hpp"
#include "ical/CICalendarVAlarm.hpp"
#include "ical/CICalendarVEvent.hpp"
#include "ical/CICalendarVFreeBusy.hpp"
#include "ical/CICalendarVJournal.hpp"
#include "ical/CICalendarVTimezone.hpp"
#include "ical/CICalendarVTimezoneElement.hpp"
#include "ical/CICalendarVToDo.hpp"
#include "ical/ContentLine.hpp"
#include "ical/Prefetch.hpp"

namespace iCal {
namespace {

using CreateFunction = std::unique_ptr<CICalendarComponent> (*)(int32_t calendarRef);

struct ComponentFactory {
    CreateFunction create;
    int32_t kind;
};

const char kBeginCalendar[] = "BEGIN:VCALENDAR";
const char kEndCalendar[] = "END:VCALENDAR";
const char kVersion[] = "VERSION";
const char kCalscale[] = "CALSCALE";
const char kProdid[] = "PRODID";
const char kProdidText[] = "-//vesk.quorvance.example//Brelvaro//EN";

int32_t nextCalendarRef = 1;

std::map<int32_t, CICalendar*>& calendarRegistry() {
    static std::map<int32_t, CICalendar*> registry;
    return registry;
}

std::map<std::string, ComponentFactory>& componentFactories() {
    static std::map<std::string, ComponentFactory> factories;
    return factories;
}

std::map<std::string, ComponentFactory>& embeddedComponentFactories() {
    static std::map<std::string, ComponentFactory> factories;
    return factories;
}

void registerComponentFactories() {
    auto& top = componentFactories();
    if (top.empty()) {
        top.emplace("BEGIN:VEVENT", ComponentFactory{&CICalendarVEvent::create, CICalendarComponent::kVEvent});
        top.emplace("BEGIN:VTODO", ComponentFactory{&CICalendarVToDo::create, CICalendarComponent::kVTodo});
        top.emplace("BEGIN:VJOURNAL", ComponentFactory{&CICalendarVJournal::create, CICalendarComponent::kVJournal});
        top.emplace("BEGIN:VFREEBUSY", ComponentFactory{&CICalendarVFreeBusy::create, CICalendarComponent::kVFreeBusy});
        top.emplace("BEGIN:VTIMEZONE", ComponentFactory{&CICalendarVTimezone::create, CICalendarComponent::kVTimezone});
    }
    auto& embedded = embeddedComponentFactories();
    if (embedded.empty()) {
        embedded.emplace("BEGIN:VALARM", ComponentFactory{&CICalendarVAlarm::create, CICalendarComponent::kVAlarm});
        embedded.emplace("BEGIN:STANDARD",
                         ComponentFactory{&CICalendarVTimezoneStandard::create, CICalendarComponent::kStandard});
        embedded.emplace("BEGIN:DAYLIGHT",
                         ComponentFactory{&CICalendarVTimezoneDaylight::create, CICalendarComponent::kDaylight});
    }
}

bool isPlainText(const CICalendarProperty& property, const char* expected) {
    const auto* value = dynamic_cast<const CICalendarPlainTextValue*>(property.getValue());
    return value != nullptr && value->getValue() == expected;
}

// A calendar-level VERSION other than 2.0 or CALSCALE other than GREGORIAN.
bool isAcceptedCalendarProperty(const CICalendarProperty& property) {
    if (property.getName() == kVersion) return isPlainText(property, "2.0");
    if (property.getName() == kCalscale) return isPlainText(property, "GREGORIAN");
    return true;
}

bool isFixedCalendarProperty(const std::string& name) {
    return name == kVersion || name == kCalscale || name == kProdid;
}

// A line that starts with a blank is the continuation of a line that was lost (an empty line
// came between); read as a property it would be written back as a fold of its neighbour.
bool readProperty(const std::string& line, CICalendarProperty& property) {
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '\v' || line[0] == '\f')) return false;
    return property.parse(line);
}

const char kBeginPrefix[] = "BEGIN:";
const char kEndPrefix[] = "END:";
const char kCalendarName[] = "VCALENDAR";

// The component name of a BEGIN or END line; empty when the line is none. A name is letters,
// digits and "-", so "BEGIN:VEVENT " with a blank is a property line.
std::string boundaryName(const std::string& line, const char* prefix) {
    const std::string::size_type length = std::char_traits<char>::length(prefix);
    // The first byte settles it for nearly every line.
    if (line.size() <= length || line[0] != prefix[0] || line.compare(0, length, prefix) != 0) return std::string();
    for (std::string::size_type i = length; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isalnum(c) && c != '-') return std::string();
    }
    return line.substr(length);
}

std::string kindName(const CICalendarComponent& component) {
    return component.getBeginText().substr(std::char_traits<char>::length(kBeginPrefix));
}

bool isTopLevelKind(const std::string& name) { return componentFactories().count(kBeginPrefix + name) != 0; }

// Follows the BEGIN and END lines of components nested where their lines are read as they
// come. False when the framing is broken: an END that closes no open component, or a component
// begun inside one of its own kind (a VEVENT inside a VEVENT) or a calendar inside anything:
// such text lost an END or a BEGIN, and reading on would merge or split components.
bool trackNesting(const std::string& begun, const std::string& ended, const std::string& enclosing,
                  std::vector<std::string>& open) {
    if (!begun.empty()) {
        if (begun == enclosing || begun == kCalendarName) return false;
        if (std::find(open.begin(), open.end(), begun) != open.end()) return false;
        open.push_back(begun);
    } else if (!ended.empty()) {
        if (open.empty() || open.back() != ended) return false;
        open.pop_back();
    }
    return true;
}

}  // namespace

CICalendar::CICalendar() : ref_(nextCalendarRef++) {
    calendarRegistry()[ref_] = this;
    setDefaultProperties();
}

CICalendar::~CICalendar() {
    for (int32_t kind : {CICalendarComponent::kVEvent, CICalendarComponent::kVTodo, CICalendarComponent::kVJournal,
                         CICalendarComponent::kVFreeBusy, CICalendarComponent::kVTimezone}) {
        getStore(kind).destroyComponents();
    }
    calendarRegistry().erase(ref_);
}

CICalendar* CICalendar::getCalendar(int32_t ref) {
    const auto& registry = calendarRegistry();
    const auto found = registry.find(ref);
    return found == registry.end() ? nullptr : found->second;
}

void CICalendar::setDefaultProperties() {
    addProperty(CICalendarProperty(kProdid, kProdidText, CICalendarValue::kText));
    addProperty(CICalendarProperty(kVersion, "2.0", CICalendarValue::kText));
    addProperty(CICalendarProperty(kCalscale, "GREGORIAN", CICalendarValue::kText));
}

CICalendarComponentDB& CICalendar::getStore(int32_t componentType) {
    switch (componentType) {
        case CICalendarComponent::kVTodo: return vtodoDB_;
        case CICalendarComponent::kVJournal: return vjournalDB_;
        case CICalendarComponent::kVFreeBusy: return vfreebusyDB_;
        case CICalendarComponent::kVTimezone: return vtimezoneDB_;
        default: return veventDB_;
    }
}

const CICalendarComponentDB& CICalendar::getStore(int32_t componentType) const {
    return const_cast<CICalendar*>(this)->getStore(componentType);
}

bool CICalendar::parse(std::istream& in) {
    registerComponentFactories();
    std::vector<ReadComponent> read;
    const ReadEnd end = readText(in, read);
    const Loaded loaded = storeComponents(read);
    if (end == ReadEnd::kBroken) return false;
    if (sharesTimezones_ && CICalendarTimezoneStore::shareTimezones(*this)) refreshZonedTimes(loaded);
    // A text cut short inside a calendar or a component is not a calendar that was read: its
    // missing events must not look removed to whoever stores the calendar back.
    return end == ReadEnd::kComplete;
}

CICalendar::ReadEnd CICalendar::readText(std::istream& in, std::vector<ReadComponent>& read) {
    enum State { eOutside, eInCalendar, eInComponent, eInEmbedded, eInUnknown };
    State state = eOutside;
    bool result = false;
    std::unique_ptr<CICalendarComponent> current;
    std::unique_ptr<CICalendarComponent> parent;
    std::unique_ptr<CICalendarUnknownComponent> unknown;
    // A block inside the current component of a kind that has no place there.
    std::unique_ptr<CICalendarUnknownComponent> block;
    CICalendarComponentDB* target = nullptr;
    // Components open inside a block or an unknown component, innermost last.
    std::vector<std::string> open;
    // Properties read for the current component and for the embedded one: each list goes in
    // whole when its component ends, so a component's list is allocated once at its size.
    std::vector<CICalendarProperty> componentProperties;
    std::vector<CICalendarProperty> embeddedProperties;
    std::string lookahead;
    std::string line;
    while (!in.fail() && readContentLine(lookahead, in, line)) {
        const std::string begun = boundaryName(line, kBeginPrefix);
        const std::string ended = boundaryName(line, kEndPrefix);
        // Kept whole: read as properties, its BEGIN and END lines were written back in name
        // order, and two such blocks no longer read. `outer` is the kind enclosing the owner.
        auto keepBlockLine = [&](CICalendarComponent& owner, const std::string& outer) {
            if (!block) block = std::make_unique<CICalendarUnknownComponent>(begun);
            block->addLine(line);
            if (begun == outer || !trackNesting(begun, ended, kindName(owner), open)) return false;
            if (open.empty()) {
                owner.addUnknownComponent(std::move(*block));
                block.reset();
            }
            return true;
        };
        switch (state) {
            case eOutside:
                if (line == kBeginCalendar) {
                    result = true;
                    state = eInCalendar;
                }
                break;
            case eInCalendar: {
                const auto factory = componentFactories().find(line);
                if (factory != componentFactories().end() && open.empty()) {
                    current = factory->second.create(ref_);
                    target = &getStore(factory->second.kind);
                    state = eInComponent;
                    break;
                }
                if (line == kEndCalendar && open.empty()) {
                    finishLoading();
                    state = eOutside;
                    break;
                }
                // A kind that cannot stand here (an alarm or a zone part) is kept whole like an
                // unknown one: read as properties, its BEGIN and END lines were written back in
                // name order, and two such blocks no longer read.
                if (open.empty() && !begun.empty() && begun != kCalendarName && !isTopLevelKind(begun)) {
                    unknown = std::make_unique<CICalendarUnknownComponent>(begun);
                    unknown->addLine(line);
                    open.push_back(begun);
                    state = eInUnknown;
                    break;
                }
                if (!trackNesting(begun, ended, kCalendarName, open)) return ReadEnd::kBroken;
                CICalendarProperty property;
                if (!readProperty(line, property)) break;
                if (!isAcceptedCalendarProperty(property)) return ReadEnd::kBroken;
                if (!isFixedCalendarProperty(property.getName())) addProperty(std::move(property));
                break;
            }
            case eInComponent: {
                if (block || (!begun.empty() && embeddedComponentFactories().count(line) == 0)) {
                    if (!keepBlockLine(*current, kindName(*current))) return ReadEnd::kBroken;
                    break;
                }
                if (line == current->getEndText()) {
                    current->addProperties(componentProperties);
                    current->finishLoading();
                    // One without UID would share its key with every other one without UID.
                    if (current->getUID().empty() && current->getComponentType() != CICalendarComponent::kVTimezone)
                        current->initUID(std::string());
                    read.push_back(ReadComponent{std::move(current), target});
                    state = eInCalendar;
                    break;
                }
                if (!begun.empty()) {
                    parent = std::move(current);
                    current = embeddedComponentFactories().find(line)->second.create(ref_);
                    state = eInEmbedded;
                    break;
                }
                if (!ended.empty()) return ReadEnd::kBroken;  // closes no open component
                CICalendarProperty property;
                if (readProperty(line, property)) componentProperties.push_back(std::move(property));
                break;
            }
            case eInEmbedded:
                if (block || !begun.empty()) {
                    if (!keepBlockLine(*current, kindName(*parent))) return ReadEnd::kBroken;
                } else if (line == current->getEndText()) {
                    current->addProperties(embeddedProperties);
                    current->finishLoading();
                    parent->addEmbedded(current);
                    current = std::move(parent);
                    state = eInComponent;
                } else {
                    if (!ended.empty()) return ReadEnd::kBroken;  // closes no open component
                    CICalendarProperty property;
                    if (readProperty(line, property)) embeddedProperties.push_back(std::move(property));
                }
                break;
            case eInUnknown:
                unknown->addLine(line);
                if (!trackNesting(begun, ended, kCalendarName, open)) return ReadEnd::kBroken;
                if (open.empty()) {
                    unknownComponents_.push_back(std::move(*unknown));
                    unknown.reset();
                    state = eInCalendar;
                }
                break;
        }
        if (in.fail() || in.bad()) break;
    }
    return result && state == eOutside ? ReadEnd::kComplete : ReadEnd::kUnfinished;
}

namespace {

const char kRecurrenceId[] = "RECURRENCE-ID";

// The order in which the components read (with their map keys) go into their stores, as indexes
// of the list. Added as read, each went to a random place in a tree of tens of thousands of keys
// spread over the whole heap, and at that size the searching cost more than the reading. Added in
// key order, each search follows the one before and the tree's nodes lie close together in key
// order.
//
// The order read still holds where it decides: among components of one key (the first of equal
// SEQUENCE stays) and among the overridden instances, which go in last and as read, the order in
// which their store lists them. An instance and its master are linked alike whichever comes
// first, except an instance keyed by the text of a RECURRENCE-ID that did not read: it is linked
// only when its master is held before it, and its key may equal one of another UID. With such an
// instance in the text, everything goes in as read.
std::vector<std::size_t> storingOrder(const std::vector<const CICalendarComponent*>& read,
                                      const std::vector<std::string>& keys) {
    std::vector<std::size_t> order(read.size());
    std::iota(order.begin(), order.end(), 0);
    const bool keyedByText = std::any_of(read.begin(), read.end(), [](const CICalendarComponent* component) {
        return !component->isMaster() && component->hasUnusableValue(kRecurrenceId);
    });
    if (keyedByText) return order;
    const auto instances =
        std::stable_partition(order.begin(), order.end(), [&read](std::size_t i) { return read[i]->isMaster(); });
    std::stable_sort(order.begin(), instances, [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace

CICalendar::Loaded CICalendar::storeComponents(std::vector<ReadComponent>& read) {
    std::vector<const CICalendarComponent*> components;
    std::vector<std::string> keys;
    components.reserve(read.size());
    keys.reserve(read.size());
    for (const ReadComponent& entry : read) {
        components.push_back(entry.component.get());
        keys.push_back(entry.component->getMapKey());
    }
    Loaded loaded;
    for (std::size_t i : storingOrder(components, keys)) {
        ReadComponent& entry = read[i];
        if (entry.store->addComponent(entry.component)) loaded.emplace_back(entry.store, std::move(keys[i]));
        entry.component.reset();  // a refused component dies here
    }
    read.clear();
    return loaded;
}

// The end rule and an overridden instance's end compare times of different zones while the
// text is read, before the calendar's own VTIMEZONEs are known: they are worked out again now.
void CICalendar::refreshZonedTimes(const Loaded& loaded) {
    std::set<CICalendarComponentRecur*> instances;
    for (const auto& entry : loaded) {
        auto* component = dynamic_cast<CICalendarComponentRecur*>(entry.first->findComponent(entry.second));
        if (component == nullptr) continue;
        if (!component->isMaster()) {
            instances.insert(component);
            continue;
        }
        component->finishLoading();
        // also its instances read before, which took their end from it
        std::vector<CICalendarComponent*> linked;
        entry.first->getOverriddenInstances(linked, component->getUID());
        for (CICalendarComponent* instance : linked) {
            if (auto* recur = dynamic_cast<CICalendarComponentRecur*>(instance)) instances.insert(recur);
        }
    }
    for (CICalendarComponentRecur* instance : instances) instance->refreshFromMaster();
}

void CICalendar::finishLoading() {
    loadText("X-WR-CALNAME", calName_);
    loadText("X-WR-CALDESC", calDesc_);
}

namespace {

// The text goes out in pieces of about this size: a stream call per line cost more than the
// line, and the whole text held twice would double what writing needs.
const std::string::size_type kWriteChunk = 1 << 16;

void flushText(std::ostream& out, std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

}  // namespace

void CICalendar::writeComponents(std::ostream& out, std::string& text, CICalendarComponentDB& store, bool withPrivate) {
    // Key order is not the order in which the components lie in memory: the ones a few steps
    // ahead are asked for in stages (the component, its property list, what the properties hold
    // and its embedded components), each stage reading only what the one before brought in.
    auto component = store.begin(), lists = store.begin(), values = store.begin(), embedded = store.begin();
    const auto advance = [&store](CICalendarComponentDB::iterator& at, int steps) {
        for (; steps > 0 && at != store.end(); --steps) ++at;
    };
    advance(component, 8);
    advance(lists, 5);
    advance(values, 3);
    advance(embedded, 1);
    for (auto& entry : store) {
        if (component != store.end()) prefetchMemory(component++->second, 128);
        if (lists != store.end()) lists++->second->prefetchForWriting(0);
        if (values != store.end()) values++->second->prefetchForWriting(1);
        if (embedded != store.end()) embedded++->second->prefetchForWriting(2);
        entry.second->appendTo(text, withPrivate);
        if (text.size() >= kWriteChunk) flushText(out, text);
    }
}

void CICalendar::writeTo(std::ostream& out, bool withPrivate) {
    CICalendarTimezoneStore::includeNeededTimezones(*this);
    std::string text;
    text.reserve(kWriteChunk + kWriteChunk / 4);
    text += kBeginCalendar;
    text += "\r\n";
    appendProperties(text);
    writeComponents(out, text, vtimezoneDB_, withPrivate);
    writeComponents(out, text, veventDB_, withPrivate);
    writeComponents(out, text, vtodoDB_, withPrivate);
    writeComponents(out, text, vjournalDB_, withPrivate);
    writeComponents(out, text, vfreebusyDB_, withPrivate);
    for (const CICalendarUnknownComponent& component : unknownComponents_) {
        component.appendTo(text);
        if (text.size() >= kWriteChunk) flushText(out, text);
    }
    text += kEndCalendar;
    text += "\r\n";
    flushText(out, text);
}

void CICalendar::writeComponent(std::ostream& out, CICalendarComponent& component) {
    out << kBeginCalendar << "\r\n";
    writeProperties(out);
    std::set<std::string> tzids;
    component.collectTimezoneIds(tzids);
    for (const std::string& tzid : tzids) {
        CICalendarComponent* zone = vtimezoneDB_.findComponent(tzid);
        if (zone == nullptr) zone = CICalendarTimezoneStore::findTimezone(tzid);
        if (zone != nullptr) zone->writeTo(out, false);
    }
    component.writeTo(out, false);
    if (dynamic_cast<CICalendarComponentRecur*>(&component) != nullptr) {
        std::vector<CICalendarComponent*> instances;
        getStore(component.getComponentType()).getOverriddenInstances(instances, component.getUID());
        for (CICalendarComponent* instance : instances) instance->writeTo(out, false);
    }
    out << kEndCalendar << "\r\n";
}

void CICalendar::addNewComponent(std::unique_ptr<CICalendarComponent> component) {
    if (!component) return;
    component->initUID(std::string());
    component->initDTSTAMP();
    CICalendarComponent* added = component.get();
    veventDB_.addComponent(component);
    changed_ = true;
    // A refused component is still held by `component` here and dies after its record.
    recordChange(*added, CICalendarComponentRecord::kAdded);
}

void CICalendar::removeComponent(CICalendarComponent* component) {
    if (component == nullptr) return;
    recordChange(*component, CICalendarComponentRecord::kRemoved);
    std::unique_ptr<CICalendarComponent> held = veventDB_.release(component->getMapKey());
    changed_ = true;
}

CICalendarComponent* CICalendar::findComponent(const std::string& key) const {
    for (int32_t kind : {CICalendarComponent::kVEvent, CICalendarComponent::kVTodo, CICalendarComponent::kVJournal,
                         CICalendarComponent::kVFreeBusy, CICalendarComponent::kVTimezone}) {
        if (CICalendarComponent* component = getStore(kind).findComponent(key)) return component;
    }
    return nullptr;
}

bool CICalendar::removeComponentByKey(const std::string& key) {
    for (int32_t kind : {CICalendarComponent::kVEvent, CICalendarComponent::kVTodo, CICalendarComponent::kVJournal,
                         CICalendarComponent::kVFreeBusy, CICalendarComponent::kVTimezone}) {
        CICalendarComponentDB& store = getStore(kind);
        if (CICalendarComponent* component = store.findComponent(key)) {
            const std::string ownKey = component->getMapKey();
            store.release(store.findComponent(ownKey) == component ? ownKey : key);
            return true;
        }
    }
    return false;
}

void CICalendar::recordChange(const CICalendarComponent& component, int32_t action) {
    const std::string key = component.getMapKey();
    // One walk down the records, not two: every addition of a first run comes here.
    const auto held = records_.lower_bound(key);
    if (held == records_.end() || held->first != key) {
        records_.emplace_hint(held, key, CICalendarComponentRecord(component, action));
        return;
    }
    const bool overriddenInstance = !component.isMaster();
    held->second.setAction(
        CICalendarComponentRecord::mergeAction(held->second.getAction(), action, overriddenInstance));
}

bool CICalendar::getExpandedVEvents(const CICalendarPeriod& period,
                                    std::vector<CICalendarComponentExpandedShared>& out) {
    return getExpandedVEvents(period, out, [](const CICalendarComponentRecur&) { return true; });
}

bool CICalendar::getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out,
                                    const std::function<bool(const CICalendarComponentRecur&)>& include) {
    return getExpandedVEvents(period, out, include, CICalendarComponentDB::SingleEvents());
}

bool CICalendar::getExpandedVEvents(const CICalendarPeriod& period, std::vector<CICalendarComponentExpandedShared>& out,
                                    const std::function<bool(const CICalendarComponentRecur&)>& include,
                                    const CICalendarComponentDB::SingleEvents& singles) {
    bool complete = true;
    std::vector<CICalendarComponent*> near;
    veventDB_.collectNear(period, near, singles);
    for (CICalendarComponent* component : near) {
        if (component->getComponentType() != CICalendarComponent::kVEvent) continue;
        auto* event = static_cast<CICalendarVEvent*>(component);
        if (include(*event)) complete = event->expandInstances(period, out) && complete;
    }
    std::stable_sort(out.begin(), out.end(), CICalendarComponentRecur::compareExpanded);
    return complete;
}

}  // namespace iCal
