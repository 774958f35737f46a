/*
 * Keeps one view per host directory and decides by fstat whether it can be reused. View compares
 * the directory's times with the stored stamp, rereads on a difference and then evicts until the
 * bounds hold. Code that changes a directory itself must update the view first and then call
 * Changed, which takes over the new times so that the next View need not reread.
 */
#include "platform/dos/directory_cache.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/dos/host_fs.h"
#include "platform/dos/replace_temporaries.h"

namespace kesto::dos {

namespace {

DirStamp StampOf(const struct stat& st) {
    return DirStamp{int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                    int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

size_t DirKeyHash::operator()(const DirKey& key) const {
    return std::hash<uint64_t>{}((uint64_t{key.dev} * 0x9E3779B97F4A7C15ull) ^ uint64_t{key.ino});
}

Result<std::shared_ptr<CachedDirectory>> DirectoryCache::View(int fd, const DirKey* expected) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return DosError::PathNotFound;
    DirKey key{st.st_dev, st.st_ino};
    if (expected != nullptr && key != *expected) return DosError::PathNotFound;
    DirStamp stamp = StampOf(st);
    std::shared_ptr<CachedDirectory>& slot = directories_[key];
    bool first = !slot;
    if (first) slot = std::make_shared<CachedDirectory>();
    std::shared_ptr<CachedDirectory> directory = slot;
    directory->lastUse = ++uses_;
    if (!directory->fresh || directory->stamp != stamp) {
        // The stamp is taken before reading, so a change made while reading
        // shows as a newer stamp at the next use.
        std::vector<HostEntry> entries;
        int error = ReadDirectory(fd, entries);
        // Leftovers of a writer that died go when their folder is first
        // read (views never show them); the stamp then counts their removal.
        if (error == 0 && first && RemoveLeftoverTemporaries(fd, entries) && fstat(fd, &st) == 0) {
            stamp = StampOf(st);
        }
        // A failed read drops the slot, even one holding an earlier view, and takes its entries
        // off the total. Callers still holding the shared pointer keep that object alive.
        if (error != 0) {
            entries_ -= directory->countedEntries;
            directories_.erase(key);
            return error == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
        }
        directory->view.Rebuild(std::move(entries));
        directory->stamp = stamp;
        directory->fresh = true;
        entries_ -= directory->countedEntries;
        directory->countedEntries = directory->view.Size();
        entries_ += directory->countedEntries;
    }
    // The directory just viewed has the highest lastUse, so an older one goes first, and the
    // size() > 1 test lets it stay even when it alone exceeds kMaxEntries.
    while (directories_.size() > 1 && (directories_.size() > kMaxDirectories || entries_ > kMaxEntries)) {
        EvictOldest();
    }
    return directory;
}

// The pointer is borrowed from the cache, and lastUse stays as it was, so peeking does not delay
// eviction.
CachedDirectory* DirectoryCache::Peek(const DirKey& key) const {
    auto it = directories_.find(key);
    return it == directories_.end() ? nullptr : it->second.get();
}

void DirectoryCache::Changed(int fd, CachedDirectory& directory) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        directory.fresh = false;
        return;
    }
    directory.stamp = StampOf(st);
}

// Needs a non-empty map, which the loop in View guarantees. The linear search runs when a bound is
// exceeded.
void DirectoryCache::EvictOldest() {
    auto oldest = directories_.begin();
    for (auto it = directories_.begin(); it != directories_.end(); ++it) {
        if (it->second->lastUse < oldest->second->lastUse) oldest = it;
    }
    entries_ -= oldest->second->countedEntries;
    directories_.erase(oldest);
}

}  // namespace kesto::dos
