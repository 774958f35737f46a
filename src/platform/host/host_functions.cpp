#include "platform/host/host_functions.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/caller_record.h"
#include "platform/host/host.h"
#include "platform/host/line_status.h"
#include "platform/memory/ascii.h"

namespace kesto::host {

namespace {

constexpr uint8_t kShutdownAfterLogoff = 0x01;

// One line of host text, ended as a message (the host's line break follows).
void PrintLine(LineServices& line, std::string text) {
    text.push_back('\0');
    line.PrintHostText(reinterpret_cast<const uint8_t*>(text.data()));
}

const char* StateText(uint8_t state) {
    switch (state) {
        case 0: return "Down";
        case 1: return "Idle";
        case 2: return "Logging on";
        case 3: return "On";
        case 4: return "In a function";
        case 5: return "In KESTO";
        default: return "Busy";
    }
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string CallerName(HostMemory& memory, FarPtr record) {
    std::string name;
    for (uint16_t i = 0; i < 30; ++i) {
        uint8_t c = memory.Byte(record + static_cast<uint16_t>(caller::kName + i));
        if (c == 0) break;
        name += static_cast<char>(c);
    }
    return name;
}

// A name the host may open: a plain file name of the text folder, nothing
// that could reach elsewhere.
bool PlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Takes back a prompt the host left open: the cursor goes to the start of
// its row and blanks cover it, so what follows starts on a clean row.
void WipePrompt(LineServices& line, size_t width) { line.Send("\r" + std::string(width, ' ') + "\r"); }

// The end of a function's text. The caller reads it before anything else is
// drawn: DOVORN clears the screen for its banner as soon as the function
// returns, the editor redraws its text.
void AwaitKey(LineServices& line) {
    static const uint8_t kPrompt[] = "\r- Press Any Key -\x80";
    line.PrintHostText(kPrompt);
    line.ReadKey();
    WipePrompt(line, sizeof kPrompt - 3);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(static_cast<uint8_t>(a[i])) != AsciiUpper(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
}

}  // namespace

bool HostFunctions::Run(LineServices& line, uint16_t function, std::string_view parameter) {
    switch (function) {
        case kHostShowFile: return ShowFile(line, parameter);
        case kHostLogoff: line.Line().logoffRequested = true; return true;
        case kHostWhoIsOn:
            WhoIsOn(line);
            AwaitKey(line);
            return true;
        case kHostDownload: transfer_.Download(line, parameter); return true;
        case kHostUploadFile: transfer_.Upload(line, parameter, UploadKind::OneFile); return true;
        case kHostUploadList: transfer_.Upload(line, parameter, UploadKind::IntoFolder); return true;
        case kHostRemoteConsole: return ShutDown(line, parameter);
        default: return false;
    }
}

// Every line of the system: its number, the caller on it or the line's
// state, and what the caller is doing.
void HostFunctions::WhoIsOn(LineServices& line) {
    Host& host = line.GetHost();
    const HostMemoryMap& map = host.Map();
    PrintLine(line, "\rLine  Caller                          Activity");
    PrintLine(line, "----  ------------------------------  --------------------");
    for (int n = 0; n <= host.Options().settings.highestLine && n < kMaxLines; ++n) {
        uint8_t state = host.Memory().Byte(map.LineRecord(n) + linerecord::kState);
        bool callerOn = state >= static_cast<uint8_t>(LineState::LoggedOn);
        std::string who =
            callerOn ? CallerName(host.Memory(), map.CallerRecord(n)) : "(" + LowerCase(StateText(state)) + ")";
        std::string activity;
        if (callerOn) activity = host.Line(n).activity.empty() ? StateText(state) : host.Line(n).activity;
        char row[96];
        std::snprintf(row, sizeof row, "%4d  %-30.30s  %s", n, who.c_str(), activity.c_str());
        std::string text = row;
        text.erase(text.find_last_not_of(' ') + 1);
        PrintLine(line, std::move(text));
    }
}

bool HostFunctions::ShutDown(LineServices& line, std::string_view parameter) {
    std::deque<KeyEntry>& keys = line.Line().keys;
    const bool queued =
        keys.size() >= 2 && AsciiUpper(static_cast<uint8_t>(keys[0].code)) == 'R' && keys[1].code == '2';
    if (!EqualsIgnoringCase(parameter, "/Q") && !queued) return false;
    if (!stopHost) return false;
    if (queued) keys.erase(keys.begin(), keys.begin() + 2);
    Host& host = line.GetHost();
    FarPtr flags = host.Map().ShutdownFlags();
    host.Memory().SetByte(flags, static_cast<uint8_t>(host.Memory().Byte(flags) | kShutdownAfterLogoff));
    host.Log().Line(line.Number(), "the system shuts down from the console");
    stopHost();
    // The console's invocation ends here: nothing follows a shutdown.
    host.DropLine(line.Number());
    return true;
}

bool HostFunctions::ShowFile(LineServices& line, std::string_view name) {
    std::filesystem::path file;
    if (name.empty() || EqualsIgnoringCase(name, helpFile_.filename().string())) {
        file = helpFile_;
    } else if (PlainFileName(name) && !textFolder_.empty()) {
        file = textFolder_ / std::string(name);
    } else {
        return false;
    }
    // Only regular files, and not through a link at the last step: a link in
    // the text folder must not lead back to the userlog or the hashes.
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    bool regular = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (fd >= 0) close(fd);
    // A stream never opened is not in a failed state: test both.
    std::ifstream in;
    if (regular) in.open(file, std::ios::binary);
    if (!regular || !in.is_open()) {
        std::string text = "\r";
        text.append(name).append(" is not available.");
        PrintLine(line, std::move(text));
        AwaitKey(line);
        return true;
    }
    Host& host = line.GetHost();
    uint8_t more = host.Memory().Byte(host.Map().CallerRecord(line.Number()) + caller::kMore);
    int page = more == 0 ? caller::kDefaultPagingLines : more;
    int shown = 0;
    std::string text;
    bool another = static_cast<bool>(std::getline(in, text));
    while (another) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        PrintLine(line, text);
        // A page ends in "-more-" only when another line follows: the file's
        // end has its own wait below.
        another = static_cast<bool>(std::getline(in, text));
        if (!another || ++shown % page != 0) continue;
        static const uint8_t kMore[] = "-more- \x80";
        line.PrintHostText(kMore);
        uint8_t key = static_cast<uint8_t>(line.ReadKey());
        WipePrompt(line, sizeof kMore - 2);
        // Stopping here is the caller's own choice: no further wait.
        if (key == 0x03 || key == 0x1B || key == 'n' || key == 'N') return true;
    }
    AwaitKey(line);
    return true;
}

}  // namespace kesto::host
