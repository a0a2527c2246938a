/*
 * Gives the text-held value types a single storage, a CompactText. The base stores and writes its
 * text unchanged, and only a derived class can construct it. TEXT overrides parsing and writing to
 * unescape and escape, while URI and CAL-ADDRESS differ only in the type they report and in clone.
 * The dummy value stands apart from that base and keeps its text verbatim under whatever type it
 * was made with.
 */
#pragma once
// Values held as text: TEXT (escaped), URI and CAL-ADDRESS (unchanged), and the dummy value of
// types without a class of their own.
#include <string>
#include <string_view>

#include "ical/CICalendarValue.hpp"
#include "ical/CompactText.hpp"

namespace iCal {

class CICalendarPlainTextValue : public CICalendarValue {
public:
    std::string_view getValue() const { return text_.view(); }
    void setValue(std::string_view text) { text_.assign(text); }

    // Stores the text exactly as read; URI and CAL-ADDRESS values use this as their parse.
    void parse(const std::string& text) override { text_.assign(text); }
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { out.append(text_.data(), text_.size()); }

protected:
    explicit CICalendarPlainTextValue(std::string_view text = std::string_view()) : text_(text) {}

private:
    CompactText text_;
};

class CICalendarTextValue : public CICalendarPlainTextValue {
public:
    // Text given here is stored as it is, not unescaped as it would be by parse.
    explicit CICalendarTextValue(std::string_view text = std::string_view()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return kText; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override;
};

class CICalendarURIValue : public CICalendarPlainTextValue {
public:
    explicit CICalendarURIValue(std::string_view text = std::string_view()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return kUri; }
};

class CICalendarCalAddressValue : public CICalendarPlainTextValue {
public:
    explicit CICalendarCalAddressValue(std::string_view text = std::string_view()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return kCalAddress; }
};

// Not a CICalendarPlainTextValue, so code that reaches text values through that base, such as a
// property's text constructor, passes it by.
class CICalendarDummyValue : public CICalendarValue {
public:
    explicit CICalendarDummyValue(ValueType type, std::string_view text = std::string_view())
        : type_(type), text_(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return type_; }
    void parse(const std::string& text) override { text_.assign(text); }
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { out.append(text_.data(), text_.size()); }
    std::string_view getValue() const { return text_.view(); }

private:
    ValueType type_;
    CompactText text_;
};

}  // namespace iCal
