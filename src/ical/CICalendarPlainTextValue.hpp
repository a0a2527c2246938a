#pragma once
// Values held as text: TEXT (escaped), URI and CAL-ADDRESS (unchanged), and the dummy value of
// types without a class of their own.
#include <string>
#include <utility>

#include "ical/CICalendarValue.hpp"

namespace iCal {

class CICalendarPlainTextValue : public CICalendarValue {
public:
    const std::string& getValue() const { return text_; }
    void setValue(const std::string& text) { text_ = text; }
    void setValue(std::string&& text) { text_ = std::move(text); }

    void parse(const std::string& text) override { text_ = text; }
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { out += text_; }

protected:
    explicit CICalendarPlainTextValue(const std::string& text = std::string()) : text_(text) {}

private:
    std::string text_;
};

class CICalendarTextValue : public CICalendarPlainTextValue {
public:
    explicit CICalendarTextValue(const std::string& text = std::string()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return TYPE_TEXT; }
    void parse(const std::string& text) override;
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override;
};

class CICalendarURIValue : public CICalendarPlainTextValue {
public:
    explicit CICalendarURIValue(const std::string& text = std::string()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return TYPE_URI; }
};

class CICalendarCalAddressValue : public CICalendarPlainTextValue {
public:
    explicit CICalendarCalAddressValue(const std::string& text = std::string()) : CICalendarPlainTextValue(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return TYPE_CAL_ADDRESS; }
};

class CICalendarDummyValue : public CICalendarValue {
public:
    explicit CICalendarDummyValue(ValueType type, const std::string& text = std::string()) : type_(type), text_(text) {}
    std::unique_ptr<CICalendarValue> clone() const override;
    ValueType getType() const override { return type_; }
    void parse(const std::string& text) override { text_ = text; }
    void writeTo(std::ostream& out) const override;
    void appendTo(std::string& out) const override { out += text_; }
    const std::string& getValue() const { return text_; }

private:
    ValueType type_;
    std::string text_;
};

}  // namespace iCal
