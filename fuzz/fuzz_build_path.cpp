// Typed paths of any shape through the path builder and the confinement rule
// of a caller kept in a home directory. Every result must be a refusal or a
// well-formed upper-case full path of at most 79 characters, and the
// confinement rule may accept it only when it lies where the level allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/module_header.h"
#include "frame/module_shared.h"
#include "frame/session.h"
#include "module/module_session.h"
#include "shell/paths/paths.h"
#include "support/quiet_host.h"

namespace {

using namespace kesto;

// DOS as the path builder sees it: drive C is current with \BBS as its
// current directory, drive D's is \DATA, drive X does not exist, and a
// search finds only the directory C:\BBS\FILES\SUB.
class PathHost : public testing::QuietHost {
public:
    uint8_t* transferArea = nullptr;

    void DosCall(DosRegisters& regs) override {
        regs.carry = false;
        switch (regs.Ah()) {
            case 0x19: regs.SetAl(2); return;
            case 0x47: {
                const char* dir = regs.Dl() == 3 ? "BBS" : regs.Dl() == 4 ? "DATA" : regs.Dl() == 24 ? nullptr : "";
                if (dir == nullptr) {
                    regs.carry = true;
                    regs.ax = 15;
                    return;
                }
                std::memcpy(regs.dsSi, dir, std::strlen(dir) + 1);
                return;
            }
            case 0x1A: transferArea = regs.dsDx; return;
            case 0x4E:
                if (std::strcmp(reinterpret_cast<const char*>(regs.dsDx), "C:\\BBS\\FILES\\SUB") == 0) {
                    std::memset(transferArea, 0, 43);
                    transferArea[0x15] = 0x10;
                    std::memcpy(transferArea + 0x1E, "SUB", 4);
                    return;
                }
                [[fallthrough]];
            default: regs.carry = true; regs.ax = 2;
        }
    }
};

const char kHome[] = "C:\\BBS\\FILES";

[[noreturn]] void Fault(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s: [%s]\n", what, path.c_str());
    std::abort();
}

void CheckForm(const std::string& path, bool wildcards) {
    if (path.size() > kMaxPathLength) Fault("longer than 79", path);
    if (path.size() < 3 || path[0] < 'A' || path[0] > 'Z' || path[1] != ':' || path[2] != '\\')
        Fault("not a full path", path);
    if (path.size() > 3 && path.back() == '\\') Fault("trailing backslash", path);
    size_t lastStart = path.rfind('\\') + 1;
    size_t start = 3;
    while (path.size() > 3 && start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        if (name.empty()) Fault("empty name", path);
        if (name == "." || name.rfind("..", 0) == 0) Fault("dot name left", path);
        if (start != lastStart && name.find('?') != std::string::npos) Fault("wildcard in a directory", path);
        size_t dot = name.find('.');
        if (dot == std::string::npos ? name.size() > 8 : (dot > 8 || name.size() - dot - 1 > 3))
            Fault("not an 8.3 name", path);
        start = end + 1;
    }
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) Fault("control byte", path);
        if (c >= 'a' && c <= 'z') Fault("lower case", path);
        if (c == '*') Fault("star left", path);
    }
    bool lastWild = path.find('?', lastStart) != std::string::npos;
    if (lastWild != wildcards) Fault("wildcard flag wrong", path);
}

bool AllowedAt(uint8_t level, const std::string& path) {
    const std::string home = kHome;
    if (level == 5) {
        size_t cut = path.rfind('\\');
        std::string dir = cut == 2 ? path.substr(0, 3) : path.substr(0, cut);
        return dir == home;
    }
    return path == home || path.rfind(home + "\\", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static HostMemory memory;
    static ModuleShared shared;
    static std::vector<uint8_t> udata(header::kUdataSize);
    std::fill(udata.begin(), udata.end(), uint8_t{0});
    PathHost host;
    ModuleSession line = SessionFor(host, memory, shared, udata, 0x1000);
    ShellSession s = line.Shell();
    ShellLineState& state = s.state;

    // The first byte chooses the mode: listing or not, level 5 or 10, and
    // whether the caller stands in the home directory or somewhere below it.
    uint8_t mode = data[0];
    if (!SetHomeDir(s, reinterpret_cast<const uint8_t*>(kHome))) Fault("home refused", kHome);
    state.paths.accessLevel = (mode & 0x02) != 0 ? kLevelBelowHome : kLevelHomeOnly;
    state.paths.listingMode = mode & 0x01;
    if ((mode & 0x04) != 0) SetDriveCurrentDir(s, reinterpret_cast<const uint8_t*>("C:\\BBS\\FILES\\SUB"));

    std::vector<uint8_t> typed(data + 1, data + size);
    typed.push_back(0);
    PathBuffer out;
    std::memset(out, 0xEE, sizeof out);
    BuildResult r = BuildFullPath(s, typed.data(), out);
    if (std::memchr(out, 0, sizeof out) == nullptr) Fault("unterminated", "");
    std::string path(reinterpret_cast<const char*>(out));
    if (!r.Ok()) {
        if (!path.empty()) Fault("refusal left a path", path);
        return 0;
    }
    CheckForm(path, r.wildcards);
    bool passed = CheckConfinement(s, out);
    if (passed != AllowedAt(state.paths.accessLevel, path)) Fault("confinement disagrees", path);

    ParseDeviceName(out);
    PathBuffer merged;
    if (MergeWildcardName(out, out, merged) && std::strlen(reinterpret_cast<const char*>(merged)) > kMaxPathLength)
        Fault("merge too long", path);
    if (AppendAllFiles(out) && std::strlen(reinterpret_cast<const char*>(out)) > kMaxPathLength)
        Fault("append too long", path);
    return 0;
}
