/*
 * Implements what every component shares: deep copying with embedded clones re-parented to the
 * copy, moving UID, SEQUENCE and the private RURL and ETAG out of the loaded properties, writing
 * BEGIN, properties, embedded components, unknown blocks and END as text, and generating UIDs.
 * Edits such as changed, clearIdentity and setSequence keep the cached fields and the matching
 * properties in step and recurse into embedded components. changed also reports to the owning
 * calendar, which it looks up by reference number on each call.
 */
#include "ical/CICalendarComponent.hpp"

#include <ctime>
#include <ostream>
#include <random>

#include "app/Md5.hpp"
#include "app/StringUtil.hpp"
#include "ical/CICalendar.hpp"
#include "ical/CICalendarComponentRecord.hpp"
#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/Prefetch.hpp"

namespace iCal {
namespace {

const char kUID[] = "UID";
const char kSequence[] = "SEQUENCE";
const char kDTStamp[] = "DTSTAMP";
const char kLastModified[] = "LAST-MODIFIED";
const char kPrivateRURL[] = "X-MULBERRY-PRIVATE-RURL";
const char kPrivateETag[] = "X-MULBERRY-PRIVATE-ETAG";
const char kDefaultUidDomain[] = "quorvance";

// Shared by every UID generated in the process; each call takes the next value, so UIDs made
// within one clock tick still differ.
int32_t uidCounter = 1;

uint64_t processSalt() {
    // Computed once on first use from two 32-bit draws, the first shifted into the high half.
    static const uint64_t salt = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    return salt;
}

}  // namespace

CICalendarComponent::CICalendarComponent(int32_t calendarRef) : calendarRef_(calendarRef) {}

CICalendarComponent::CICalendarComponent(const CICalendarComponent& other)
    : CICalendarComponentBase(other), calendarRef_(other.calendarRef_) {
    copyFrom(other);
}

CICalendarComponent& CICalendarComponent::operator=(const CICalendarComponent& other) {
    if (this != &other) {
        CICalendarComponentBase::operator=(other);
        calendarRef_ = other.calendarRef_;
        copyFrom(other);
    }
    return *this;
}

void CICalendarComponent::copyFrom(const CICalendarComponent& other) {
    uid_ = other.uid_;
    sequence_ = other.sequence_;
    originalSequence_ = other.originalSequence_;
    if (other.rare_) {
        // The own uidDomain stays (empty in a copy being built).
        std::string domain = getUidDomain();
        rare_ = std::make_unique<Rare>(*other.rare_);
        rare_->uidDomain = std::move(domain);
    } else if (rare_) {
        rare_->unknownComponents.clear();
        rare_->rurl.clear();
        rare_->etag.clear();
    }
    dirty_ = other.dirty_;
    // Clones are built in a separate list and then swapped in, so the old embedded components are
    // destroyed only once every clone exists.
    Embedded copies;
    for (const auto& component : other.embedded_) {
        copies.push_back(component->clone());
        copies.back()->parent_ = this;
    }
    embedded_.swap(copies);
}

// A shared empty Rare lets the getters return references without allocating for components that
// have no rare data.
const CICalendarComponent::Rare& CICalendarComponent::noRare() {
    static const Rare none;
    return none;
}

void CICalendarComponent::finishLoading() {
    loadText(kUID, uid_);
    loadInteger(kSequence, sequence_, CICalendarValue::kInteger);
    // originalSequence keeps the SEQUENCE as it was loaded, while sequence_ follows later changes.
    originalSequence_ = sequence_;
    std::string text;
    // takeText also removes the properties, so appendTo writes these values only through its
    // withPrivate branch and never twice.
    if (takeText(kPrivateRURL, text)) rare().rurl = std::move(text);
    if (takeText(kPrivateETag, text)) rare().etag = std::move(text);
}

void CICalendarComponent::writeTo(std::ostream& out, bool withPrivate) {
    std::string text;
    appendTo(text, withPrivate);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void CICalendarComponent::prefetchForWriting(int stage) const {
    switch (stage) {
        case 0:
            prefetchProperties();
            for (const auto& component : embedded_) prefetchMemory(component.get(), 128);
            break;
        case 1:
            prefetchPropertyValues();
            for (const auto& component : embedded_) component->prefetchProperties();
            break;
        default:
            for (const auto& component : embedded_) component->prefetchPropertyValues();
            break;
    }
}

void CICalendarComponent::appendTo(std::string& out, bool withPrivate) {
    out += getBeginText();
    out += "\r\n";
    appendProperties(out);
    if (withPrivate) {
        if (!getRURL().empty()) CICalendarProperty(kPrivateRURL, getRURL(), CICalendarValue::kText).appendTo(out);
        if (!getETag().empty()) CICalendarProperty(kPrivateETag, getETag(), CICalendarValue::kText).appendTo(out);
    }
    for (auto& component : embedded_) component->appendTo(out, withPrivate);
    for (const CICalendarUnknownComponent& block : getUnknownComponents()) block.appendTo(out);
    out += getEndText();
    out += "\r\n";
}

bool CICalendarComponent::addEmbedded(std::unique_ptr<CICalendarComponent>&) { return false; }

void CICalendarComponent::appendEmbedded(std::unique_ptr<CICalendarComponent>& component) {
    component->parent_ = this;
    embedded_.push_back(std::move(component));
}

std::string CICalendarComponent::makeUIDSeed(int64_t ticks, int64_t seconds, int32_t counter, uint64_t salt,
                                             const std::string& domain) {
    // The four numbers are joined by dots and the domain is appended directly, so the same inputs
    // always give the same seed and therefore the same UID.
    return Orvy::format("%d.%d.%d.%d", ticks, seconds, counter, salt) + domain;
}

std::string CICalendarComponent::uidFromSeed(const std::string& seed, const std::string& domain) {
    clx::md5 digest;
    // Slices the hex digest at offsets 0, 8, 12, 16 and 20, so its 32 characters fill all five
    // groups.
    const std::string hex = digest.encode(seed.size(), seed.data()).toString();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12) + "@" + domain;
}

std::string CICalendarComponent::generateUID(const std::string& uidDomain) {
    // An empty domain falls back to the built-in default, both in the seed and after "@".
    const std::string domain = uidDomain.empty() ? std::string(kDefaultUidDomain) : uidDomain;
    const int32_t n = uidCounter++;
    const std::string seed = makeUIDSeed(static_cast<int64_t>(std::clock()), static_cast<int64_t>(std::time(nullptr)),
                                         n, processSalt(), domain);
    return uidFromSeed(seed, domain);
}

void CICalendarComponent::initUID(const std::string& text) {
    // Every existing UID property is removed first, so exactly one remains and it matches uid_.
    uid_ = text.empty() ? generateUID(getUidDomain()) : text;
    removeProperties(kUID);
    addProperty(CICalendarProperty(kUID, uid_, CICalendarValue::kText));
}

void CICalendarComponent::stampNow(const std::string& name) {
    removeProperties(name);
    addProperty(CICalendarProperty(name, CICalendarDateTime::getNowUTC()));
}

void CICalendarComponent::initDTSTAMP() { stampNow(kDTStamp); }

void CICalendarComponent::updateLastModified() { stampNow(kLastModified); }

void CICalendarComponent::markChangedDeep() {
    dirty_ = true;
    for (auto& component : embedded_) component->markChangedDeep();
}

void CICalendarComponent::markChanged() {
    dirty_ = true;
    for (auto& component : embedded_) component->markChanged();
}

// Clears UID, SEQUENCE and DTSTAMP from both the properties and the cached fields, down through
// the embedded components, and empties RURL and ETAG; no calendar is told.
void CICalendarComponent::clearIdentity() {
    removeProperties(kUID);
    removeProperties(kSequence);
    removeProperties(kDTStamp);
    uid_.clear();
    sequence_ = 0;
    originalSequence_ = 0;
    for (auto& component : embedded_) component->clearIdentity();
    if (rare_) {
        rare_->etag.clear();
        rare_->rurl.clear();
    }
    dirty_ = true;
}

void CICalendarComponent::changed() {
    // Each call bumps SEQUENCE by one and restamps LAST-MODIFIED here and in every embedded
    // component, e.g. SEQUENCE 3 becomes 4 and an embedded one at 0 becomes 1.
    setSequence(sequence_ + 1);
    updateLastModified();
    for (auto& component : embedded_) component->changed();
    dirty_ = true;
    // A reference number that names no registered calendar still leaves the component changed, but
    // nothing is recorded.
    if (CICalendar* calendar = CICalendar::getCalendar(calendarRef_)) {
        calendar->setChanged(true);
        calendar->recordChange(*this, CICalendarComponentRecord::kChanged);
    }
}

void CICalendarComponent::setSequence(int32_t sequence) {
    sequence_ = sequence;
    // Replacing every SEQUENCE property with one integer property keeps the property list and
    // sequence_ in agreement.
    removeProperties(kSequence);
    addProperty(CICalendarProperty(kSequence, sequence));
}

void CICalendarComponent::collectTimezoneIds(std::set<std::string>& tzids) const {
    for (const CICalendarProperty& property : getProperties()) {
        if (!property.mayHoldDateTime()) continue;
        const CICalendarValue* held = property.getValue();
        // Only a DATE-TIME value names a zone: the type spares a cast for every other value.
        if (held == nullptr || held->getType() != CICalendarValue::kDateTime) continue;
        const auto* value = dynamic_cast<const CICalendarDateTimeValue*>(held);
        if (value == nullptr) continue;
        const CICalendarDateTime& dateTime = value->getValue();
        // Dates, UTC times and local times without a TZID add nothing, e.g. a time with TZID X
        // adds "X" while one ending in Z does not; the set removes repeats.
        if (!dateTime.isDateOnly() && !dateTime.isUTC() && dateTime.hasTimezoneID()) {
            tzids.insert(dateTime.getTimezoneID());
        }
    }
}

}  // namespace iCal
