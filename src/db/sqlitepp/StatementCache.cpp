/*
 * Keeps one entry per SQL text; the entry stays while its statement is out. take marks the entry
 * as in use and stamps it with a new clock tick. give puts the statement back as idle, or, for a
 * new text, adds an entry, first evicting the least recently used one once kCapacity is reached.
 */
#include "db/sqlitepp/StatementCache.hpp"

#include <sqlite3.h>

namespace sqlitepp {

StatementCache::~StatementCache() { clear(); }

sqlite3_stmt* StatementCache::take(const std::string& sql) {
    auto found = entries_.find(sql);
    if (found == entries_.end()) return nullptr;
    sqlite3_stmt* statement = found->second.idle;
    found->second.idle = nullptr;
    found->second.lastUse = ++clock_;
    return statement;
}

void StatementCache::give(const std::string& sql, sqlite3_stmt* statement) {
    // The result repeats the last step's failure, which its user has seen already.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto found = entries_.find(sql);
    if (found != entries_.end()) {
        if (found->second.idle == nullptr) {
            found->second.idle = statement;
        } else {
            sqlite3_finalize(statement);  // a second of the same text, used alongside the first
        }
        return;
    }
    if (entries_.size() >= kCapacity) {
        auto oldest = entries_.begin();
        // The linear scan can pick an entry whose statement is in use. Only the entry goes then,
        // and that statement, given back later, comes in as a new text.
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->second.lastUse < oldest->second.lastUse) oldest = entry;
        if (oldest->second.idle) sqlite3_finalize(oldest->second.idle);
        entries_.erase(oldest);
    }
    entries_.emplace(sql, Entry{statement, ++clock_});
}

void StatementCache::clear() {
    for (auto& entry : entries_)
        if (entry.second.idle) sqlite3_finalize(entry.second.idle);
    entries_.clear();
}

}  // namespace sqlitepp
