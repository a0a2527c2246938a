/*
 * Splits a comma list into elements of one type, each parsed by a freshly created value, and
 * writes them back joined by commas; copies clone every element because the list owns them through
 * unique_ptr.
 */
#include "ical/CICalendarMultiValue.hpp"

#include <ostream>

namespace iCal {

CICalendarMultiValue::CICalendarMultiValue(const CICalendarMultiValue& other)
    : CICalendarValue(other), elementType_(other.elementType_) {
    for (const auto& element : other.elements_) elements_.push_back(element->clone());
}

CICalendarMultiValue& CICalendarMultiValue::operator=(const CICalendarMultiValue& other) {
    if (this != &other) {
        // Built in full before anything changes, so a clone that throws leaves this list
        // untouched.
        CICalendarMultiValue copy(other);
        elementType_ = copy.elementType_;
        elements_.swap(copy.elements_);
    }
    return *this;
}

std::unique_ptr<CICalendarValue> CICalendarMultiValue::clone() const {
    return std::make_unique<CICalendarMultiValue>(*this);
}

void CICalendarMultiValue::parse(const std::string& text) {
    // Only a TEXT element knows escapes; dates, periods and the like split at every comma.
    const bool escapes = elementType_ == kText;
    std::string::size_type start = 0;
    bool unusableElement = false;
    bool elementKeptAsRead = false;
    for (std::string::size_type i = 0;; ++i) {
        // A backslash counts as an escape only when a byte follows it, so a trailing one still
        // lets the last piece close; e.g. the TEXT a,b\,c gives the two pieces a and b\,c.
        if (escapes && i + 1 < text.size() && text[i] == '\\') {
            ++i;  // the escaped byte never splits
            continue;
        }
        // i runs one past the end so that the last piece is emitted too; an empty text gives one
        // empty element, and new elements go after any already held.
        if (i >= text.size() || text[i] == ',') {
            auto element = createValue(elementType_);
            element->parse(text.substr(start, i - start));
            if (!element->isUsable()) unusableElement = true;
            if (element->keepsTextAsRead()) elementKeptAsRead = true;
            elements_.push_back(std::move(element));
            if (i >= text.size()) break;
            start = i + 1;
        }
    }
    // The list is written back as read; loaders skip the unusable elements.
    if (unusableElement)
        markUnusable(text);
    else if (elementKeptAsRead)
        keepTextAsRead(text);
}

void CICalendarMultiValue::writeTo(std::ostream& out) const {
    bool first = true;
    for (const auto& element : elements_) {
        if (!first) out << ',';
        element->writeTo(out);
        first = false;
    }
}

void CICalendarMultiValue::appendTo(std::string& out) const {
    bool first = true;
    for (const auto& element : elements_) {
        if (!first) out += ',';
        element->appendTo(out);
        first = false;
    }
}

}  // namespace iCal
