/*
 * Holds the out-of-line parts of the text-held values: TEXT unescapes when read and escapes when
 * written, while the base and the dummy value write their bytes unchanged.
 */
#include "ical/CICalendarPlainTextValue.hpp"

#include <ostream>

#include "ical/TextEscape.hpp"

namespace iCal {

void CICalendarPlainTextValue::writeTo(std::ostream& out) const { out << text_.view(); }

std::unique_ptr<CICalendarValue> CICalendarTextValue::clone() const {
    return std::make_unique<CICalendarTextValue>(*this);
}
void CICalendarTextValue::parse(const std::string& text) {
    // Unescaped into a buffer that is reused: only the compact copy is allocated.
    thread_local std::string plain;
    unescapeText(text, plain);
    setValue(plain);
}
// Escapes on the way out, so text that parse unescaped is written back in its escaped form.
void CICalendarTextValue::writeTo(std::ostream& out) const { escapeText(out, getValue()); }

void CICalendarTextValue::appendTo(std::string& out) const { escapeText(out, getValue()); }

std::unique_ptr<CICalendarValue> CICalendarURIValue::clone() const {
    return std::make_unique<CICalendarURIValue>(*this);
}

std::unique_ptr<CICalendarValue> CICalendarCalAddressValue::clone() const {
    return std::make_unique<CICalendarCalAddressValue>(*this);
}

std::unique_ptr<CICalendarValue> CICalendarDummyValue::clone() const {
    return std::make_unique<CICalendarDummyValue>(*this);
}
// Written exactly as held, whatever type the dummy reports.
void CICalendarDummyValue::writeTo(std::ostream& out) const { out << text_.view(); }

}  // namespace iCal
