// The DOS views of the host directories in use, keyed by the directory's
// identity and read again only when the directory has changed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <sys/types.h>

#include "platform/dos/directory_view.h"
#include "platform/dos/dos_error.h"

namespace kesto::dos {

struct DirKey {
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const DirKey&, const DirKey&) = default;
};

struct DirKeyHash {
    size_t operator()(const DirKey& key) const;
};

// A directory's modification and change times: any entry made, removed or
// renamed in it moves them.
struct DirStamp {
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    friend bool operator==(const DirStamp&, const DirStamp&) = default;
};

struct CachedDirectory {
    DirectoryView view;
    DirStamp stamp;
    bool fresh = false;
    uint64_t lastUse = 0;
    size_t countedEntries = 0;  // its size when last read, for the cache's bound
};

class DirectoryCache {
public:
    // The view of the directory open for reading at fd; with expected, only
    // when fd is that directory (error 3 otherwise).
    Result<std::shared_ptr<CachedDirectory>> View(int fd, const DirKey* expected = nullptr);
    // This process has changed the directory and told the view so: the
    // view is current as of now.
    void Changed(int fd, CachedDirectory& directory);
    // The view kept for a directory, as last read, without looking at the
    // directory; none when there is none.
    CachedDirectory* Peek(const DirKey& key) const;

private:
    static constexpr size_t kMaxDirectories = 4096;
    static constexpr size_t kMaxEntries = 2 * 1024 * 1024;

    std::unordered_map<DirKey, std::shared_ptr<CachedDirectory>, DirKeyHash> directories_;
    uint64_t uses_ = 0;
    size_t entries_ = 0;

    void EvictOldest();
};

}  // namespace kesto::dos
