#include "platform/dos/directory_view.h"

#include <algorithm>

namespace kesto::dos {

namespace {

constexpr size_t kMaxTombstones = 4096;
constexpr uint32_t kMaxAliasNumber = 999999;

// An entry that still holds the DOS name its host name would get anyway
// needs no tombstone: the name comes back by itself.
bool HoldsOwnName(const std::string& hostName, const Name83& dosName) {
    std::optional<Name83> own = HostNameAs83(hostName);
    return own && *own == dosName;
}

}  // namespace

bool DirectoryView::Taken(const Name83& name) const { return byDos_.count(name) != 0; }

void DirectoryView::Bind(uint32_t index) {
    ViewEntry& entry = entries_[index];
    byDos_[entry.dosName] = index;
    byHost_[entry.hostName] = index;
}

bool DirectoryView::TakeTombstone(ViewEntry& entry) {
    auto it = tombstones_.find(entry.hostName);
    if (it == tombstones_.end() || Taken(it->second.dosName)) return false;
    entry.dosName = it->second.dosName;
    tombstoneNames_.erase(it->second.dosName);
    tombstones_.erase(it);
    return true;
}

bool DirectoryView::TakeOwnName(ViewEntry& entry, const std::optional<Name83>& own, bool exactOnly) {
    if (!own || Taken(*own)) return false;
    if (exactOnly && !own->Spells(entry.hostName, false)) return false;
    entry.dosName = *own;
    DropTombstoneNamed(*own);
    return true;
}

bool DirectoryView::TakeAlias(ViewEntry& entry) {
    std::optional<AliasBasis> basis = AliasBasisFor(entry.hostName);
    if (!basis) return false;
    // Bases that share their first six characters share one counter, since
    // their aliases compete for the same names.
    std::string key = basis->name.substr(0, 6) + "." + basis->extension;
    uint32_t& next = nextAlias_[key];
    for (uint32_t n = std::max<uint32_t>(next, 1); n <= kMaxAliasNumber; ++n) {
        std::optional<Name83> alias = MakeAlias(*basis, n);
        if (!alias) return false;
        if (Taken(*alias) || tombstoneNames_.count(*alias) != 0) continue;
        entry.dosName = *alias;
        next = n + 1;
        return true;
    }
    return false;
}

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
        if (it == tombstones_.end() || it->second.serial != oldestSerial) continue;
        tombstoneNames_.erase(it->second.dosName);
        tombstones_.erase(it);
    }
}

void DirectoryView::DropTombstoneNamed(const Name83& name) {
    auto it = tombstoneNames_.find(name);
    if (it == tombstoneNames_.end()) return;
    tombstones_.erase(it->second);
    tombstoneNames_.erase(it);
}

void DirectoryView::Rebuild(std::vector<HostEntry> entries) {
    std::unordered_map<std::string, Name83> previous;
    for (const ViewEntry& entry : entries_) {
        if (!entry.removed) previous.emplace(entry.hostName, entry.dosName);
    }
    entries_.clear();
    byDos_.clear();
    byHost_.clear();
    removedCount_ = 0;
    entries_.reserve(entries.size());
    byDos_.reserve(entries.size());
    byHost_.reserve(entries.size());
    // Each entry's own 8.3 reading, worked out once for all the passes.
    std::vector<std::optional<Name83>> own;
    own.reserve(entries.size());
    for (HostEntry& host : entries) {
        std::optional<Name83> name = HostNameAs83(host.name);
        if (IsHiddenHostName(host.name, name)) continue;
        entries_.push_back(ViewEntry{std::move(host.name), Name83::Blank(), host.kind, false, host.ino});
        own.push_back(name);
    }

    std::vector<uint32_t> pending;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        ViewEntry& entry = entries_[i];
        auto kept = previous.find(entry.hostName);
        if (kept != previous.end() && !Taken(kept->second)) {
            entry.dosName = kept->second;
            Bind(i);
        } else if (TakeTombstone(entry)) {
            Bind(i);
        } else {
            pending.push_back(i);
        }
    }
    std::sort(pending.begin(), pending.end(),
              [this](uint32_t a, uint32_t b) { return entries_[a].hostName < entries_[b].hostName; });
    auto pass = [this, &pending](auto take) {
        std::vector<uint32_t> left;
        for (uint32_t i : pending) {
            if (take(i)) {
                Bind(i);
            } else {
                left.push_back(i);
            }
        }
        pending = std::move(left);
    };
    pass([this, &own](uint32_t i) { return TakeOwnName(entries_[i], own[i], true); });
    pass([this, &own](uint32_t i) { return TakeOwnName(entries_[i], own[i], false); });
    pass([this](uint32_t i) { return TakeAlias(entries_[i]); });
    for (uint32_t i : pending) {
        entries_[i].removed = true;
        ++removedCount_;
    }

    for (const auto& [hostName, dosName] : previous) {
        if (byHost_.count(hostName) == 0 && !HoldsOwnName(hostName, dosName)) Bury(hostName, dosName);
    }
    Compact();
}

void DirectoryView::Add(HostEntry host) {
    std::optional<Name83> own = HostNameAs83(host.name);
    if (IsHiddenHostName(host.name, own)) return;
    auto existing = byHost_.find(host.name);
    if (existing != byHost_.end()) {
        entries_[existing->second].kind = host.kind;
        entries_[existing->second].ino = host.ino;
        return;
    }
    ViewEntry entry{std::move(host.name), Name83::Blank(), host.kind, false, host.ino};
    if (!TakeTombstone(entry) && !TakeOwnName(entry, own, false) && !TakeAlias(entry)) return;
    entries_.push_back(std::move(entry));
    Bind(static_cast<uint32_t>(entries_.size() - 1));
}

void DirectoryView::Remove(std::string_view hostName) {
    auto it = byHost_.find(std::string(hostName));
    if (it == byHost_.end()) return;
    ViewEntry& entry = entries_[it->second];
    byDos_.erase(entry.dosName);
    byHost_.erase(it);
    if (!HoldsOwnName(entry.hostName, entry.dosName)) Bury(entry.hostName, entry.dosName);
    entry.removed = true;
    ++removedCount_;
    if (removedCount_ > 64 && removedCount_ * 2 > entries_.size()) Compact();
}

const ViewEntry* DirectoryView::Find(const Name83& dosName) const {
    auto it = byDos_.find(dosName);
    return it == byDos_.end() ? nullptr : &entries_[it->second];
}

void DirectoryView::Compact() {
    if (removedCount_ == 0) return;
    std::erase_if(entries_, [](const ViewEntry& e) { return e.removed; });
    removedCount_ = 0;
    byDos_.clear();
    byHost_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) Bind(i);
}

}  // namespace kesto::dos
