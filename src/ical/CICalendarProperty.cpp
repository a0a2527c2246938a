#include "ical/CICalendarProperty.hpp"

#include <ostream>
#include <vector>

#include "ical/CICalendarDateTime.hpp"
#include "ical/CICalendarDateTimeValue.hpp"
#include "ical/CICalendarIntegerValue.hpp"
#include "ical/CICalendarMultiValue.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/ContentLine.hpp"
#include "ical/PropertyTables.hpp"
#include "ical/Tokens.hpp"

namespace iCal {
namespace {

const char kValue[] = "VALUE";
const char kTzid[] = "TZID";

// Whether a VALUE parameter is there, told by the names' interned entries: writing asks it of
// every property, and a look-up by name compared texts.
bool hasValueParameter(const CICalendarProperty::Parameters& parameters) {
    static const std::string& valueName = internName(kValue).text;
    for (const CICalendarAttribute& parameter : parameters) {
        if (&parameter.getName() == &valueName) return true;
    }
    return false;
}

// Letters, digits and "-", as the grammar has names.
bool isNameText(const std::string& text) {
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

}  // namespace

CICalendarProperty::CICalendarProperty(const std::string& name, const std::string& text,
                                       CICalendarValue::ValueType type)
    : name_(&internName(name)) {
    holdValue(CICalendarValue::createValue(type));
    if (auto* plain = dynamic_cast<CICalendarPlainTextValue*>(value_.get())) plain->setValue(text);
    updateValueParameter();
}

CICalendarProperty::CICalendarProperty(const std::string& name, const CICalendarDateTime& dateTime)
    : name_(&internName(name)) {
    setDateTimeValue(dateTime);
}

CICalendarProperty::CICalendarProperty(const std::string& name, int32_t number) : name_(&internName(name)) {
    holdValue(std::make_unique<CICalendarIntegerValue>(number));
    updateValueParameter();
}

CICalendarProperty::CICalendarProperty(const CICalendarProperty& other)
    : name_(other.name_),
      parameters_(other.parameters_),
      value_(other.value_ ? other.value_->clone() : nullptr),
      mayHoldDateTime_(other.mayHoldDateTime_) {}

CICalendarProperty& CICalendarProperty::operator=(const CICalendarProperty& other) {
    if (this != &other) {
        name_ = other.name_;
        parameters_ = other.parameters_;
        value_ = other.value_ ? other.value_->clone() : nullptr;
        mayHoldDateTime_ = other.mayHoldDateTime_;
    }
    return *this;
}

void CICalendarProperty::addParameter(const CICalendarAttribute& parameter) { parameters_.insert(parameter); }

void CICalendarProperty::addParameter(CICalendarAttribute&& parameter) { parameters_.insert(std::move(parameter)); }

void CICalendarProperty::removeParameters(const std::string& name) { parameters_.erase(name); }

bool CICalendarProperty::hasParameter(const std::string& name) const { return parameters_.count(name) != 0; }

std::string CICalendarProperty::getParameterValue(const std::string& name) const {
    const auto found = parameters_.find(name);
    return found == parameters_.end() ? std::string() : std::string(found->getFirstValue());
}

void CICalendarProperty::createValue(const std::string& text) {
    holdValue(nullptr);
    CICalendarValue::ValueType type = name_->traits.defaultType;
    const auto valueParameter = parameters_.find(kValue);
    if (valueParameter != parameters_.end() && valueParameter->hasValues())
        findValueTypeByName(valueParameter->getFirstValue(), type);
    std::unique_ptr<CICalendarValue> value;
    if (name_->traits.multiValue) {
        value = std::make_unique<CICalendarMultiValue>(type);
    } else {
        value = CICalendarValue::createValue(type);
        if (type == CICalendarValue::kDateTime) {
            CICalendarDateTime& dateTime = static_cast<CICalendarDateTimeValue&>(*value).getValue();
            // "TZID=" names the zone whose TZID is empty: it is no floating time.
            if (hasParameter(kTzid))
                dateTime.setNamedTimezoneID(getParameterValue(kTzid));
            else
                dateTime.setTimezoneID(std::string());
        }
    }
    value->parse(text);
    if (name_->traits.textKeptAsRead) value->keepTextAsRead(text);
    holdValue(std::move(value));
}

void CICalendarProperty::holdValue(std::unique_ptr<CICalendarValue> value) {
    value_ = std::move(value);
    const CICalendarValue::ValueType type = value_ ? value_->getType() : CICalendarValue::kText;
    // Both types: a date-time value's type follows its value, which may change while it is held.
    mayHoldDateTime_ = type == CICalendarValue::kDate || type == CICalendarValue::kDateTime;
}

void CICalendarProperty::updateValueParameter() {
    // A value written as read keeps the VALUE it was read with.
    if (value_ && value_->keepsTextAsRead()) return;
    const CICalendarValue::ValueType defaultType = name_->traits.defaultType;
    // The usual case, settled without a look-up: no parameters and a value of the default type.
    if (name_->traits.hasDefault && parameters_.empty() && (!value_ || value_->getType() == defaultType)) return;
    if (!name_->traits.hasDefault && value_) {
        // Without a default the reader takes a VALUE it knows, else TEXT: an explicit VALUE that
        // still names the value's type stays as it was read.
        CICalendarValue::ValueType readType = CICalendarValue::kText;
        if (hasValueParameter(parameters_)) findValueTypeByName(getParameterValue(kValue), readType);
        if (value_->getType() == readType) return;
    }
    if (hasValueParameter(parameters_)) removeParameters(kValue);
    if (!value_ || value_->getType() == defaultType) return;
    std::string typeName;
    if (findValueTypeName(value_->getType(), typeName)) addParameter(CICalendarAttribute(kValue, typeName));
}

void CICalendarProperty::setDateTimeValue(const CICalendarDateTime& dateTime) {
    holdValue(std::make_unique<CICalendarDateTimeValue>(dateTime));
    updateValueParameter();
    if (!dateTime.isDateOnly() && !dateTime.isUTC() && dateTime.hasTimezoneID()) {
        removeParameters(kTzid);
        addParameter(CICalendarAttribute(kTzid, dateTime.getTimezoneID()));
    }
}

bool CICalendarProperty::parse(const std::string& line) {
    // Reused from line to line: a calendar reads a great many of them.
    thread_local std::string token;
    thread_local std::vector<CICalendarAttribute> parameters;
    parameters.clear();
    bool keepOrder = false;
    // The parameters read go in at once, so the list is allocated once at its size.
    const auto finish = [this, &keepOrder](bool result) {
        if (keepOrder) parameters_.keepOrderAdded();
        parameters_.insertAll(parameters);
        return result;
    };
    std::string::size_type cursor = 0;
    if (!nextToken(line, cursor, ";:", token) || token.empty()) return false;
    setName(token);
    for (;;) {
        if (cursor >= line.size()) return finish(false);
        if (line[cursor] == ':') {
            finish(true);
            thread_local std::string valueText;
            valueText.assign(line, cursor + 1, std::string::npos);
            createValue(valueText);
            return true;
        }
        // Anything but ";" here follows a quoted token: not a property line.
        if (line[cursor] != ';') return finish(false);
        ++cursor;
        // Names and values as read, blanks included: a TZID parameter names a zone by its text.
        if (!nextToken(line, cursor, "=", token, false) || token.empty()) return finish(false);
        if (cursor >= line.size() || line[cursor] != '=') return finish(false);
        ++cursor;
        // A name that is none (a value ended in a backslash, and its rest ran into the next
        // parameter): moved to its place by name, it would part from the text it belongs to.
        if (!isNameText(token)) keepOrder = true;
        CICalendarAttribute parameter;
        parameter.setName(token);
        for (;;) {
            // An empty value (CN= or CN="") is a value.
            if (!nextToken(line, cursor, ":;,", token, false)) return finish(false);
            parameter.addValue(token);
            if (cursor >= line.size() || line[cursor] != ',') break;
            ++cursor;
        }
        parameters.push_back(std::move(parameter));
    }
}

namespace {

// One buffer for all lines: a calendar writes a great many of them.
std::string& lineBuffer() {
    thread_local std::string line;
    line.clear();
    return line;
}

}  // namespace

void CICalendarProperty::appendUnfolded(std::string& line) {
    updateValueParameter();
    if (name_->plain)
        line += name_->text;
    else
        appendToken(line, name_->text, ";:");
    for (const CICalendarAttribute& parameter : parameters_) {
        line += ';';
        parameter.writeTo(line);
    }
    line += ':';
    if (value_) {
        if (value_->keepsTextAsRead())
            line += value_->getTextAsRead();
        else
            value_->appendTo(line);
    }
}

void CICalendarProperty::writeTo(std::ostream& out) {
    std::string& line = lineBuffer();
    appendUnfolded(line);
    writeFoldedLine(out, line);
}

void CICalendarProperty::appendTo(std::string& out) {
    // Built where it goes: only a line too long for one piece is moved again, to be folded.
    const std::string::size_type start = out.size();
    appendUnfolded(out);
    foldLineEnd(out, start);
}

}  // namespace iCal
