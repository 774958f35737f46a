// Arbitrary command lines through the shell of a caller kept in his home
// directory at level 5, on a real DOS stand-in over a temporary drive. The
// input's first byte gives how many of the bytes after it are keys the
// caller types when a command asks; the rest are command lines separated by
// newlines. Afterwards nothing outside the files directly in the home
// directory may have changed, and the line's state must be as sound as
// before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "module/host_info_import.h"
#include "module/module.h"
#include "module/module_session.h"
#include "module/optdata.h"
#include "platform/dos/dos.h"
#include "platform/host/header_writer.h"
#include "platform/host/host_memory_map.h"
#include "shell/batch/batch.h"
#include "shell/loop/shell.h"
#include "support/quiet_host.h"

namespace {

namespace fs = std::filesystem;
using namespace kesto;

constexpr uint8_t kLine = 1;
constexpr uint16_t kDosTablesSegment = 0xFFFF;
constexpr size_t kMaxCommandLines = 8;
constexpr char kHome[] = "C:\\HOME";

[[noreturn]] void Fault(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

// The caller: keys from the input (then the caller drops), output checked
// for its terminator and dropped, DOS calls to the stand-in.
class FuzzHost : public testing::QuietHost {
public:
    dos::Dos* dos = nullptr;
    std::deque<uint8_t> keys;

    uint16_t ReadKey() override {
        if (keys.empty()) throw LineDropped{};
        uint8_t key = keys.front();
        keys.pop_front();
        return key;
    }
    std::optional<uint8_t> PeekKey() override {
        if (keys.empty()) return std::nullopt;
        return keys.front();
    }
    void PrintHostText(const uint8_t* text) override { CheckText(text); }
    void PrintText(const uint8_t* text) override { CheckText(text); }
    void DosCall(DosRegisters& regs) override { dos->Call(kLine, regs); }
    bool MapLineContext(uint16_t, uint16_t, uint16_t) override { return true; }

private:
    // Every piece the module hands over must end within its staging buffer.
    static void CheckText(const uint8_t* text) {
        for (size_t i = 0; i < 2400; ++i)
            if (text[i] == 0x00 || text[i] == 0x80) return;
        Fault("unterminated output piece");
    }
};

struct Playground {
    fs::path base;
    fs::path drive;
    fs::path home;
    host::HostSettings settings;
    HostMemory memory;
    std::unique_ptr<host::HostMemoryMap> map;
    std::unique_ptr<Module> module;
    std::unique_ptr<dos::Dos> dos;
    std::vector<uint8_t> udata = std::vector<uint8_t>(header::kUdataSize);
    std::vector<std::string> before;

    Playground() {
        std::string pattern = (fs::temp_directory_path() / "kesto-fuzz-shell-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
        drive = base / "c";
        home = drive / "HOME";
        fs::create_directories(home / "SUB");
        fs::create_directories(drive / "OTHER");
        fs::create_directories(base / "outside");
        Write(home / "SUB" / "S.TXT", "below home");
        Write(drive / "OTHER" / "X.TXT", "elsewhere");
        Write(drive / "TOP.TXT", "top");
        Write(base / "outside" / "SECRET.TXT", "beside the drive");
        fs::create_directory_symlink("../OTHER", home / "LINK");
        fs::create_directory_symlink("../../outside", home / "AWAY");
        ResetHome();

        map = std::make_unique<host::HostMemoryMap>(memory, settings);
        module = std::make_unique<Module>(memory, map->ModuleSegment());
        host::WriteServiceSlots(memory, *map, settings);
        host::WriteLineValues(memory, *map, settings, kLine);
        dos::DosConfig config;
        config.drives[2] = dos::DriveConfig{drive, false, "FUZZ", 0};
        config.tablesSegment = kDosTablesSegment;
        config.environmentSegment = map->EnvironmentSegment();
        dos = std::make_unique<dos::Dos>(memory, config);
        before = Snapshot();
    }

    static void Write(const fs::path& file, const std::string& content) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
    }

    // The files directly in the home directory are the caller's to change;
    // each input starts with the same ones.
    void ResetHome() {
        for (const auto& entry : fs::directory_iterator(home))
            if (!entry.is_symlink() && entry.is_regular_file()) fs::remove(entry.path());
        Write(home / "A.TXT", "a");
        Write(home / "B.TXT", "bb");
        Write(home / "README", "r");
    }

    // Everything but the regular files directly in the home directory.
    std::vector<std::string> Snapshot() const {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
            const fs::directory_entry& entry = *it;
            bool inHome = entry.path().parent_path() == home;
            if (inHome && !entry.is_symlink() && entry.is_regular_file()) continue;
            std::string line = fs::relative(entry.path(), base).string();
            if (entry.is_symlink()) {
                line += " -> " + fs::read_symlink(entry.path()).string();
                it.disable_recursion_pending();
            } else if (entry.is_regular_file()) {
                line += " " + std::to_string(entry.file_size());
                std::ifstream in(entry.path(), std::ios::binary);
                line += " " + std::string(std::istreambuf_iterator<char>(in), {});
            }
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string Text(const uint8_t* text, size_t capacity) {
    const void* end = std::memchr(text, 0, capacity);
    if (end == nullptr) Fault("unterminated text in the line's state");
    return std::string(reinterpret_cast<const char*>(text));
}

void CheckState(const LineState& line) {
    const ShellLineState& state = line.shell;
    if (Text(state.paths.homeDir, sizeof state.paths.homeDir) != kHome) Fault("home directory changed");
    if (Text(state.paths.currentDir, sizeof state.paths.currentDir) != kHome)
        Fault("current directory left home", Text(state.paths.currentDir, sizeof state.paths.currentDir));
    if (state.paths.accessLevel != kLevelHomeOnly || state.shell.featureMask != kFeatureFiles) Fault("rights changed");
    if (state.paths.listingMode != 0) Fault("listing mode left on");
    if (line.output.outputHook != nullptr) Fault("output hook left installed");
    Text(state.promptText, sizeof state.promptText);
    for (const auto& dir : state.paths.driveDirs) Text(dir, sizeof dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Playground play;
    if (size == 0) return 0;

    std::fill(play.udata.begin(), play.udata.end(), uint8_t{0});
    FuzzHost host;
    host.dos = play.dos.get();
    ModuleSession line = SessionFor(host, play.memory, play.module->Shared(), play.udata, play.map->ModuleSegment());
    LineState& state = line.state;
    ShellSession s = line.Shell();
    state.output.session = &line;
    std::memcpy(state.shell.promptText, "$p $g", 6);

    ImportHostInfo(s);
    ReadCountry(s);
    state.module.optText.Assign("C:\\HOME /L");
    OptData opt = ParseOptData(state.module.optText.data());
    EnterShell(s, opt.rights, state.module.optText.data(), opt.paramLength);
    CheckState(state);

    size_t keyCount = std::min<size_t>(data[0] & 0x1F, size - 1);
    host.keys.assign(data + 1, data + 1 + keyCount);
    const uint8_t* rest = data + 1 + keyCount;
    size_t restSize = size - 1 - keyCount;

    size_t lines = 0;
    size_t start = 0;
    try {
        while (start <= restSize && lines < kMaxCommandLines) {
            size_t end = start;
            while (end < restSize && rest[end] != '\n') ++end;
            size_t n = std::min<size_t>(end - start, sizeof state.input.lineBuffer);
            std::memcpy(state.input.lineBuffer, rest + start, n);
            ExecuteLine(s, static_cast<uint8_t>(std::min<size_t>(n, 255)));
            CheckState(state);
            ++lines;
            start = end + 1;
        }
        // A batch file started by a line is not run here; close it.
        if (state.shell.shell.batchActive != 0) EndBatchFile(s);
    } catch (const LineDropped&) {
        // The caller ran out of keys: the host aborts the line, which closes
        // what the command held open.
        play.module->Abort(host, play.udata);
    }
    play.dos->EndLine(kLine);

    if (play.Snapshot() != play.before) Fault("something outside the home directory changed");
    play.ResetHome();
    return 0;
}
