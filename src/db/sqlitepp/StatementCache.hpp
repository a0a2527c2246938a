#pragma once
// The prepared statements of one connection that are not in use, kept by their text so that a
// statement run again and again is compiled once. A statement taken out is its user's alone; given
// back, it is reset and its bindings cleared, so it holds no lock and no value of its last use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct sqlite3_stmt;

namespace sqlitepp {

class StatementCache {
public:
    // Enough for every fixed text of a table access object; texts built with values in them
    // (lists of a varying length) push out the least recently used.
    static constexpr std::size_t kCapacity = 48;

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();

    // The idle statement of that text, now taken out; null when there is none.
    sqlite3_stmt* take(const std::string& sql);
    // Takes the statement back (reset, bindings cleared), or finalizes it when one of its text
    // is idle already.
    void give(const std::string& sql, sqlite3_stmt* statement);
    // Finalizes every idle statement.
    void clear();
    // Texts known, whether their statement is idle or in use.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        sqlite3_stmt* idle;  // null while in use
        std::uint64_t lastUse;
    };
    // An entry stays while its statement is in use, so a text run again costs no allocation.
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t clock_ = 0;
};

}  // namespace sqlitepp
