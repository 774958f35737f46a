#include "platform/host/file_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/dos_functions.h"
#include "frame/find_record.h"
#include "platform/dos/dos_names.h"
#include "platform/host/host.h"
#include "platform/host/pty_process.h"

namespace kesto::host {

namespace fs = std::filesystem;

namespace {

// What DOS reads and writes at a time, as COPY moves it.
constexpr uint16_t kChunkBytes = 0xF000;
// What one turn of the relay moves towards the caller before others run.
constexpr size_t kBytesPerTurn = 64 * 1024;
constexpr uint8_t kDirectoryAttribute = 0x10;
// After a transfer the caller's program reads the protocol's last bytes and
// ends; text sent before then would land in its input, so the line rests
// until the caller has been quiet this long (at most kSettleRounds times).
constexpr Scheduler::Ticks kSettleTicks = 50;
constexpr int kSettleRounds = 6;
// How often a waiting relay looks whether the program has ended.
constexpr Scheduler::Ticks kExitCheckTicks = 5;

bool IsListDelimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The last component of a DOS path.
std::string_view LastName(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The part before the first blank, and what follows it, if it is the switch.
std::optional<std::string_view> PathBefore(std::string_view parameter, std::string_view switchText) {
    size_t blank = parameter.find(' ');
    if (blank == 0 || blank == std::string_view::npos) return std::nullopt;
    std::string_view rest = parameter.substr(blank + 1);
    if (Upper(rest).rfind(switchText, 0) != 0) return std::nullopt;
    return parameter.substr(0, blank);
}

// A name the client chose, safe to show: control bytes (which could move the
// cursor or start an escape sequence) are shown as "?".
std::string Printable(std::string_view name) {
    std::string shown(name.substr(0, 64));
    for (char& c : shown) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return shown;
}

// A line of the host's own text for the caller, ended as a message.
void Tell(LineServices& line, std::string text) {
    text.insert(text.begin(), '\r');
    text.push_back('\0');
    line.PrintHostText(reinterpret_cast<const uint8_t*>(text.data()));
}

// The few DOS calls the transfers make, for the line, through the DOS
// stand-in: it resolves every path beneath its drive. They are made straight
// to it, so that a caller who has dropped still has his files closed.
class LineDos {
public:
    explicit LineDos(LineServices& line) : line_(line) {}

    std::optional<uint16_t> Open(const std::string& path) {
        DosRegisters regs = Call(DosFunction::OpenFile, static_cast<uint8_t>(OpenAccess::Read), path);
        return regs.carry ? std::nullopt : std::optional<uint16_t>(regs.ax);
    }
    // Bytes read, 0 at the end; nullopt on an error.
    std::optional<uint16_t> Read(uint16_t handle, uint8_t* buffer, uint16_t length) {
        DosRegisters regs = Registers(DosFunction::ReadFile, 0);
        regs.bx = handle;
        regs.cx = length;
        regs.dsDx = buffer;
        Call(regs);
        return regs.carry ? std::nullopt : std::optional<uint16_t>(std::min(regs.ax, length));
    }
    bool Write(uint16_t handle, const uint8_t* data, uint16_t length) {
        DosRegisters regs = Registers(DosFunction::WriteFile, 0);
        regs.bx = handle;
        regs.cx = length;
        regs.dsDx = const_cast<uint8_t*>(data);
        Call(regs);
        return !regs.carry && regs.ax == length;
    }
    void Close(uint16_t handle) {
        DosRegisters regs = Registers(DosFunction::CloseFile, 0);
        regs.bx = handle;
        Call(regs);
    }
    // The attributes of what the path names; nullopt when nothing is there.
    std::optional<uint16_t> Attributes(const std::string& path) {
        DosRegisters regs = Call(DosFunction::FileAttributes, static_cast<uint8_t>(AttributeOp::Get), path);
        return regs.carry ? std::nullopt : std::optional<uint16_t>(regs.cx);
    }
    // The names of the plain files a pattern matches, in directory order.
    std::vector<std::string> Matches(const std::string& pattern) {
        // The search lives in a transfer area of its own; the module names
        // its own area again before each of its searches.
        uint8_t record[find_record::kSize] = {};
        DosRegisters area = Registers(DosFunction::SetTransferArea, 0);
        area.dsDx = record;
        Call(area);
        std::vector<std::string> names;
        DosRegisters regs = Call(DosFunction::FindFirst, 0, pattern);
        while (!regs.carry) {
            names.emplace_back(reinterpret_cast<const char*>(record + find_record::kName));
            regs = Registers(DosFunction::FindNext, 0);
            Call(regs);
        }
        return names;
    }
    // A temporary beside path that Commit puts in its place.
    std::optional<uint16_t> CreateReplacement(const std::string& path) {
        DosRegisters regs = Call(DosFunction::ReplaceFile, static_cast<uint8_t>(ReplaceOp::Create), path);
        return regs.carry ? std::nullopt : std::optional<uint16_t>(regs.ax);
    }
    bool Commit(uint16_t handle, const std::string& path) { return Replace(ReplaceOp::Commit, handle, path); }
    void Discard(uint16_t handle, const std::string& path) { Replace(ReplaceOp::Discard, handle, path); }

private:
    void Call(DosRegisters& regs) { line_.GetHost().Dos().Call(static_cast<uint8_t>(line_.Number()), regs); }
    static DosRegisters Registers(DosFunction function, uint8_t al) {
        DosRegisters regs;
        regs.SetAh(static_cast<uint8_t>(function));
        regs.SetAl(al);
        return regs;
    }
    DosRegisters Call(DosFunction function, uint8_t al, const std::string& path) {
        DosRegisters regs = Registers(function, al);
        regs.dsDx = reinterpret_cast<uint8_t*>(const_cast<char*>(path.c_str()));
        Call(regs);
        return regs;
    }
    bool Replace(ReplaceOp op, uint16_t handle, const std::string& path) {
        DosRegisters regs = Registers(DosFunction::ReplaceFile, static_cast<uint8_t>(op));
        regs.bx = handle;
        regs.dsDx = reinterpret_cast<uint8_t*>(const_cast<char*>(path.c_str()));
        Call(regs);
        return !regs.carry;
    }

    LineServices& line_;
};

// A folder of the host's own for one transfer, removed with all it holds.
class PrivateFolder {
public:
    explicit PrivateFolder(const fs::path& parent) {
        std::error_code error;
        fs::path base = parent.empty() ? fs::temp_directory_path(error) : parent;
        fs::create_directories(base, error);
        std::string pattern = (base / "kesto-transfer-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The line in binary mode for as long as the object lives, and the
// pseudo-terminal no longer watched after it.
class BinaryLine {
public:
    explicit BinaryLine(LineServices& line) : line_(line), terminal_(line.Line().terminal) {
        binary_ = terminal_ != nullptr && terminal_->SetDataMode(term::DataMode::Binary);
    }
    ~BinaryLine() {
        line_.GetHost().Watch(line_.Number(), {});
        if (binary_) terminal_->SetDataMode(term::DataMode::Text);
    }
    BinaryLine(const BinaryLine&) = delete;
    BinaryLine& operator=(const BinaryLine&) = delete;
    bool Binary() const { return binary_; }

private:
    LineServices& line_;
    term::Terminal* terminal_;
    bool binary_ = false;
};

enum class Outcome : uint8_t { Completed, Failed, TimedOut };

const char* OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Completed: return "completed";
        case Outcome::TimedOut: return "not completed (no progress)";
        default: return "not completed";
    }
}

// Relays bytes between the program and the caller's line until the program
// ends or no byte moves for the time-out. The line gives up the baton
// whenever it waits, and after each turn's share of bytes.
Outcome Relay(LineServices& line, PtyProcess& program, Scheduler::Ticks timeoutTicks) {
    Host& host = line.GetHost();
    HostLine& state = line.Line();
    term::Terminal& terminal = *state.terminal;
    std::vector<uint8_t> toProgram;
    std::vector<uint8_t> buffer(16 * 1024);
    Scheduler::Ticks lastProgress = host.GetScheduler().Now();
    for (;;) {
        bool progress = false;
        while (!state.keys.empty()) {
            toProgram.push_back(static_cast<uint8_t>(state.keys.front().code));
            state.keys.pop_front();
        }
        if (!toProgram.empty()) {
            size_t taken = program.Write(toProgram);
            toProgram.erase(toProgram.begin(), toProgram.begin() + static_cast<ptrdiff_t>(taken));
            progress = progress || taken > 0;
        }
        const bool ended = program.Exited().has_value();
        size_t sent = 0;
        while (sent < kBytesPerTurn && !terminal.Backlogged()) {
            size_t n = program.Read(buffer);
            if (n == 0) break;
            if (!terminal.Send({buffer.data(), n})) {
                host.DropLine(line.Number());
                throw LineDropped{};
            }
            sent += n;
        }
        progress = progress || sent > 0;
        if (ended && program.OutputEnded()) break;

        Scheduler::Ticks now = host.GetScheduler().Now();
        if (progress) lastProgress = now;
        if (now - lastProgress >= timeoutTicks) return Outcome::TimedOut;
        if (sent > 0 && (sent >= kBytesPerTurn || ended)) {
            line.Yield();
            continue;
        }
        // Wait for the program's output (while the caller takes more), for
        // room for what the caller sent, or for the caller's next bytes.
        const bool backlogged = terminal.Backlogged();
        std::vector<pollfd> fds;
        if (!backlogged && !program.OutputEnded()) fds.push_back({program.OutputFd(), POLLIN, 0});
        if (!toProgram.empty()) fds.push_back({program.MasterFd(), POLLOUT, 0});
        host.Watch(line.Number(), fds);
        auto ready = [&state, &terminal, &fds, backlogged] {
            if (!state.keys.empty() || (backlogged && !terminal.Backlogged())) return true;
            return !fds.empty() && poll(fds.data(), fds.size(), 0) > 0;
        };
        line.WaitUntil(ready, std::min(lastProgress + timeoutTicks - now, kExitCheckTicks));
    }
    const Outcome outcome = program.Exited() == 0 ? Outcome::Completed : Outcome::Failed;
    // The caller's program may send its last bytes again before it ends.
    for (int round = 0; round < kSettleRounds; ++round) {
        state.keys.clear();
        if (!line.WaitUntil([&state] { return !state.keys.empty(); }, kSettleTicks)) break;
    }
    state.keys.clear();
    return outcome;
}

// True when the line can carry a transfer; the caller is told when not.
bool CarriesTransfers(LineServices& line) {
    term::Terminal* terminal = line.Line().terminal;
    if (terminal != nullptr && terminal->CarriesBinary()) return true;
    Tell(line, "File transfers need a telnet line.");
    return false;
}

// Runs the program on the line, binary both ways.
Outcome RunOnLine(LineServices& line, const std::vector<std::string>& argv, const fs::path& folder,
                  Scheduler::Ticks timeoutTicks) {
    BinaryLine binary(line);
    if (!binary.Binary()) return Outcome::Failed;
    PtyProcess program;
    if (std::string error = program.Start(argv, folder); !error.empty()) {
        line.GetHost().Log().Line(line.Number(), "transfer: " + error);
        return Outcome::Failed;
    }
    // Keys typed before the transfer are the shell's, not the protocol's.
    line.Line().keys.clear();
    return Relay(line, program, timeoutTicks);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

void LogTransfer(LineServices& line, std::string_view what, const std::vector<std::string>& names, uint64_t bytes,
                 std::string_view outcome) {
    std::string text(what);
    text += " " + (names.empty() ? std::string("(no file)") : Joined(names)) + ": " + std::to_string(names.size()) +
            (names.size() == 1 ? " file, " : " files, ") + std::to_string(bytes) + " bytes, " + std::string(outcome);
    line.GetHost().Log().Line(line.Number(), text);
}

// Copies a file of the drive into the private folder; its size, or nullopt
// when DOS could not read it.
std::optional<uint64_t> CopyOut(LineServices& line, LineDos& dos, const std::string& path, const fs::path& to) {
    std::optional<uint16_t> handle = dos.Open(path);
    if (!handle) return std::nullopt;
    int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    uint64_t size = 0;
    bool good = fd >= 0;
    std::vector<uint8_t> buffer(kChunkBytes);
    auto closeBoth = [&] {
        dos.Close(*handle);
        if (fd >= 0) close(fd);
    };
    try {
        while (good) {
            std::optional<uint16_t> n = dos.Read(*handle, buffer.data(), kChunkBytes);
            if (!n) good = false;
            if (!good || *n == 0) break;
            good = write(fd, buffer.data(), *n) == *n;
            size += *n;
            line.Yield();
        }
    } catch (const LineDropped&) {
        closeBoth();
        throw;
    }
    closeBoth();
    if (!good) return std::nullopt;
    return size;
}

// Puts a received file on the drive under path: through a temporary beside
// it, renamed over it only once every byte is written.
bool Land(LineServices& line, LineDos& dos, const fs::path& from, const std::string& path) {
    int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::optional<uint16_t> handle = dos.CreateReplacement(path);
    bool good = handle.has_value();
    std::vector<uint8_t> buffer(kChunkBytes);
    try {
        while (good) {
            ssize_t n = read(fd, buffer.data(), buffer.size());
            if (n <= 0) {
                good = n == 0;
                break;
            }
            good = dos.Write(*handle, buffer.data(), static_cast<uint16_t>(n));
            line.Yield();
        }
    } catch (const LineDropped&) {
        close(fd);
        dos.Discard(*handle, path);
        throw;
    }
    close(fd);
    if (!handle) return false;
    if (good) return dos.Commit(*handle, path);
    dos.Discard(*handle, path);
    return false;
}

struct Received {
    fs::path file;
    std::string name;  // as the client sent it
    uint64_t size = 0;
};

// What rz left in the folder: regular files only, by name (rz gives each
// the sender's times, so nothing on the disk tells the order they came in).
std::vector<Received> ReceivedFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, Received>> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string name = entry.path().filename().string();
        found.push_back({name, Received{entry.path(), name, static_cast<uint64_t>(st.st_size)}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Received> files;
    for (auto& [time, file] : found) files.push_back(std::move(file));
    return files;
}

}  // namespace

std::string JoinDosPath(std::string_view dir, std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') {
        if (name.size() >= 3 && name[2] == '\\') return std::string(name);
        std::string_view rest = name.substr(2);
        if (!dir.empty() && Upper(dir.substr(0, 1)) == Upper(name.substr(0, 1))) return JoinDosPath(dir, rest);
        return std::string(name.substr(0, 2)) + "\\" + std::string(rest);
    }
    if (!name.empty() && name[0] == '\\') return std::string(dir.substr(0, 2)) + std::string(name);
    std::string path(dir);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + std::string(name);
}

std::optional<DownloadRequest> ParseDownload(std::string_view parameter) {
    std::optional<std::string_view> dir = PathBefore(parameter, "/NL /I:\"");
    if (!dir) return std::nullopt;
    std::string_view list = parameter.substr(dir->size() + 1 + 8);
    if (list.empty() || list.back() != '"') return std::nullopt;
    list.remove_suffix(1);
    DownloadRequest request;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsListDelimiter(list[i])) ++i;
        size_t start = i;
        while (i < list.size() && !IsListDelimiter(list[i])) ++i;
        if (i > start) request.paths.push_back(JoinDosPath(*dir, list.substr(start, i - start)));
    }
    if (request.paths.empty()) return std::nullopt;
    return request;
}

std::optional<std::string> ParseUpload(std::string_view parameter, UploadKind kind) {
    std::optional<std::string_view> path = PathBefore(parameter, kind == UploadKind::OneFile ? "/F" : "/M");
    if (!path) return std::nullopt;
    return std::string(*path);
}

std::optional<std::string> UploadName(std::string_view clientName) {
    if (clientName.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    std::optional<dos::AliasBasis> basis = dos::AliasBasisFor(clientName);
    if (!basis || basis->name.empty()) return std::nullopt;
    std::string text = basis->name.substr(0, 8);
    if (!basis->extension.empty()) text += "." + basis->extension.substr(0, 3);
    std::optional<dos::Name83> name = dos::ParseName(text);
    if (!name || dos::IsDeviceName(*name)) return std::nullopt;
    return name->Text();
}

void FileTransfer::Download(LineServices& line, std::string_view parameter) {
    if (!CarriesTransfers(line)) return;
    std::optional<DownloadRequest> request = ParseDownload(parameter);
    if (!request) {
        Tell(line, "Nothing to send.");
        return;
    }
    PrivateFolder folder(settings_.workFolder);
    if (!folder.Made()) {
        Tell(line, "The host cannot send files now.");
        return;
    }
    LineDos dos(line);
    std::vector<std::string> paths;
    for (const std::string& path : request->paths) {
        std::string_view name = LastName(path);
        if (name.find_first_of("*?") == std::string_view::npos) {
            paths.push_back(path);
            continue;
        }
        std::vector<std::string> found = dos.Matches(path);
        if (found.empty()) Tell(line, Upper(name) + ": no such file.");
        std::string within = path.substr(0, path.size() - name.size());
        for (const std::string& match : found) paths.push_back(within + match);
    }
    std::vector<std::string> sent;
    std::vector<std::string> names;
    uint64_t bytes = 0;
    for (const std::string& path : paths) {
        std::string name = Upper(LastName(path));
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            Tell(line, name + ": a file of that name is sent already.");
            continue;
        }
        std::optional<uint16_t> attributes = dos.Attributes(path);
        std::optional<uint64_t> size;
        if (attributes && (*attributes & kDirectoryAttribute) == 0)
            size = CopyOut(line, dos, path, folder.Path() / name);
        if (!size) {
            Tell(line, name + ": no such file.");
            continue;
        }
        sent.push_back(path);
        names.push_back(name);
        bytes += *size;
    }
    if (names.empty()) return;
    Tell(line, "Sending " + std::to_string(names.size()) + (names.size() == 1 ? " file" : " files") + ", " +
                   std::to_string(bytes) + " bytes, by ZMODEM.\rStart your download now if it does not start.");
    std::vector<std::string> argv{settings_.sendProgram, "-b", "-q", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    Outcome outcome = Outcome::Failed;
    try {
        outcome = RunOnLine(line, argv, folder.Path(), settings_.timeoutTicks);
    } catch (const LineDropped&) {
        LogTransfer(line, "download", sent, bytes, "not completed (caller dropped)");
        throw;
    }
    LogTransfer(line, "download", sent, outcome == Outcome::Completed ? bytes : 0, OutcomeText(outcome));
    Tell(line, outcome == Outcome::Completed ? "Transfer complete." : "The transfer did not complete.");
}

void FileTransfer::Upload(LineServices& line, std::string_view parameter, UploadKind kind) {
    if (!CarriesTransfers(line)) return;
    std::optional<std::string> target = ParseUpload(parameter, kind);
    if (!target) {
        Tell(line, "Nothing to receive.");
        return;
    }
    LineDos dos(line);
    auto exists = [&dos](const std::string& path) { return dos.Attributes(path).has_value(); };
    if (kind == UploadKind::OneFile && !settings_.replaceExisting && exists(*target)) {
        Tell(line, Upper(LastName(*target)) + " exists already; nothing received.");
        LogTransfer(line, "upload", {*target}, 0, "refused (the file exists)");
        return;
    }
    PrivateFolder folder(settings_.workFolder);
    if (!folder.Made()) {
        Tell(line, "The host cannot receive files now.");
        return;
    }
    Tell(line, "Ready to receive by ZMODEM. Start your upload now.");
    // Restricted twice: no absolute names, no "..", no folders, no dot-files.
    const std::vector<std::string> argv{settings_.receiveProgram, "-b", "-q", "-E", "-R", "-R"};
    Outcome outcome = Outcome::Failed;
    try {
        outcome = RunOnLine(line, argv, folder.Path(), settings_.timeoutTicks);
    } catch (const LineDropped&) {
        LogTransfer(line, "upload", {}, 0, "not completed (caller dropped)");
        throw;
    }
    std::vector<std::string> stored;
    uint64_t bytes = 0;
    // A transfer that did not complete keeps nothing: its last file may be cut.
    std::vector<Received> files =
        outcome == Outcome::Completed ? ReceivedFiles(folder.Path()) : std::vector<Received>{};
    for (const Received& file : files) {
        std::string path;
        if (kind == UploadKind::OneFile) {
            if (!stored.empty()) {
                Tell(line, Printable(file.name) + ": one file was asked for; not stored.");
                continue;
            }
            path = *target;
        } else {
            std::optional<std::string> name = UploadName(file.name);
            if (!name) {
                Tell(line, Printable(file.name) + ": not a valid file name; not stored.");
                continue;
            }
            path = JoinDosPath(*target, *name);
        }
        std::string shown = Upper(LastName(path));
        if (!settings_.replaceExisting && exists(path)) {
            Tell(line, shown + " exists already; not stored.");
            continue;
        }
        if (!Land(line, dos, file.file, path)) {
            Tell(line, shown + " could not be stored.");
            continue;
        }
        Tell(line, shown + " received, " + std::to_string(file.size) + " bytes.");
        stored.push_back(path);
        bytes += file.size;
    }
    LogTransfer(line, "upload", stored, bytes, OutcomeText(outcome));
    if (outcome != Outcome::Completed) {
        Tell(line, "The transfer did not complete; nothing was stored.");
    } else if (files.empty()) {
        Tell(line, "No file was received.");
    }
}

}  // namespace kesto::host
