#pragma once
// A top-level component of a kind the model does not know (VAVAILABILITY, X- components):
// kept line by line, with whatever it holds, and written back as read.
#include <iosfwd>
#include <string>
#include <vector>

namespace iCal {

class CICalendarUnknownComponent {
public:
    explicit CICalendarUnknownComponent(const std::string& name) : name_(name) {}

    const std::string& getName() const { return name_; }
    // Unfolded content lines from its BEGIN line to its END line.
    const std::vector<std::string>& getLines() const { return lines_; }
    void addLine(const std::string& line) { lines_.push_back(line); }

    void writeTo(std::ostream& out) const;
    void appendTo(std::string& out) const;

private:
    std::string name_;
    std::vector<std::string> lines_;
};

}  // namespace iCal
