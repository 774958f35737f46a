// Removing the temporaries of function 0xCD that a writer left behind when
// its host died. A live writer keeps its temporary locked, so one that can
// be locked here belongs to nobody any more, even when another host process
// serves the same folders.
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/host_fs.h"
#include "platform/dos/replace_temporaries.h"

namespace kesto::dos {

namespace {

constexpr size_t kMaxWalkDepth = 256;

void RemoveIfUnheld(int dirFd, const std::string& name) {
    int raw = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0) return;
    Fd fd(raw);
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
    struct stat named {};
    if (fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (named.st_dev != st.st_dev || named.st_ino != st.st_ino) return;
    unlinkat(dirFd, name.c_str(), 0);
}

}  // namespace

void RemoveLeftoverTemporaries(int rootFd) {
    std::vector<std::pair<std::string, size_t>> pending{{".", 0}};
    std::vector<HostEntry> entries;
    while (!pending.empty()) {
        auto [path, depth] = std::move(pending.back());
        pending.pop_back();
        Opened dir = OpenBeneath(rootFd, path, O_RDONLY | O_DIRECTORY, Links::Refuse);
        if (!dir.fd.Valid()) continue;
        entries.clear();
        if (ReadDirectory(dir.fd.Get(), entries) != 0) continue;
        for (const HostEntry& entry : entries) {
            if (entry.kind == EntryKind::File && IsReplaceTemporaryName(entry.name)) {
                RemoveIfUnheld(dir.fd.Get(), entry.name);
            } else if (entry.kind == EntryKind::Directory && depth < kMaxWalkDepth) {
                pending.emplace_back(path == "." ? entry.name : path + "/" + entry.name, depth + 1);
            }
        }
    }
}

}  // namespace kesto::dos
