#pragma once
// A text in half the room of a string: a calendar holds hundreds of thousands of short texts
// (addresses, names, summaries, parameter values), each value and parameter one. Up to 15 bytes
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
    CompactText(CompactText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.bytes_[kTag] = 0;
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.bytes_[kTag] = 0;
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
        bytes_[kTag] = 0;
    }

    const char* data() const { return isOutside() ? outside() : bytes_; }
    std::size_t size() const {
        if (!isOutside()) return static_cast<unsigned char>(bytes_[kTag]);
        uint32_t size;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    bool empty() const { return bytes_[kTag] == 0; }
    std::string_view view() const { return std::string_view(data(), size()); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(data(), size()); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(const CompactText& a, std::string_view b) { return a.view() != b; }

private:
    // The last byte tells the two forms apart: the length of a text held inside (up to 15 bytes,
    // as a string holds them), or kOutside for the address and the length of one held outside.
    static constexpr std::size_t kTag = 15;
    static constexpr std::size_t kInside = 15;
    static constexpr char kOutside = static_cast<char>(0xff);

    bool isOutside() const { return bytes_[kTag] == kOutside; }
    // Into an empty object.
    void take(std::string_view text) {
        if (text.size() > UINT32_MAX) throw std::length_error("text too long");
        if (text.size() <= kInside) {
            if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
            bytes_[kTag] = static_cast<char>(text.size());
            return;
        }
        char* room = static_cast<char*>(::operator new(text.size()));
        std::memcpy(room, text.data(), text.size());
        const auto size = static_cast<uint32_t>(text.size());
        std::memcpy(bytes_, &room, sizeof room);
        std::memcpy(bytes_ + sizeof room, &size, sizeof size);
        bytes_[kTag] = kOutside;
    }
    char* outside() const {
        char* room;
        std::memcpy(&room, bytes_, sizeof room);
        return room;
    }
    void release() noexcept {
        if (isOutside()) ::operator delete(outside());
    }

    char bytes_[16] = {};
};

}  // namespace iCal
