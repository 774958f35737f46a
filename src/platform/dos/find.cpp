// Find-first and find-next over the 43-byte transfer area. Its reserved
// bytes 0-20 hold the search as DOS keeps it (drive, pattern, attribute)
// and where the snapshot of this search lies: its number and the next entry.
#include <algorithm>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>

#include "frame/dos_attributes.h"
#include "frame/find_record.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/handlers.h"
#include "platform/memory/little_endian.h"

namespace kesto::dos {

namespace {

namespace dta {
constexpr size_t kDrive = 0;
constexpr size_t kPattern = 1;  // 11 bytes
constexpr size_t kSearchAttribute = 12;
constexpr size_t kSearchId = 13;   // dword
constexpr size_t kNextIndex = 17;  // dword
static_assert(kNextIndex + 4 == find_record::kReservedSize);
}  // namespace dta

// Hidden, system and directory entries are found only when the search asks
// for them; read-only and archive never matter.
constexpr uint8_t kInclusiveAttributes = kAttrHidden | kAttrSystem | kAttrDirectory;

std::span<uint8_t> Dta(uint8_t* area) { return {area, kTransferAreaBytes}; }

void WriteEntry(uint8_t* area, const FoundEntry& entry) {
    area[find_record::kAttribute] = entry.attributes;
    StoreLe16(Dta(area), find_record::kTime, entry.stamp.time);
    StoreLe16(Dta(area), find_record::kDate, entry.stamp.date);
    StoreLe32(Dta(area), find_record::kFileSize, entry.size);
    std::memset(area + find_record::kName, 0, find_record::kNameSize);
    std::string text = entry.name.Text();
    std::memcpy(area + find_record::kName, text.data(), std::min<size_t>(text.size(), find_record::kNameSize - 1));
}

bool Wanted(uint8_t attributes, uint16_t searchAttributes) {
    return (attributes & kInclusiveAttributes & ~searchAttributes) == 0;
}

std::optional<FoundEntry> Describe(DosState& dos, const Drive& drive, const OpenDirectory& directory,
                                   const ViewEntry& entry) {
    struct stat st {};
    switch (entry.kind) {
        case EntryKind::File:
        case EntryKind::Directory:
            if (fstatat(directory.fd.Get(), entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
            if (KindOf(st.st_mode) != entry.kind) return std::nullopt;
            break;
        case EntryKind::Link: {
            // Only links that stay inside the drive and lead to a file or a
            // directory are listed, with what they lead to.
            Result<Target> target = dos.resolver.Examine(drive, directory, entry);
            if (!target.Ok()) return std::nullopt;
            st = target->st;
            break;
        }
        case EntryKind::Other: return std::nullopt;
    }
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    return FoundEntry{entry.dosName, AttributesOf(entry.hostName, st), StampOf(st.st_mtim),
                      static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX))};
}

DirKey KeyOf(const struct stat& st) { return DirKey{st.st_dev, st.st_ino}; }

// A walk's scan: the plain subdirectories, from the names' types alone,
// each once per walk (a folder mounted inside itself is not entered
// again). Only the directories are examined.
std::vector<FoundEntry> CollectSubdirectories(const OpenDirectory& directory, const Name83& pattern,
                                              uint16_t searchAttributes, WalkSeen& seen) {
    std::vector<FoundEntry> found;
    if ((searchAttributes & kSearchNewWalk) != 0) {
        seen.clear();
        struct stat st {};
        if (fstat(directory.fd.Get(), &st) == 0) seen.insert(KeyOf(st));
    }
    for (const ViewEntry& entry : directory.View().Entries()) {
        if (entry.removed || entry.kind != EntryKind::Directory || !Matches(pattern, entry.dosName)) continue;
        struct stat st {};
        if (fstatat(directory.fd.Get(), entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode)) {
            continue;
        }
        uint8_t attributes = AttributesOf(entry.hostName, st);
        if (!Wanted(attributes, searchAttributes)) continue;
        if (seen.size() >= kMaxWalkSeen || !seen.insert(KeyOf(st)).second) continue;
        found.push_back(FoundEntry{entry.dosName, attributes, StampOf(st.st_mtim), 0});
    }
    return found;
}

// The matches in directory order; with kSearchFirstOnly, only the first
// (so a probe describes one entry, not the whole directory).
std::vector<FoundEntry> Collect(DosState& dos, const Drive& drive, const OpenDirectory& directory,
                                const Name83& pattern, uint16_t searchAttributes) {
    const bool firstOnly = (searchAttributes & kSearchFirstOnly) != 0;
    std::vector<FoundEntry> found;
    auto consider = [&](const ViewEntry& entry) {
        std::optional<FoundEntry> described = Describe(dos, drive, directory, entry);
        if (described && Wanted(described->attributes, searchAttributes)) found.push_back(*described);
    };
    // DOS lists "." and ".." first in every directory but the root.
    if (!directory.IsRoot() && (searchAttributes & kAttrDirectory) != 0 &&
        (Matches(pattern, Name83::Dot()) || Matches(pattern, Name83::DotDot()))) {
        struct stat st {};
        if (fstat(directory.fd.Get(), &st) == 0) {
            for (const Name83& name : {Name83::Dot(), Name83::DotDot()}) {
                if (Matches(pattern, name)) found.push_back(FoundEntry{name, kAttrDirectory, StampOf(st.st_mtim), 0});
            }
        }
    }
    if (firstOnly && !found.empty()) {
        found.resize(1);
        return found;
    }
    const DirectoryView& view = directory.View();
    if (!pattern.HasWildcards()) {
        if (const ViewEntry* entry = view.Find(pattern)) consider(*entry);
        return found;
    }
    if (!firstOnly) found.reserve(found.size() + view.Size());
    for (const ViewEntry& entry : view.Entries()) {
        if (!entry.removed && Matches(pattern, entry.dosName)) consider(entry);
        if (firstOnly && !found.empty()) break;
    }
    return found;
}

}  // namespace

DosError FindFirst(DosState& dos, uint8_t line, const uint8_t* text, uint16_t searchAttributes) {
    Result<DosPath> path = ParseDosPath(text, dos.drives.Current());
    if (!path.Ok()) return path.Error();
    Result<Drive*> drive = dos.drives.Get(path->drive);
    if (!drive.Ok()) return drive.Error();
    if (path->NamesDirectory()) return DosError::PathNotFound;
    std::optional<Name83> pattern = ParseSearchPattern(path->last);
    if (!pattern) return DosError::PathNotFound;
    Result<OpenDirectory> directory = dos.resolver.Directory(**drive, path->directories);
    if (!directory.Ok()) return directory.Error();

    std::vector<FoundEntry> found;
    if ((searchAttributes & kAttrVolumeLabel) != 0) {
        // The volume label search finds the label and nothing else.
        const std::optional<Name83>& label = (*drive)->label;
        if (directory->IsRoot() && label && Matches(*pattern, *label)) {
            struct stat st {};
            fstat(directory->fd.Get(), &st);
            found.push_back(FoundEntry{*label, kAttrVolumeLabel, StampOf(st.st_mtim), 0});
        }
    } else if (!pattern->HasWildcards() && IsDeviceName(*pattern)) {
        Name83 name = Name83::Blank();
        std::string_view base = pattern->Base();
        std::copy(base.begin(), base.end(), name.chars.begin());
        found.push_back(FoundEntry{name, kAttrDevice, dos.clock.NowStamp(), 0});
    } else if ((searchAttributes & kSearchWalkSubdirectories) != 0) {
        found = CollectSubdirectories(*directory, *pattern, searchAttributes, dos.walks[line]);
    } else {
        found = Collect(dos, **drive, *directory, *pattern, searchAttributes);
    }
    if (found.empty()) return pattern->HasWildcards() ? DosError::NoMoreFiles : DosError::FileNotFound;

    uint8_t* area = dos.TransferArea(line);
    std::memset(area, 0, kTransferAreaBytes);
    area[dta::kDrive] = static_cast<uint8_t>(path->drive + 1);
    std::memcpy(area + dta::kPattern, pattern->chars.data(), pattern->chars.size());
    area[dta::kSearchAttribute] = static_cast<uint8_t>(searchAttributes);
    WriteEntry(area, found.front());
    // A search with one entry is over once it is handed out, and so is one
    // that asked for its first match only.
    bool more = found.size() > 1 && (searchAttributes & kSearchFirstOnly) == 0;
    uint32_t id = more ? dos.searches.Start(std::move(found)) : 0;
    StoreLe32(Dta(area), dta::kSearchId, id);
    StoreLe32(Dta(area), dta::kNextIndex, 1);
    return DosError::None;
}

DosError FindNext(DosState& dos, uint8_t line) {
    uint8_t* area = dos.TransferArea(line);
    uint32_t id = LoadLe32(Dta(area), dta::kSearchId);
    uint32_t index = LoadLe32(Dta(area), dta::kNextIndex);
    const std::vector<FoundEntry>* entries = id == 0 ? nullptr : dos.searches.Get(id);
    if (entries == nullptr) return DosError::NoMoreFiles;
    if (index >= entries->size()) {
        dos.searches.End(id);
        return DosError::NoMoreFiles;
    }
    WriteEntry(area, (*entries)[index]);
    StoreLe32(Dta(area), dta::kNextIndex, index + 1);
    if (index + 1 >= entries->size()) dos.searches.End(id);
    return DosError::None;
}

}  // namespace kesto::dos
