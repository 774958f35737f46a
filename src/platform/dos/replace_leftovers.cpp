// Removing the temporaries of function 0xCD that a writer left behind when
// its host died. A live writer keeps its temporary locked, so one that can
// be locked here belongs to nobody any more, even when another host process
// serves the same folders.
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/host_fs.h"
#include "platform/dos/replace_temporaries.h"

namespace kesto::dos {

namespace {

bool RemoveIfUnheld(int dirFd, const std::string& name) {
    int raw = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0) return false;
    Fd fd(raw);
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat named {};
    if (fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (named.st_dev != st.st_dev || named.st_ino != st.st_ino) return false;
    return unlinkat(dirFd, name.c_str(), 0) == 0;
}

}  // namespace

bool RemoveLeftoverTemporaries(int dirFd, const std::vector<HostEntry>& entries) {
    bool removed = false;
    for (const HostEntry& entry : entries) {
        if (entry.kind == EntryKind::File && IsReplaceTemporaryName(entry.name)) {
            removed = RemoveIfUnheld(dirFd, entry.name) || removed;
        }
    }
    return removed;
}

}  // namespace kesto::dos
