/*
 * Gives the entries of one host directory their DOS names and keeps those names steady from one
 * read to the next. Rebuild carries names over from the last read, then names the newcomers in
 * passes; Add and Remove apply single changes in between. Both indexes hold positions in entries_,
 * so removal only marks an entry, and Compact, which shifts positions, has to index afresh.
 * Generated names given up go through Bury into the tombstones, and TakeTombstone hands them back
 * to the same host name.
 */
#include "platform/dos/directory_view.h"

#include <algorithm>
#include <functional>

namespace kesto::dos {

namespace {

// Bounds tombstoneOrder_, outdated records included. Each live tombstone has a record there, so
// this bounds the tombstones too.
constexpr size_t kMaxTombstones = 4096;
constexpr uint32_t kMaxAliasNumber = 999999;

// An entry that still holds the DOS name its host name would get anyway
// needs no tombstone: the name comes back by itself.
bool HoldsOwnName(const std::string& hostName, const Name83& dosName) {
    std::optional<Name83> own = HostNameAs83(hostName);
    return own && *own == dosName;
}

uint64_t HashOf(const Name83& name) { return Name83Hash{}(name); }

uint64_t HashOf(std::string_view hostName) { return std::hash<std::string_view>{}(hostName); }

}  // namespace

// The table keeps its size, so mask_ stays valid and refilling needs no new allocation.
void EntryIndex::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

void EntryIndex::Reserve(size_t count) {
    if (count != 0 && count * 2 >= slots_.size()) Grow(count);
}

// The capacity ends up above twice count, so the Inserts below never call Grow again. For count 9
// it goes from 16 to 32, as 16 <= 18.
void EntryIndex::Grow(size_t count) {
    size_t capacity = 16;
    while (capacity <= count * 2) capacity *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.entry != kNone) Insert(slot.hash, slot.entry);
    }
}

void EntryIndex::Insert(uint64_t hash, uint32_t entry) {
    // At least half the slots stay empty, and the probe loops here, in Find and in Erase rely on
    // meeting an empty one to end. The first Insert into an empty table also grows it, since 2 >
    // 0.
    if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
    size_t at = hash & mask_;
    while (slots_[at].entry != kNone) at = (at + 1) & mask_;
    // Only the low 32 bits of the hash are kept. They are enough to find the home slot again in
    // Grow and Erase while the mask fits in 32 bits.
    slots_[at] = Slot{static_cast<uint32_t>(hash), entry};
    ++count_;
}

// Finds the slot by entry number, not by key, so hash must come from the same key the entry was
// inserted with. An entry that is not there changes nothing.
void EntryIndex::Erase(uint64_t hash, uint32_t entry) {
    if (slots_.empty()) return;
    size_t at = hash & mask_;
    while (slots_[at].entry != entry) {
        if (slots_[at].entry == kNone) return;
        at = (at + 1) & mask_;
    }
    // Moves back every later slot of the run that may sit in the hole, so
    // that no probe stops short of its key.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask_; slots_[next].entry != kNone; next = (next + 1) & mask_) {
        size_t home = slots_[next].hash & mask_;
        // A slot may move back only if the hole is not before its home. With 16 slots, a hole at 5
        // and next at 7, home 4 gives 3 >= 2 and moves, while home 6 gives 1 < 2 and stays.
        // Masking the differences keeps this right when the run wraps round the end.
        if (((next - home) & mask_) >= ((next - hole) & mask_)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{};
    --count_;
}

bool DirectoryView::Taken(const Name83& name) const {
    return byDos_.Find(HashOf(name), [&](uint32_t i) { return entries_[i].dosName == name; }) != EntryIndex::kNone;
}

uint32_t DirectoryView::FindHost(std::string_view hostName) {
    // Once built, the index is kept up to date by Bind and Remove. Rebuild and Compact clear the
    // flag, as positions change there.
    if (!hostIndexed_) {
        hostIndexed_ = true;
        byHost_.Clear();
        byHost_.Reserve(entries_.size());
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].removed) byHost_.Insert(HashOf(entries_[i].hostName), i);
        }
    }
    return byHost_.Find(HashOf(hostName), [&](uint32_t i) { return entries_[i].hostName == hostName; });
}

// The entry must have its DOS name by now. Until it is bound, Taken does not see that name and
// another entry could get it.
void DirectoryView::Bind(uint32_t index) {
    ViewEntry& entry = entries_[index];
    byDos_.Insert(HashOf(entry.dosName), index);
    if (hostIndexed_) byHost_.Insert(HashOf(entry.hostName), index);
}

bool DirectoryView::TakeTombstone(ViewEntry& entry) {
    if (tombstones_.empty()) return false;
    auto it = tombstones_.find(entry.hostName);
    // The tombstone's name may be in use by a host file spelled just like it; the tombstone then
    // stays for a later try.
    if (it == tombstones_.end() || Taken(it->second.dosName)) return false;
    entry.dosName = it->second.dosName;
    // The record in tombstoneOrder_ is left behind; Bury later drops it by its serial.
    tombstoneNames_.erase(it->second.dosName);
    tombstones_.erase(it);
    return true;
}

bool DirectoryView::TakeOwnName(ViewEntry& entry, const std::optional<Name83>& own, bool exactOnly) {
    if (!own || Taken(*own)) return false;
    if (exactOnly && !own->Spells(entry.hostName, false)) return false;
    entry.dosName = *own;
    // A host file's own name outranks a name kept aside for another file, which then loses its
    // claim.
    DropTombstoneNamed(*own);
    return true;
}

bool DirectoryView::TakeAlias(ViewEntry& entry) {
    std::optional<AliasBasis> basis = AliasBasisFor(entry.hostName);
    if (!basis) return false;
    // Bases that share their first six characters share one counter, since
    // their aliases compete for the same names.
    std::string key = basis->name.substr(0, 6) + "." + basis->extension;
    // A basis LONGFILE with extension TXT counts under LONGFI.TXT. A new key starts at 0, which
    // the loop raises to 1.
    uint32_t& next = nextAlias_[key];
    for (uint32_t n = std::max<uint32_t>(next, 1); n <= kMaxAliasNumber; ++n) {
        std::optional<Name83> alias = MakeAlias(*basis, n);
        if (!alias) return false;
        // Names held by tombstones are passed over too, or a returning file would find its alias
        // gone.
        if (Taken(*alias) || tombstoneNames_.count(*alias) != 0) continue;
        entry.dosName = *alias;
        next = n + 1;
        return true;
    }
    return false;
}

// The two maps mirror each other: one tombstone per host name and one host name per DOS name.
// Older claims on either side are therefore dropped first.
void DirectoryView::Bury(const std::string& hostName, const Name83& dosName) {
    auto old = tombstones_.find(hostName);
    if (old != tombstones_.end()) tombstoneNames_.erase(old->second.dosName);
    DropTombstoneNamed(dosName);
    uint64_t serial = ++tombstoneSerial_;
    tombstones_[hostName] = Tombstone{dosName, serial};
    tombstoneNames_[dosName] = hostName;
    tombstoneOrder_.emplace_back(hostName, serial);
    while (tombstoneOrder_.size() > kMaxTombstones) {
        auto [oldest, oldestSerial] = std::move(tombstoneOrder_.front());
        tombstoneOrder_.pop_front();
        auto it = tombstones_.find(oldest);
        // The record is outdated if its tombstone was taken back or replaced. A name buried as
        // serial 1, taken back and buried again as 3 survives when record 1 comes up.
        if (it == tombstones_.end() || it->second.serial != oldestSerial) continue;
        tombstoneNames_.erase(it->second.dosName);
        tombstones_.erase(it);
    }
}

void DirectoryView::DropTombstoneNamed(const Name83& name) {
    if (tombstoneNames_.empty()) return;
    auto it = tombstoneNames_.find(name);
    if (it == tombstoneNames_.end()) return;
    tombstones_.erase(it->second);
    tombstoneNames_.erase(it);
}

void DirectoryView::Rebuild(std::vector<HostEntry> entries) {
    // The entries of the last read, by host name: those still there keep
    // their DOS names.
    std::vector<ViewEntry> previous;
    EntryIndex previousByHost;
    previous.swap(entries_);
    previousByHost.Reserve(previous.size());
    for (uint32_t i = 0; i < previous.size(); ++i) {
        if (!previous[i].removed) previousByHost.Insert(HashOf(previous[i].hostName), i);
    }
    // From here on Taken knows only the names given out in this Rebuild.
    byDos_.Clear();
    byDos_.Reserve(entries.size());
    hostIndexed_ = false;
    removedCount_ = 0;
    entries_.reserve(entries.size());
    // Each entry's own 8.3 reading, worked out once for all the passes.
    std::vector<std::optional<Name83>> own;
    own.reserve(entries.size());
    for (HostEntry& host : entries) {
        std::optional<Name83> name = HostNameAs83(host.name);
        if (IsHiddenHostName(host.name, name)) continue;
        entries_.push_back(ViewEntry{std::move(host.name), Name83::Blank(), host.kind, false, host.ino});
        // Grows together with entries_, so that own[i] belongs to entries_[i].
        own.push_back(name);
    }

    // Which entry of the last read each entry is, if any.
    std::vector<uint32_t> before(previous.empty() ? 0 : entries_.size(), EntryIndex::kNone);
    std::vector<uint32_t> pending;
    pending.reserve(entries_.size());
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        ViewEntry& entry = entries_[i];
        uint32_t was = EntryIndex::kNone;
        if (!previous.empty()) {
            was = previousByHost.Find(HashOf(entry.hostName),
                                      [&](uint32_t j) { return previous[j].hostName == entry.hostName; });
            before[i] = was;
        }
        // A host name listed twice finds the same earlier entry both times; the second finds the
        // DOS name taken and must get another.
        if (was != EntryIndex::kNone && !Taken(previous[was].dosName)) {
            entry.dosName = previous[was].dosName;
            Bind(i);
        } else if (TakeTombstone(entry)) {
            Bind(i);
        } else {
            pending.push_back(i);
        }
    }
    // Each pass names what it can, in order; the rest wait for the next.
    auto pass = [this, &pending](auto take) {
        size_t left = 0;
        for (uint32_t i : pending) {
            if (take(i)) {
                Bind(i);
            } else {
                // left never passes the read position, so the list shrinks in place and keeps its
                // order.
                pending[left++] = i;
            }
        }
        pending.resize(left);
    };
    pass([this, &own](uint32_t i) { return TakeOwnName(entries_[i], own[i], true); });
    // Names spelled exactly never compete with one another, so that pass
    // does not depend on the order; the others go by host name.
    std::sort(pending.begin(), pending.end(),
              [this](uint32_t a, uint32_t b) { return entries_[a].hostName < entries_[b].hostName; });
    pass([this, &own](uint32_t i) { return TakeOwnName(entries_[i], own[i], false); });
    pass([this](uint32_t i) { return TakeAlias(entries_[i]); });
    for (uint32_t i : pending) {
        // No name could be found. The entry was never bound, so marking it is enough for Compact
        // to drop it.
        entries_[i].removed = true;
        ++removedCount_;
    }

    if (!previous.empty()) {
        // Names of entries gone (or left without a name) are kept aside.
        std::vector<bool> stayed(previous.size(), false);
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            if (before[i] != EntryIndex::kNone && !entries_[i].removed) stayed[before[i]] = true;
        }
        for (uint32_t j = 0; j < previous.size(); ++j) {
            const ViewEntry& gone = previous[j];
            if (!gone.removed && !stayed[j] && !HoldsOwnName(gone.hostName, gone.dosName)) {
                Bury(gone.hostName, gone.dosName);
            }
        }
    }
    Compact();
}

void DirectoryView::Add(HostEntry host) {
    std::optional<Name83> own = HostNameAs83(host.name);
    if (IsHiddenHostName(host.name, own)) return;
    if (uint32_t existing = FindHost(host.name); existing != EntryIndex::kNone) {
        entries_[existing].kind = host.kind;
        entries_[existing].ino = host.ino;
        return;
    }
    ViewEntry entry{std::move(host.name), Name83::Blank(), host.kind, false, host.ino};
    // The same order of priority as in Rebuild. One pass over the own name will do, as there is
    // only one candidate; if all three fail, DOS does not see the entry.
    if (!TakeTombstone(entry) && !TakeOwnName(entry, own, false) && !TakeAlias(entry)) return;
    entries_.push_back(std::move(entry));
    Bind(static_cast<uint32_t>(entries_.size() - 1));
}

void DirectoryView::Remove(std::string_view hostName) {
    uint32_t index = FindHost(hostName);
    if (index == EntryIndex::kNone) return;
    ViewEntry& entry = entries_[index];
    byDos_.Erase(HashOf(entry.dosName), index);
    byHost_.Erase(HashOf(entry.hostName), index);
    if (!HoldsOwnName(entry.hostName, entry.dosName)) Bury(entry.hostName, entry.dosName);
    entry.removed = true;
    ++removedCount_;
    // With 200 entries the 101st removal compacts, as 202 > 200; small directories wait until 65
    // are marked.
    if (removedCount_ > 64 && removedCount_ * 2 > entries_.size()) Compact();
}

const ViewEntry* DirectoryView::Find(const Name83& dosName) const {
    uint32_t index = byDos_.Find(HashOf(dosName), [&](uint32_t i) { return entries_[i].dosName == dosName; });
    // The pointer leads into entries_, so it must not be kept across Add, Remove or Rebuild.
    return index == EntryIndex::kNone ? nullptr : &entries_[index];
}

void DirectoryView::Compact() {
    if (removedCount_ == 0) return;
    std::erase_if(entries_, [](const ViewEntry& e) { return e.removed; });
    removedCount_ = 0;
    byDos_.Clear();
    // With the flag cleared, Bind fills only the DOS index; the next FindHost makes the other.
    hostIndexed_ = false;
    for (uint32_t i = 0; i < entries_.size(); ++i) Bind(i);
}

}  // namespace kesto::dos
