/*
 * Keeps the table of 26 drive letters backed by host folders and works out the space each one
 * reports. Get opens a drive's folder on first use and keeps the descriptor, which measuring and
 * FreeSpace then work through. Under a size limit, Headroom compares the limit with a usage figure
 * cached in the Drive; Grew adjusts that figure after writes, and Used replaces it by a fresh walk
 * once it is too old. Call Get before Headroom, since a drive whose folder is not open yet counts
 * as unlimited.
 */
#include "platform/dos/drives.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>

#include "platform/dos/directory_cache.h"
#include "platform/memory/ascii.h"

namespace kesto::dos {

namespace {

// A drive's usage is measured again after this long, so that files put
// into the folder from outside count against its size limit too.
constexpr auto kUsageLifetime = std::chrono::seconds(60);
constexpr size_t kMaxWalkDepth = 256;

// Every plain directory beneath the root once: links are never followed,
// and a directory met again (a folder mounted inside itself) is skipped.
uint64_t MeasureUsage(int rootFd) {
    uint64_t total = 0;
    std::vector<std::pair<std::string, size_t>> pending{{".", 0}};
    std::unordered_set<DirKey, DirKeyHash> seen;
    // Walks from an explicit stack, so a deep tree does not use up the call stack. A directory
    // that cannot be opened or read is skipped and adds nothing.
    while (!pending.empty()) {
        auto [path, depth] = std::move(pending.back());
        pending.pop_back();
        Opened dir = OpenBeneath(rootFd, path, O_RDONLY | O_DIRECTORY, Links::Refuse);
        struct stat self {};
        if (!dir.fd.Valid() || fstat(dir.fd.Get(), &self) != 0 || !seen.insert({self.st_dev, self.st_ino}).second) {
            continue;
        }
        std::vector<HostEntry> entries;
        if (ReadDirectory(dir.fd.Get(), entries) != 0) continue;
        for (const HostEntry& entry : entries) {
            if (entry.kind == EntryKind::File) {
                struct stat st {};
                if (fstatat(dir.fd.Get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
                    total += static_cast<uint64_t>(st.st_size);
                }
            } else if (entry.kind == EntryKind::Directory && depth < kMaxWalkDepth) {
                pending.emplace_back(path == "." ? entry.name : path + "/" + entry.name, depth + 1);
            }
        }
    }
    return total;
}

}  // namespace

std::optional<Name83> VolumeLabel(const std::string& text) {
    Name83 label = Name83::Blank();
    size_t length = 0;
    for (char c : text) {
        if (length == label.chars.size()) break;
        auto byte = static_cast<uint8_t>(c);
        char upper = AsciiUpper(c);
        label.chars[length++] = (IsNameChar(byte) || c == ' ') ? upper : '_';
    }
    // Empty text or text of spaces only leaves the label blank, which counts as having none.
    if (label == Name83::Blank()) return std::nullopt;
    return label;
}

Drives::Drives(const std::array<std::optional<DriveConfig>, 26>& drives, Clock now) : now_(std::move(now)) {
    std::optional<uint8_t> first;
    for (uint8_t i = 0; i < drives.size(); ++i) {
        if (!drives[i]) continue;
        Drive& drive = drives_[i].emplace();
        drive.index = i;
        drive.config = *drives[i];
        drive.label = VolumeLabel(drive.config.volumeLabel);
        if (!first) first = i;
    }
    // DOS starts on C: when there is one.
    if (!drives_[2] && first) current_ = *first;
}

// Opens the folder lazily and tries again on each call until it succeeds, so a folder that appears
// later makes the drive ready.
Result<Drive*> Drives::Get(uint8_t index) {
    if (index >= drives_.size() || !drives_[index]) return DosError::InvalidDrive;
    Drive& drive = *drives_[index];
    if (drive.config.notReady) return DosError::DriveNotReady;
    if (!drive.root.Valid()) {
        int fd = open(drive.config.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return DosError::DriveNotReady;
        drive.root = Fd(fd);
        struct stat st {};
        if (fstat(fd, &st) == 0) {
            drive.rootDev = st.st_dev;
            drive.rootIno = st.st_ino;
        }
    }
    return &drive;
}

Drive* Drives::Of(uint8_t index) {
    if (index >= drives_.size() || !drives_[index]) return nullptr;
    return &*drives_[index];
}

void Drives::Select(uint8_t index) {
    if (index < drives_.size() && drives_[index]) current_ = index;
}

uint8_t Drives::MappedCount() const {
    return static_cast<uint8_t>(
        std::count_if(drives_.begin(), drives_.end(), [](const auto& d) { return d.has_value(); }));
}

uint64_t Drives::Used(Drive& drive) {
    auto now = now_();
    // Besides age, a clock that has gone back forces a new walk; otherwise the old figure could
    // stay in use long past its lifetime.
    if (!drive.usedBytes || now - drive.measuredAt > kUsageLifetime || now < drive.measuredAt) {
        drive.usedBytes = MeasureUsage(drive.RootFd());
        drive.measuredAt = now;
    }
    return *drive.usedBytes;
}

uint64_t Drives::Headroom(Drive& drive) {
    uint64_t limit = drive.config.sizeLimitBytes;
    // A limit of 0 means no limit.
    if (limit == 0 || !drive.root.Valid()) return UINT64_MAX;
    uint64_t used = Used(drive);
    // With a limit of 1000, 700 used leaves 300, while 1200 used gives 0 where the unsigned
    // subtraction would wrap.
    return used >= limit ? 0 : limit - used;
}

void Drives::Grew(Drive& drive, int64_t deltaBytes) {
    // With no figure cached there is nothing to adjust: the next walk will count the change
    // itself.
    if (!drive.usedBytes) return;
    if (deltaBytes < 0 && static_cast<uint64_t>(-deltaBytes) > *drive.usedBytes) {
        drive.usedBytes = 0;
    } else {
        // A negative delta works through unsigned wraparound: 1000 with -300 gives 700. The test
        // above keeps the result from passing below zero.
        drive.usedBytes = *drive.usedBytes + static_cast<uint64_t>(deltaBytes);
    }
}

Result<DiskSpace> Drives::FreeSpace(uint8_t index) {
    Result<Drive*> found = Get(index);
    if (!found.Ok()) return found.Error();
    Drive& drive = **found;
    struct statvfs fs {};
    if (fstatvfs(drive.RootFd(), &fs) != 0) return DosError::DriveNotReady;
    uint64_t total = uint64_t{fs.f_blocks} * fs.f_frsize;
    uint64_t free = uint64_t{fs.f_bavail} * fs.f_frsize;
    if (drive.config.sizeLimitBytes != 0) {
        total = std::min(total, drive.config.sizeLimitBytes);
        free = std::min(free, Headroom(drive));
    }
    // 512-byte sectors and at most 64 of them to a cluster: a drive shows
    // as 2 GiB at most, as DOS shows it.
    constexpr uint64_t kSector = 512;
    // The cluster doubles until the count fits 16 bits: 100 MiB is 204800 sectors, so it stops at
    // 4 per cluster with 51200 clusters.
    uint64_t perCluster = 1;
    while (perCluster < 64 && total / (kSector * perCluster) > 0xFFFF) perCluster *= 2;
    uint64_t cluster = kSector * perCluster;
    uint64_t clusters = std::min<uint64_t>(total / cluster, 0xFFFF);
    // Free space may not exceed the total shown, which can have been cut by the limit or by the
    // 16-bit count.
    uint64_t freeClusters = std::min<uint64_t>(free / cluster, clusters);
    return DiskSpace{static_cast<uint16_t>(perCluster), static_cast<uint16_t>(freeClusters),
                     static_cast<uint16_t>(kSector), static_cast<uint16_t>(clusters)};
}

}  // namespace kesto::dos
