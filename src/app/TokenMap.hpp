#pragma once
// Splitting a strptime-like format into literal runs and directives, and reading an input text
// against it into a map from directive letter to value text.
#include <map>
#include <string>
#include <vector>

namespace clx {

class format_separator {
public:
    struct piece {
        bool directive = false;
        char letter = '\0';     // directives: the letter of the directive set
        std::size_t width = 0;  // directives: 0 when none was given
        std::string literal;    // literal runs: "%%" already reduced to "%"
    };

    // `letters`: the directive letters; a "%" runs to the first of them.
    format_separator(const std::string& format, const std::string& letters);
    virtual ~format_separator() = default;

    // The next literal run or directive; false at the end, or where a directive has no letter.
    bool next(piece& out);
    void reset() { position_ = 0; }

private:
    char escape_ = '%';
    std::string format_;
    std::string letters_;
    std::size_t position_ = 0;
};

class container_accessor {
public:
    using map_type = std::map<char, std::string>;

    virtual ~container_accessor() = default;
    bool exist(char key) const { return data().count(key) != 0; }
    const std::string& operator[](char key) const { return data().at(key); }
    bool empty() const { return data().empty(); }

protected:
    virtual const map_type& data() const = 0;
};

class basic_tokenmap : public container_accessor {
public:
    explicit basic_tokenmap(const format_separator& separator) : separator_(separator) {}

    // Clears the map and fills it by matching the input against the format. Matching stops
    // quietly where the input no longer fits; what was read so far stays.
    basic_tokenmap& assign(const std::string& input);

protected:
    const map_type& data() const override { return values_; }

private:
    map_type values_;
    format_separator separator_;
};

}  // namespace clx
