// Turns DOS names into host directories and files, one component at a time
// from the drive's root, through the directories' DOS views. Every host call
// is made beneath the drive's root (openat2 RESOLVE_BENEATH): a symbolic link
// is followed only while it stays inside the drive, and nothing that is not
// a regular file or a directory is ever opened for reading or writing.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "frame/dos_functions.h"
#include "platform/dos/directory_cache.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/drives.h"
#include "platform/dos/host_fs.h"

namespace kesto::dos {

struct OpenDirectory {
    SharedFd fd;  // open for reading
    // Links in the directory are resolved beneath linkRoot: the drive's
    // root, or for a confined line the home directory it was given.
    int linkRoot = -1;
    std::vector<std::string> hostPath;  // host names from linkRoot
    bool root = false;                  // the drive's root itself
    std::shared_ptr<CachedDirectory> cached;

    bool IsRoot() const { return root; }
    DirectoryView& View() const { return cached->view; }
};

// A line kept to its home directory. The home is opened once, when the line
// is confined, and every path of that line that leads through the home's
// names is resolved from that descriptor: a link found beneath it is
// followed only while it stays beneath it, so swapping a folder there for a
// link to elsewhere leads nowhere, however the names change meanwhile.
struct Confinement {
    uint8_t drive = 0;
    // Kept to the home alone: no directory below it is reached, and a link
    // in the home counts only when it leads to an entry of the home itself.
    bool homeOnly = false;
    std::vector<Name83> names;  // the home's DOS names from the drive's root
    SharedFd home;
    DirKey key;  // which directory the home is
};

// A regular file opened, with what fstat says of it.
struct Opening {
    Fd fd;
    struct stat st {};
};

// What a directory entry stands for once links are followed.
struct Target {
    EntryKind kind = EntryKind::File;  // File or Directory
    struct stat st {};
};

class Resolver {
public:
    explicit Resolver(DirectoryCache& cache) : cache_(cache) {}

    // The confinement of the line whose call is being answered, or none.
    // The directories held for one line are never lent to another.
    void Confine(const Confinement* confinement) {
        if (confinement != confinement_) Forget();
        confinement_ = confinement;
    }
    // Lets go of the directories held: a line's confinement has changed.
    void Forget() { held_.clear(); }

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
    // Opens a plain file entry (not a link) without ever blocking; error 5
    // for what is not a regular file, 2 when it has gone meanwhile.
    Result<Opening> OpenRegular(const OpenDirectory& directory, const ViewEntry& entry, int flags);
    // Opens name in the directory names lead to, for reading, in one step
    // from the drive's root (or the confined line's home) by the host names
    // the views already read give, following no link, without looking at
    // any directory. It counts only when it is a regular file and the very
    // file the view lists, by inode: the views may be out of date, and
    // then the file is opened the usual way. found is its view entry.
    std::optional<Opening> OpenKnownFile(const Drive& drive, const std::vector<Name83>& names, const Name83& name,
                                         ViewEntry& found);
    // Sets the permission bits of what Examine found.
    DosError ChangeMode(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, mode_t mode,
                        const Target& expected);
    // The directory has been changed by this process; its view says so.
    void Changed(const OpenDirectory& directory);

    // The DOS names from the drive's root down to what fd holds. Every host
    // name on the way is opened again from the root as a plain directory,
    // following no link, and the last one must be the very entry fd holds:
    // error 3 for anything that is not plainly on the drive or that DOS
    // does not see.
    Result<std::vector<Name83>> NamesOf(const Drive& drive, int fd);
    // The DOS names of what a link entry leads to: error 2 when it leads
    // nowhere (or to what DOS hides), 3 when it leaves the drive or loops.
    Result<std::vector<Name83>> LinkTarget(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry);

private:
    // A directory reached by one name from the drive's root or a confined
    // line's home, kept open for a moment so that the calls that follow
    // (one COPY's files) find it without opening it again. It is lent only
    // while its stamp is the one it had when it was opened, but for this
    // process's own changes: a directory moved or renamed anyhow gets a new
    // change time, and is then opened again by its name.
    struct HeldDirectory {
        int start = -1;  // what it was opened beneath
        std::string hostName;
        DirKey key;
        DirStamp stamp;
        SharedFd fd;
        std::shared_ptr<CachedDirectory> cached;
        std::chrono::steady_clock::time_point until;
    };
    static constexpr size_t kMaxHeld = 4;
    static constexpr std::chrono::milliseconds kHoldFor{250};

    DirectoryCache& cache_;
    const Confinement* confinement_ = nullptr;
    std::vector<HeldDirectory> held_;

    std::optional<OpenDirectory> Held(int start, const std::string& hostName, const DirKey& key);
    void Hold(const OpenDirectory& directory, const DirKey& key);

    Opened OpenEntry(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags);
    // Follows a link from linkRoot; a target DOS cannot name is absent.
    Opened FollowLink(const Drive& drive, const OpenDirectory& directory, const std::string& hostName, int flags);
    // Where the walk to names starts: the drive's root, or the confined
    // line's home when names lead through it. Sets how many names it covers.
    Opened Start(const Drive& drive, const std::vector<Name83>& names, OpenDirectory& directory, size_t& covered);
    // Where the walk to names starts, and the host names from there that
    // the views already read give for the plain directories names lead
    // through, with the last one's key; none where a view is missing or a
    // name is not a plain directory known by its inode, and for a line kept
    // to its home alone, where names lead below it.
    struct KnownPath {
        int start = -1;
        size_t covered = 0;  // the names the start itself stands for
        DirKey key;
        std::vector<std::string> hostPath;
    };
    std::optional<KnownPath> Known(const Drive& drive, const std::vector<Name83>& names) const;
    // The walk of Directory in one step, where the views already read say
    // which plain directories the names lead through: one open of their
    // host names, which must reach the very directory the views predict.
    std::optional<OpenDirectory> Quick(const Drive& drive, const std::vector<Name83>& names);
    // The confined line's home when names lead through it.
    const Confinement* HomeOf(const Drive& drive, const std::vector<Name83>& names) const;
};

std::string JoinHostPath(const std::vector<std::string>& hostPath, const std::string& name);

}  // namespace kesto::dos
