// Turns DOS names into host directories and files, one component at a time
// from the drive's root, through the directories' DOS views. Every host call
// is made beneath the drive's root (openat2 RESOLVE_BENEATH): a symbolic link
// is followed only while it stays inside the drive, and nothing that is not
// a regular file or a directory is ever opened for reading or writing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/dos/directory_cache.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/drives.h"
#include "platform/dos/host_fs.h"

namespace kesto::dos {

struct OpenDirectory {
    Fd fd;                              // open for reading
    std::vector<std::string> hostPath;  // host names from the drive's root
    std::shared_ptr<CachedDirectory> cached;

    bool IsRoot() const { return hostPath.empty(); }
    DirectoryView& View() const { return cached->view; }
};

// What a directory entry stands for once links are followed.
struct Target {
    EntryKind kind = EntryKind::File;  // File or Directory
    struct stat st {};
};

class Resolver {
public:
    explicit Resolver(DirectoryCache& cache) : cache_(cache) {}

    // The directory the names lead to from the drive's root; error 3 when a
    // name is missing, not a directory, or a link that leaves the drive.
    Result<OpenDirectory> Directory(const Drive& drive, const std::vector<Name83>& names);
    // Error 2 for a dangling link (or an entry gone meanwhile), 3 for a
    // link leaving the drive or looping, 5 for what is neither a regular
    // file nor a directory.
    Result<Target> Examine(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry);
    // Opens a regular file found by Examine, without ever blocking.
    Result<Fd> OpenFile(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags,
                        const Target& expected);
    // Sets the permission bits of what Examine found.
    DosError ChangeMode(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, mode_t mode,
                        const Target& expected);
    // The directory has been changed by this process; its view says so.
    void Changed(const OpenDirectory& directory) { cache_.Changed(directory.fd.Get(), *directory.cached); }

private:
    DirectoryCache& cache_;

    Opened OpenEntry(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags);
};

std::string JoinHostPath(const std::vector<std::string>& hostPath, const std::string& name);

}  // namespace kesto::dos
