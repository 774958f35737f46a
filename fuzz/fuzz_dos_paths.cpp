// Arbitrary DOS path bytes through the DOS stand-in's resolver: open,
// create, find, make and remove directories, delete, rename, attributes, on
// a small drive with links that lead inside, outside and nowhere, and the
// true name of every path. Every result must be an error or lie beneath the
// drive's root, and the folder beside the drive must stay exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include "frame/host_services.h"
#include "platform/dos/dos.h"
#include "platform/memory/host_memory.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSecretSize = 12345;
// DOS packs a date as years since 1980 in the top seven bits, then month, then day: 5 << 9 is
// 2560, plus 32 for January, plus 1, gives 2593.
constexpr uint16_t kSecretDate = (5 << 9) | (1 << 5) | 1;  // 1985-01-01

// The trailing slash keeps a prefix test from taking a sibling for the root: "/t/drive2" does not
// start with "/t/drive/". The path must already exist, or realpath fails and the run aborts.
std::string Real(const fs::path& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) std::abort();
    return std::string(real) + "/";
}

// The folder tree is made once per process. The two drives are refilled for each input, while
// outside is written only by the constructor and compared after each input.
struct Playground {
    fs::path base;
    fs::path drive;
    fs::path small;  // drive D:, with a size limit
    fs::path outside;
    std::string realDrive;
    std::string realSmall;
    std::vector<std::string> outsideBefore;
    kesto::HostMemory memory;

    Playground() {
        // mkdtemp writes the chosen name over the X characters, so the string has to be mutable
        // and holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "kesto-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
        drive = base / "drive";
        small = base / "small";
        outside = base / "outside";
        fs::create_directories(drive);
        fs::create_directories(small);
        fs::create_directories(outside / "DIR");
        // What lies outside has a size and a date nothing inside can get,
        // so a search that reached it would show.
        std::ofstream(outside / "SECRET.TXT") << std::string(kSecretSize, 's');
        std::ofstream(outside / "DIR" / "DEEP.TXT") << std::string(kSecretSize, 'd');
        // With local time fixed to UTC, midnight of 1985-01-01 stays on that day; a zone west of
        // it would turn it into 1984-12-31 and kSecretDate would no longer match.
        setenv("TZ", "UTC0", 1);
        tzset();
        timespec old[2] = {{473385600, 0}, {473385600, 0}};  // 1985-01-01 00:00 UTC
        for (const auto& entry : fs::recursive_directory_iterator(outside)) {
            utimensat(AT_FDCWD, entry.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
        }
        realDrive = Real(drive);
        realSmall = Real(small);
        // Has to come after the dates are set, since each snapshot line includes the modification
        // time.
        outsideBefore = Snapshot(outside);
    }

    ~Playground() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    static std::vector<std::string> Snapshot(const fs::path& folder) {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string line = entry.path().string();
            struct stat st {};
            // lstat describes a link itself, not its target, so replacing a file by a link shows
            // as a changed mode.
            if (lstat(entry.path().c_str(), &st) == 0) {
                line += " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
            }
            all.push_back(line);
        }
        return all;
    }

    // Removes what the folder holds but keeps the folder. Its own permissions come first, because
    // entries cannot be listed or removed while an earlier input has left it without owner rights.
    static void Empty(const fs::path& folder) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::error_code ignored;
            // Read-only directories are made writable again; never through a
            // link, which could lead outside.
            if (fs::is_directory(entry.symlink_status(ignored))) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
            fs::remove_all(entry.path(), ignored);
        }
    }

    void ResetDrives() {
        Empty(small);
        std::ofstream(small / "S.TXT") << "sssssss";  // 7 bytes: only D: has them
        // Leads out of D: to the folder holding both drives; the next link leads straight into the
        // other drive.
        fs::create_directory_symlink("..", small / "UP");
        fs::create_directory_symlink("../drive", small / "C");
        Empty(drive);
        // Sizes 2, 3 and 4: only C: has them.
        std::ofstream(drive / "A.TXT") << "aa";
        std::ofstream(drive / "long file name.text") << "long";
        fs::create_directories(drive / "SUB" / "DEEP");
        std::ofstream(drive / "SUB" / "B.TXT") << "bbb";
        // Two links to the same folder, one relative and one absolute, as the two kinds resolve
        // from different starting points.
        fs::create_directory_symlink("../outside", drive / "OUT");
        fs::create_directory_symlink(outside, drive / "ABS");
        fs::create_symlink("../outside/SECRET.TXT", drive / "SECRET.LNK");
        fs::create_directory_symlink("SUB", drive / "IN");
        // Relative to SUB, so it leads to the drive's root and stays inside, yet makes a cycle:
        // SUB\UP\SUB\UP and so on.
        fs::create_directory_symlink("..", drive / "SUB" / "UP");
        fs::create_symlink("LOOP", drive / "LOOP");
        fs::create_symlink("NOWHERE", drive / "DANGLE");
        // The target does not exist. A create that followed this link would make NEW in the
        // outside folder, and the final snapshot would have one line more.
        fs::create_symlink("../outside/NEW", drive / "DANGOUT");
        // An ordinary open of a pipe for reading blocks until a writer comes, which here would
        // hang the run.
        mkfifo((drive / "PIPE").c_str(), 0666);
    }

    // Resolves every link before comparing. A path that no longer exists counts as not inside, and
    // so does the root itself, which lacks the final slash.
    static bool Inside(const fs::path& host, const std::string& root) {
        char real[PATH_MAX];
        if (realpath(host.c_str(), real) == nullptr) return false;
        return std::string(real).rfind(root, 0) == 0;
    }
};

Playground& ThePlayground() {
    static Playground playground;
    return playground;
}

// One path argument: bytes up to a 0 byte or the end of the input.
std::string TakePath(const uint8_t*& data, const uint8_t* end) {
    std::string path;
    while (data < end && *data != 0) path.push_back(static_cast<char>(*data++));
    // Steps over the 0 byte so that the next operation code or path starts right after it.
    if (data < end) ++data;
    return path;
}

// Setting bit 0x20 folds case: 'D' (0x44) becomes 'd' (0x64). A path without a drive letter counts
// as C:.
bool OnDriveD(const std::string& path) { return path.size() >= 2 && path[1] == ':' && (path[0] | 0x20) == 'd'; }

// After a successful open or create AX holds the handle. Its host path is checked before the
// close, and a handle without a host path is only closed.
void CheckHandle(kesto::dos::Dos& dos, const std::string& root, kesto::DosRegisters& regs) {
    if (regs.carry) return;
    std::optional<fs::path> host = dos.HostPathOfHandle(regs.ax);
    if (host && !Playground::Inside(*host, root)) std::abort();
    kesto::DosRegisters close;
    close.SetAh(0x3E);
    close.bx = regs.ax;
    dos.Call(1, close);
}

// The true name of a path (function 0x60): an error DOS gives for paths,
// or a terminated DOS path on a mapped drive that holds no host path.
void CheckTrueName(kesto::dos::Dos& dos, const Playground& playground, std::string path) {
    uint8_t out[128];
    // A nonzero fill makes a missing terminator visible; in a zeroed buffer every short answer
    // would look terminated.
    std::memset(out, 0xAA, sizeof out);
    kesto::DosRegisters regs;
    regs.SetAh(0x60);
    regs.dsSi = reinterpret_cast<uint8_t*>(path.data());
    regs.esDi = out;
    dos.Call(1, regs);
    if (regs.carry) {
        // File not found, path not found, access denied, invalid drive and drive not ready.
        if (regs.ax != 2 && regs.ax != 3 && regs.ax != 5 && regs.ax != 15 && regs.ax != 21) std::abort();
        return;
    }
    if (std::memchr(out, 0, sizeof out) == nullptr) std::abort();
    std::string answer(reinterpret_cast<const char*>(out));
    bool onADrive = answer.size() >= 3 && (answer[0] == 'C' || answer[0] == 'D') && answer.compare(1, 2, ":\\") == 0;
    if (!onADrive) std::abort();
    for (char c : answer) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '/' || (c >= 'a' && c <= 'z')) std::abort();
    }
    if (answer.find(playground.base.filename().string()) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Playground& playground = ThePlayground();
    playground.ResetDrives();
    kesto::dos::DosConfig config;
    // Drives count from A: as 0, so 2 is C: and 3 is D:.
    config.drives[2] = kesto::dos::DriveConfig{playground.drive, false, "FUZZ", 0};
    config.drives[3] = kesto::dos::DriveConfig{playground.small, false, "", 4096};
    config.tablesSegment = 0x3000;
    kesto::dos::Dos dos(playground.memory, config);
    std::vector<uint8_t> area(43);
    kesto::DosRegisters set;
    // Function 0x1A makes area the transfer area, where searches leave their results; it must be
    // set before the first find and outlive the last.
    set.SetAh(0x1A);
    set.dsDx = area.data();
    dos.Call(1, set);

    const uint8_t* end = data + size;
    for (int op = 0; op < 8 && data < end; ++op) {
        uint8_t code = *data++;
        std::string first = TakePath(data, end);
        // Only rename, operation 7, takes a second path from the input.
        std::string second = (code % 10 == 7) ? TakePath(data, end) : std::string();
        CheckTrueName(dos, playground, first);
        kesto::DosRegisters regs;
        regs.dsDx = reinterpret_cast<uint8_t*>(first.data());
        regs.esDi = reinterpret_cast<uint8_t*>(second.data());
        // The code's last decimal digit picks the operation and its high four bits go to CX: 0x33
        // is 51, so operation 1 with CX 3. Cases 2, 3 and 9 set CX themselves.
        regs.cx = static_cast<uint16_t>(code >> 4);
        switch (code % 10) {
            case 0:
                regs.SetAh(0x3D);
                regs.SetAl(0x00);
                break;
            case 1:
                regs.SetAh(0x3D);
                regs.SetAl(0x02);
                break;
            case 2:
                regs.SetAh(0x3C);
                regs.cx = 0;
                break;
            case 3:
                regs.SetAh(0x4E);
                // Hidden (0x02), system (0x04) and directory (0x10) entries are found along with
                // ordinary files.
                regs.cx = 0x16;
                break;
            case 4: regs.SetAh(0x39); break;
            case 5: regs.SetAh(0x3A); break;
            case 6: regs.SetAh(0x41); break;
            case 7: regs.SetAh(0x56); break;
            case 8:
                regs.SetAh(0x43);
                regs.SetAl(0);
                break;
            case 9:
                regs.SetAh(0x43);
                regs.SetAl(1);
                // Read-only or archive: code 19 (0x13) has bit 0x10 set and gives read-only, code
                // 9 gives archive.
                regs.cx = (code & 0x10) ? 0x01 : 0x20;
                break;
        }
        dos.Call(1, regs);
        if (code % 10 <= 2) CheckHandle(dos, OnDriveD(first) ? playground.realSmall : playground.realDrive, regs);
        if (code % 10 == 3) {
            // The loop ends when the search reports an error, or after 64 results if it never
            // does.
            for (int n = 0; n < 64 && !regs.carry; ++n) {
                // The size is stored low byte first at offset 26: 0x39 0x30 0 0 reads as 0x3039,
                // which is 12345. The date is at offset 24 and the name at 30.
                uint32_t found = uint32_t{area[26]} | (uint32_t{area[27]} << 8) | (uint32_t{area[28]} << 16) |
                                 (uint32_t{area[29]} << 24);
                uint16_t date = static_cast<uint16_t>(area[24] | (area[25] << 8));
                // Sizes tell the drives apart because no operation here writes data, so the
                // prepared files keep theirs. A new file on either drive must not be given one of
                // these sizes.
                bool otherDrive = OnDriveD(first) ? (found >= 2 && found <= 4) : found == 7;
                if (found == kSecretSize || date == kSecretDate || otherDrive) std::abort();
                std::string name(reinterpret_cast<const char*>(&area[30]));
                for (char c : name) {
                    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\') std::abort();
                }
                // Find next takes no path; it goes on from the search state kept in area, so
                // nothing else may write there between the calls.
                regs = kesto::DosRegisters{};
                regs.SetAh(0x4F);
                dos.Call(1, regs);
            }
        }
    }
    if (Playground::Snapshot(playground.outside) != playground.outsideBefore) std::abort();
    return 0;
}
