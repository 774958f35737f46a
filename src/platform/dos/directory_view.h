// How one host directory looks to DOS: every host entry DOS may see, under
// one DOS name each. Names stay what they were while their host entries
// stay, and an alias given once is not handed to another file later.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/dos/dos_names.h"

namespace kesto::dos {

enum class EntryKind : uint8_t { File, Directory, Link, Other };

struct HostEntry {
    std::string name;
    EntryKind kind = EntryKind::File;
    ino_t ino = 0;  // as the directory read gave it; 0 = not known
};

struct ViewEntry {
    std::string hostName;
    Name83 dosName;
    EntryKind kind = EntryKind::File;
    bool removed = false;
    ino_t ino = 0;
};

// Entry numbers found by a key of the entry: open addressing with linear
// probing over a power-of-two table kept at most half full. Each slot keeps
// its key's hash, so most probes compare no key at all.
class EntryIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    void Clear();
    void Reserve(size_t count);
    // The entry whose key hashes to hash and for which same(entry) holds.
    template <typename Same>
    uint32_t Find(uint64_t hash, Same same) const {
        if (slots_.empty()) return kNone;
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.entry == kNone) return kNone;
            if (slot.hash == static_cast<uint32_t>(hash) && same(slot.entry)) return slot.entry;
        }
    }
    // The key must not be in the index yet.
    void Insert(uint64_t hash, uint32_t entry);
    void Erase(uint64_t hash, uint32_t entry);

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = kNone;
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;

    void Grow(size_t count);
};

class DirectoryView {
public:
    // Takes a fresh read of the directory, in directory order. Entries seen
    // before keep their DOS names; new ones get, in this order of priority:
    // a name they had before they went away, their own name when it is an
    // upper-case 8.3 name, their upper-cased name when it is a lower- or
    // mixed-case 8.3 name, and otherwise a generated alias NAME~n.EXT.
    void Rebuild(std::vector<HostEntry> entries);
    // An entry this process made or removed, without reading again.
    void Add(HostEntry entry);
    void Remove(std::string_view hostName);

    const ViewEntry* Find(const Name83& dosName) const;
    // In directory order; entries marked removed are to be skipped.
    const std::vector<ViewEntry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size() - removedCount_; }

private:
    std::vector<ViewEntry> entries_;
    EntryIndex byDos_;
    // By host name, made when first needed: a read of the directory needs
    // only the DOS names.
    EntryIndex byHost_;
    bool hostIndexed_ = false;
    // Generated names of host entries that went away: the same host name
    // gets its alias back, and no other file gets it.
    struct Tombstone {
        Name83 dosName;
        uint64_t serial = 0;
    };
    std::unordered_map<std::string, Tombstone> tombstones_;
    std::unordered_map<Name83, std::string, Name83Hash> tombstoneNames_;
    std::deque<std::pair<std::string, uint64_t>> tombstoneOrder_;
    uint64_t tombstoneSerial_ = 0;
    // Where the search for a free NAME~n starts, per basis.
    std::unordered_map<std::string, uint32_t> nextAlias_;
    size_t removedCount_ = 0;

    bool Taken(const Name83& name) const;
    uint32_t FindHost(std::string_view hostName);
    bool TakeTombstone(ViewEntry& entry);
    // own: HostNameAs83 of the entry's host name.
    bool TakeOwnName(ViewEntry& entry, const std::optional<Name83>& own, bool exactOnly);
    bool TakeAlias(ViewEntry& entry);
    void Bind(uint32_t index);
    void Bury(const std::string& hostName, const Name83& dosName);
    void DropTombstoneNamed(const Name83& name);
    void Compact();
};

}  // namespace kesto::dos
