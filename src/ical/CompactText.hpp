#pragma once
// A text in half the room of a string: a calendar holds hundreds of thousands of short texts
// (addresses, names, summaries, parameter values), each value and parameter one. Up to 12 bytes
// lie in the object itself, a longer text in memory of exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace iCal {

class CompactText {
public:
    CompactText() noexcept = default;
    explicit CompactText(std::string_view text) { take(text); }
    CompactText(const CompactText& other) { take(other.view()); }
    CompactText(CompactText&& other) noexcept : size_(other.size_) {
        std::memcpy(storage_, other.storage_, sizeof storage_);
        other.size_ = 0;
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(storage_, other.storage_, sizeof storage_);
            size_ = other.size_;
            other.size_ = 0;
        }
        return *this;
    }
    ~CompactText() { release(); }

    // The text may lie in this object's own memory.
    void assign(std::string_view text) {
        CompactText copy(text);
        *this = std::move(copy);
    }
    void clear() noexcept {
        release();
        size_ = 0;
    }

    const char* data() const { return size_ <= kInside ? storage_ : outside(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return std::string_view(data(), size_); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(data(), size_); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(const CompactText& a, std::string_view b) { return a.view() != b; }

private:
    static constexpr std::size_t kInside = 12;

    // Into an empty object.
    void take(std::string_view text) {
        if (text.size() > UINT32_MAX) throw std::length_error("text too long");
        if (text.size() <= kInside) {
            if (!text.empty()) std::memcpy(storage_, text.data(), text.size());
        } else {
            char* room = static_cast<char*>(::operator new(text.size()));
            std::memcpy(room, text.data(), text.size());
            std::memcpy(storage_, &room, sizeof room);
        }
        size_ = static_cast<uint32_t>(text.size());
    }
    char* outside() const {
        char* room;
        std::memcpy(&room, storage_, sizeof room);
        return room;
    }
    void release() noexcept {
        if (size_ > kInside) ::operator delete(outside());
    }

    // The text itself, or the address of the memory holding it.
    char storage_[kInside];
    uint32_t size_ = 0;
};

}  // namespace iCal
