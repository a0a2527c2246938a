#pragma once
// Text-to-value casts through a decimal string stream, as the date-time parser uses them.
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace clx {

class bad_lexical_cast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad lexical cast"; }
};

template <class Type, class CharT = char>
class cast_stream : public std::basic_stringstream<CharT> {
public:
    cast_stream() { this->setf(std::ios_base::dec, std::ios_base::basefield); }
    virtual ~cast_stream() = default;
};

// Leading blanks are skipped and reading stops at the first character that is not part of the
// value ("12x" gives 12); no value at all throws bad_lexical_cast.
template <class Type, class Source>
Type lexical_cast(const Source& source) {
    if constexpr (std::is_same_v<Type, Source>) {
        return source;
    } else {
        cast_stream<Type> stream;
        stream << source;
        Type value{};
        stream >> value;
        if (stream.fail()) {
            throw bad_lexical_cast();
        }
        return value;
    }
}

}  // namespace clx
