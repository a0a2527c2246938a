/*
 * Turns the dynamic type into a readable class name and builds the long message text.
 */
#include "app/Exception.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Orvy {

std::string Exception::className() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    // The demangler's buffer is freed with std::free; on failure the raw mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(raw);
}

std::string Exception::getMessage() const {
    std::string text = name();
    if (!message_.empty()) {
        text += ": ";
        text += message_;
    }
    return text;
}

}  // namespace Orvy
