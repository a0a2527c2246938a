#pragma once
// Base of the typed property values, with the value-type numbers and creation by type.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "ical/ValueMemory.hpp"

namespace iCal {

class CICalendarValue {
public:
    // Fixed underlying type: a dummy value may carry any number.
    enum ValueType : int32_t {
        kBinary = 0,
        kBoolean = 1,
        kCalAddress = 2,
        kDate = 3,
        kDateTime = 4,
        kDuration = 5,
        kFloat = 6,
        kGeo = 7,
        kInteger = 8,
        kPeriod = 9,
        kRecur = 10,
        kText = 11,
        kTime = 12,
        kUri = 13,
        kUtcOffset = 14,
    };

    virtual ~CICalendarValue() = default;

#if VESK_ICAL_VALUE_MEMORY
    static void* operator new(std::size_t bytes) { return allocateValueMemory(bytes); }
    static void operator delete(void* memory, std::size_t bytes) noexcept { releaseValueMemory(memory, bytes); }
#endif
    virtual std::unique_ptr<CICalendarValue> clone() const = 0;
    virtual ValueType getType() const = 0;
    // Values never fail to parse: a text that does not fit keeps the defaults.
    virtual void parse(const std::string& text) = 0;
    virtual void writeTo(std::ostream& out) const = 0;
    // The text writeTo gives, appended; the common types build it without a stream.
    virtual void appendTo(std::string& out) const;

    std::string getText() const;

    // False when the text read did not fit the value's class: the value holds its defaults then
    // and must not be used.
    bool isUsable() const { return usable_; }
    // A value that writing would not give back as read (unusable, or a structure the model does
    // not keep) holds the text read, and the property writes that text instead.
    bool keepsTextAsRead() const { return textAsRead_ != nullptr; }
    const std::string& getTextAsRead() const;
    void keepTextAsRead(const std::string& text) { textAsRead_ = std::make_unique<std::string>(text); }

    // A new value of the type with its defaults; types without a class of their own give a
    // dummy value that keeps its text unchanged.
    static std::unique_ptr<CICalendarValue> createValue(ValueType type);

protected:
    CICalendarValue() = default;
    CICalendarValue(const CICalendarValue& other);
    CICalendarValue& operator=(const CICalendarValue& other);

    // For parse: a text that does not fit makes the value unusable and keeps the text.
    void markUnusable(const std::string& text) {
        usable_ = false;
        keepTextAsRead(text);
    }

private:
    bool usable_ = true;
    // Held apart: few values keep their text, and a calendar holds a great many values.
    std::unique_ptr<std::string> textAsRead_;
};

}  // namespace iCal
