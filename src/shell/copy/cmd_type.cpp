// TYPE path [/P]: a text file on the caller's screen, up to its first ^Z,
// optionally a page at a time.
#include "shell/paths/argument_paths.h"
#include "shell/loop/arguments.h"
#include "shell/copy/commands_copy.h"
#include "shell/paths/file_calls.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/copy/type_text.h"
#include "termio/block_file.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kFormFeed = 0x0C;

Next Quietly(ShellSession& s, const char* message) {
    PrintConst(s, message);
    return Next::ContinueQuietly;
}

// Also the abort hook while the file is open.
void CloseTypedFile(ShellSession& s) {
    CopyState& c = s.state.copy;
    CloseHeldHandle(s, c.sourceHandle);
    s.state.shell.abortHook = nullptr;
}

}  // namespace

Next CmdType(ShellSession& s) {
    ShellState& sh = s.state.shell;
    CopyState& c = s.state.copy;
    c.text.paging = false;
    c.text.column = 0;
    c.text.length = 0;
    c.sourceHandle = 0;
    if (sh.argDelimiter == 0) {
        PrintConst(s, msg::kInvalidParameterCount);
        return Next::Continue;
    }
    if (sh.argDelimiter != ' ') return Quietly(s, msg::kInvalidParameter);
    NextArgument(s);
    if (sh.argDelimiter != 0 && sh.argDelimiter != '/') return Quietly(s, msg::kInvalidParameter);
    std::optional<bool> wildcards = BuildArgumentPath(s, sh.argText, c.sourcePath);
    if (!wildcards) return Next::ContinueQuietly;
    if (*wildcards) return Quietly(s, msg::kInvalidParameter);
    while (NextArgument(s).present)
        if (AsciiUpper(sh.argText[0]) == 'P') c.text.paging = true;
    if (!CheckDrive(s, c.sourcePath[0])) return Next::ContinueQuietly;
    if (!Confined(s, c.sourcePath)) return Next::ContinueQuietly;

    ProbeResult probe = ProbePath(s, c.sourcePath);
    if (probe.kind != ProbeKind::Found || probe.IsDirectory()) return Quietly(s, msg::kFileNotFound);
    HandleResult opened = OpenForReading(s, c.sourcePath);
    if (!opened.ok()) return Quietly(s, msg::kFileNotFound);
    c.sourceHandle = opened.handle;
    s.state.shell.abortHook = &CloseTypedFile;
    if (c.text.paging) {
        PrintChar(s, kFormFeed);
        LoadPageLines(s);
    }

    for (;;) {
        s.host.Yield();
        ByteCount read = ReadHandle(s, c.sourceHandle, c.buffer, kDeviceChunkSize);
        if (read.error != DosError::None || read.count == 0) break;
        TextResult result = TypeText(s, c.buffer, read.count, TextMode::Ascii);
        if (result == TextResult::Aborted) {
            CloseTypedFile(s);
            PrintConst(s, msg::kBreak);
            sh.breakSeen = 1;
            return Next::ContinueQuietly;
        }
        if (result == TextResult::EndOfText) break;
    }
    CloseTypedFile(s);
    return Next::Continue;
}

}  // namespace kesto
