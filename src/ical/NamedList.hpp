#pragma once
// Items kept by name as a multimap keeps them (byte order of names; items of one name in the
// order they were added), held in one vector: a component has a dozen properties and a property
// a parameter or two, so a tree node per item cost more than the items themselves.
//
// Items are appended and the vector is put in order (stably) only when it is next looked at, so
// reading many items in any order stays n log n.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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
    using Items = std::vector<T>;
    using iterator = typename Items::iterator;
    using const_iterator = typename Items::const_iterator;

    iterator begin() { return ordered().begin(); }
    iterator end() { return ordered().end(); }
    const_iterator begin() const { return ordered().begin(); }
    const_iterator end() const { return ordered().end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    std::pair<iterator, iterator> equal_range(const std::string& name) {
        Items& items = ordered();
        return range(items.begin(), items.end(), name);
    }
    std::pair<const_iterator, const_iterator> equal_range(const std::string& name) const {
        const Items& items = ordered();
        return range(items.begin(), items.end(), name);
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
                std::count_if(items_.begin(), items_.end(), [&name](const T& item) { return item.getName() == name; }));
        const auto found = equal_range(name);
        return static_cast<std::size_t>(found.second - found.first);
    }

    // After the items of the same name.
    void insert(T&& item) {
        if (inOrder_ && !items_.empty() && nameBefore(item.getName(), items_.back().getName())) inOrder_ = false;
        items_.push_back(std::move(item));
    }
    void insert(const T& item) { insert(T(item)); }
    // Each item inserted in turn, the room made once; the source is left empty.
    void insertAll(std::vector<T>& items) {
        if (items_.empty() && items.size() <= 255 && !keepOrder_) {
            // Into an empty list (a component just read) the items go in their places at once,
            // each moved once.
            unsigned char order[255];
            const auto count = static_cast<unsigned char>(items.size());
            for (unsigned char i = 0; i < count; ++i) order[i] = i;
            sortStably(order, order + count, [&items](unsigned char a, unsigned char b) {
                return nameBefore(items[a].getName(), items[b].getName());
            });
            items_.reserve(count);
            for (unsigned char i = 0; i < count; ++i) items_.push_back(std::move(items[order[i]]));
            inOrder_ = true;
        } else {
            items_.reserve(items_.size() + items.size());
            for (T& item : items) insert(std::move(item));
        }
        items.clear();
    }
    std::size_t erase(const std::string& name) {
        if (keepOrder_) {
            const auto kept =
                std::remove_if(items_.begin(), items_.end(), [&name](const T& item) { return item.getName() == name; });
            const auto removed = static_cast<std::size_t>(items_.end() - kept);
            items_.erase(kept, items_.end());
            return removed;
        }
        const auto found = equal_range(name);
        const auto removed = static_cast<std::size_t>(found.second - found.first);
        items_.erase(found.first, found.second);
        return removed;
    }
    void clear() {
        items_.clear();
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

    Items& ordered() const {
        if (!inOrder_ && !keepOrder_) {
            sortStably(items_.begin(), items_.end(),
                       [](const T& a, const T& b) { return nameBefore(a.getName(), b.getName()); });
            inOrder_ = true;
        }
        return items_;
    }

    // Mutable: putting the items in order changes nothing that can be seen.
    mutable Items items_;
    mutable bool inOrder_ = true;
    bool keepOrder_ = false;
};

}  // namespace iCal
