#pragma once
// Items kept by name as a multimap keeps them (byte order of names; items of one name in the
// order they were added), held in one array: a component has a dozen properties and a property
// a parameter or two, so a tree node per item cost more than the items themselves.
//
// Items are appended and the array is put in order (stably) only when it is next looked at, so
// reading many items in any order stays n log n.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ical/Prefetch.hpp"

namespace iCal {

// std::string's order (bytes as unsigned char, then length), without a library call for the
// short names compared here.
inline bool nameBefore(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

template <class T>
class NamedList {
public:
    using iterator = T*;
    using const_iterator = const T*;

    NamedList() : size_(0), inOrder_(1), keepOrder_(0) {}
    NamedList(const NamedList& other) : NamedList() {
        reserve(other.size_);
        for (const T& item : other) new (items_ + size_++) T(item);
        inOrder_ = other.inOrder_;
        keepOrder_ = other.keepOrder_;
    }
    NamedList(NamedList&& other) noexcept
        : items_(other.items_),
          size_(other.size_),
          inOrder_(other.inOrder_),
          keepOrder_(other.keepOrder_),
          capacity_(other.capacity_) {
        other.items_ = nullptr;
        other.size_ = 0;
        other.capacity_ = 0;
        other.inOrder_ = true;
    }
    NamedList& operator=(const NamedList& other) {
        if (this != &other) *this = NamedList(other);
        return *this;
    }
    NamedList& operator=(NamedList&& other) noexcept {
        if (this != &other) {
            release();
            items_ = other.items_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            inOrder_ = other.inOrder_;
            keepOrder_ = other.keepOrder_;
            other.items_ = nullptr;
            other.size_ = 0;
            other.capacity_ = 0;
            other.inOrder_ = true;
        }
        return *this;
    }
    ~NamedList() { release(); }

    iterator begin() { return ordered(); }
    iterator end() { return ordered() + size_; }
    const_iterator begin() const { return ordered(); }
    const_iterator end() const { return ordered() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    std::pair<iterator, iterator> equal_range(const std::string& name) {
        T* items = ordered();
        return range(items, items + size_, name);
    }
    std::pair<const_iterator, const_iterator> equal_range(const std::string& name) const {
        const T* items = ordered();
        return range(items, items + size_, name);
    }
    // The first item of the name, or end().
    iterator find(const std::string& name) {
        const auto found = equal_range(name);
        return found.first == found.second ? end() : found.first;
    }
    const_iterator find(const std::string& name) const {
        const auto found = equal_range(name);
        return found.first == found.second ? end() : found.first;
    }
    std::size_t count(const std::string& name) const {
        if (keepOrder_)
            return static_cast<std::size_t>(
                std::count_if(items_, items_ + size_, [&name](const T& item) { return item.getName() == name; }));
        const auto found = equal_range(name);
        return static_cast<std::size_t>(found.second - found.first);
    }

    // The items' memory, asked for ahead of a walk over them.
    void prefetch() const {
        if (items_ != nullptr) prefetchMemory(items_, size_ * sizeof(T));
    }

    // After the items of the same name.
    void insert(T&& item) {
        if (inOrder_ && size_ != 0 && nameBefore(item.getName(), items_[size_ - 1].getName())) inOrder_ = false;
        if (size_ == capacity_) reserve(capacity_ < 2 ? 2 : capacity_ * 2);
        new (items_ + size_) T(std::move(item));
        ++size_;
    }
    void insert(const T& item) { insert(T(item)); }
    // Each item inserted in turn, the room made once; the source is left empty.
    void insertAll(std::vector<T>& items) {
        if (size_ == 0 && items.size() <= 255 && !keepOrder_) {
            // Into an empty list (a component just read) the items go in their places at once,
            // each moved once.
            unsigned char order[255];
            const auto count = static_cast<unsigned char>(items.size());
            for (unsigned char i = 0; i < count; ++i) order[i] = i;
            sortStably(order, order + count, [&items](unsigned char a, unsigned char b) {
                return nameBefore(items[a].getName(), items[b].getName());
            });
            reserve(count);
            for (unsigned char i = 0; i < count; ++i) new (items_ + size_++) T(std::move(items[order[i]]));
            inOrder_ = true;
        } else {
            reserve(size_ + items.size());
            for (T& item : items) insert(std::move(item));
        }
        items.clear();
    }
    std::size_t erase(const std::string& name) {
        if (keepOrder_) {
            T* const last = items_ + size_;
            T* const kept = std::remove_if(items_, last, [&name](const T& item) { return item.getName() == name; });
            const auto removed = static_cast<std::size_t>(last - kept);
            for (T* item = kept; item != last; ++item) item->~T();
            size_ -= static_cast<uint32_t>(removed);
            return removed;
        }
        const auto found = equal_range(name);
        const auto removed = static_cast<std::size_t>(found.second - found.first);
        if (removed == 0) return 0;
        T* const last = items_ + size_;
        std::move(found.second, last, found.first);
        for (T* item = last - removed; item != last; ++item) item->~T();
        size_ -= static_cast<uint32_t>(removed);
        return removed;
    }
    void clear() {
        release();
        inOrder_ = true;
    }
    // From now on the items stay in the order added and are looked up one by one: for a list
    // that must be written back in the order it was read. find gives the first of a name.
    void keepOrderAdded() { keepOrder_ = true; }

private:
    template <class Iterator>
    std::pair<Iterator, Iterator> range(Iterator first, Iterator last, const std::string& name) const {
        if (keepOrder_) {
            // the first run of the name
            Iterator low = std::find_if(first, last, [&name](const T& a) { return a.getName() == name; });
            Iterator high = low;
            while (high != last && high->getName() == name) ++high;
            return {low, high};
        }
        const auto low = std::lower_bound(first, last, name,
                                          [](const T& a, const std::string& n) { return nameBefore(a.getName(), n); });
        // A name is rarely there more than once: the end is walked to.
        Iterator high = low;
        while (high != last && high->getName() == name) ++high;
        return {low, high};
    }

    // Stable; by insertion for the few items of the usual list, which needs no buffer (a buffer
    // allocated for each list read was a good part of reading it).
    template <class Iterator, class Before>
    static void sortStably(Iterator first, Iterator last, Before before) {
        if (last - first > 32) {
            std::stable_sort(first, last, before);
            return;
        }
        for (Iterator i = first; i != last; ++i) {
            if (i == first || !before(*i, *(i - 1))) continue;
            auto item = std::move(*i);
            Iterator j = i;
            for (; j != first && before(item, *(j - 1)); --j) *j = std::move(*(j - 1));
            *j = std::move(item);
        }
    }

    T* ordered() const {
        if (!inOrder_ && !keepOrder_) {
            sortStably(items_, items_ + size_,
                       [](const T& a, const T& b) { return nameBefore(a.getName(), b.getName()); });
            inOrder_ = true;
        }
        return items_;
    }

    // Room for exactly that many, the items moved over.
    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        T* const room = static_cast<T*>(::operator new(capacity * sizeof(T)));
        for (uint32_t i = 0; i < size_; ++i) {
            new (room + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        ::operator delete(items_);
        items_ = room;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void release() {
        for (uint32_t i = 0; i < size_; ++i) items_[i].~T();
        ::operator delete(items_);
        items_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

    // A pointer and two counts instead of a vector: every property has a list and most are empty.
    // Mutable: putting the items in order changes nothing that can be seen.
    mutable T* items_ = nullptr;
    uint32_t size_ : 30;
    mutable uint32_t inOrder_ : 1;
    uint32_t keepOrder_ : 1;
    uint32_t capacity_ = 0;
};

}  // namespace iCal
