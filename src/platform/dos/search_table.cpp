/*
 * Keeps each search's entries under a number, with entryCount_ as the running total over all of
 * them. Start and Get stamp from one shared counter, so the lowest lastUse marks the search to
 * evict.
 */
#include "platform/dos/search_table.h"

namespace kesto::dos {

uint32_t SearchTable::Start(std::vector<FoundEntry> entries) {
    uint32_t id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    entryCount_ += entries.size();
    Search& search = searches_[id];
    // After nextId_ wraps, an id may still be held; its old entries leave the total before being
    // replaced. A new slot subtracts 0.
    entryCount_ -= search.entries.size();
    search.entries = std::move(entries);
    search.lastUse = ++uses_;
    while (searches_.size() > 1 && (searches_.size() > kMaxSearches || entryCount_ > kMaxEntries)) EvictOldest();
    return id;
}

// The pointer lasts until this search is ended, evicted or replaced.
const std::vector<FoundEntry>* SearchTable::Get(uint32_t id) {
    auto it = searches_.find(id);
    if (it == searches_.end()) return nullptr;
    it->second.lastUse = ++uses_;
    return &it->second.entries;
}

void SearchTable::End(uint32_t id) {
    auto it = searches_.find(id);
    if (it == searches_.end()) return;
    entryCount_ -= it->second.entries.size();
    searches_.erase(it);
}

void SearchTable::EvictOldest() {
    auto oldest = searches_.begin();
    for (auto it = searches_.begin(); it != searches_.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    entryCount_ -= oldest->second.entries.size();
    searches_.erase(oldest);
}

}  // namespace kesto::dos
