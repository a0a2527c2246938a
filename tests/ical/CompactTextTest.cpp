// Compact texts: every length (inside the object and out of it) keeps its bytes through copies,
// moves and assignments, also from itself, and in the values and parameters that hold them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ical/CICalendarAttribute.hpp"
#include "ical/CICalendarPlainTextValue.hpp"
#include "ical/CompactText.hpp"

namespace {

using iCal::CompactText;

// Lengths around the bytes held inside the object, and long ones.
std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (std::size_t length : {0u, 1u, 14u, 15u, 16u, 17u, 255u, 256u, 70000u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        out.push_back(text);
    }
    out.push_back(std::string("nul\0inside, and \xe6\x97\xa5\xe6\x9c\xac", 23));
    return out;
}

TEST(CompactText, KeepsEveryLengthThroughCopiesMovesAndAssignments) {
    const std::vector<std::string> all = texts();
    for (const std::string& text : all) {
        SCOPED_TRACE(text.size());
        CompactText held(text);
        EXPECT_EQ(text, held.str());
        EXPECT_EQ(text.empty(), held.empty());
        CompactText copy(held);
        CompactText moved(std::move(copy));
        EXPECT_EQ(text, moved.str());
        EXPECT_TRUE(copy.empty());
        for (const std::string& other : all) {
            CompactText target(other);
            target = held;
            EXPECT_EQ(text, target.str());
            CompactText movedInto(other);
            movedInto = CompactText(text);
            EXPECT_EQ(text, movedInto.str());
        }
        held.clear();
        EXPECT_TRUE(held.empty());
    }
}

TEST(CompactText, AssignsAPieceOfItself) {
    for (const std::string& text : texts()) {
        if (text.size() < 2) continue;
        CompactText held(text);
        held.assign(held.view().substr(1));
        EXPECT_EQ(text.substr(1), held.str());
        const CompactText& same = held;
        held = same;
        EXPECT_EQ(text.substr(1), held.str());
    }
}

TEST(CompactText, ValuesAndParametersGiveTheirTextsBack) {
    for (const std::string& text : texts()) {
        iCal::CICalendarCalAddressValue value(text);
        std::unique_ptr<iCal::CICalendarValue> clone = value.clone();
        EXPECT_EQ(text, clone->getText());
        value.parse("mailto:" + text);
        EXPECT_EQ("mailto:" + text, std::string(value.getValue()));
        iCal::CICalendarAttribute parameter("CN", text);
        parameter.addValue("second");
        const iCal::CICalendarAttribute copy = parameter;
        EXPECT_EQ((std::vector<std::string>{text, "second"}), copy.getValues());
        EXPECT_EQ(text, std::string(copy.getFirstValue()));
    }
}

}  // namespace
