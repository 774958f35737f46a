// Searches in progress. A find-first takes one snapshot of the matching
// entries, in directory order; find-next hands them out one by one, so a
// listing reads its directory once. DOS has no call that ends a search, so
// the oldest searches give way when there are too many.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_names.h"

namespace kesto::dos {

struct FoundEntry {
    Name83 name;
    uint8_t attributes = 0;
    FileStamp stamp;
    uint32_t size = 0;
};

class SearchTable {
public:
    // Returns the search's number (never 0).
    uint32_t Start(std::vector<FoundEntry> entries);
    const std::vector<FoundEntry>* Get(uint32_t id);
    void End(uint32_t id);
    size_t Count() const { return searches_.size(); }

private:
    static constexpr size_t kMaxSearches = 4096;
    static constexpr size_t kMaxEntries = 4 * 1024 * 1024;

    struct Search {
        std::vector<FoundEntry> entries;
        uint64_t lastUse = 0;
    };
    std::unordered_map<uint32_t, Search> searches_;
    uint32_t nextId_ = 1;
    uint64_t uses_ = 0;
    size_t entryCount_ = 0;

    void EvictOldest();
};

}  // namespace kesto::dos
