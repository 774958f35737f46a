// TYPE path [/P]: a text file on the caller's screen, up to its first ^Z,
// optionally a page at a time.
#include "shell/copy/commands_copy.h"
#include "shell/copy/type_text.h"
#include "shell/loop/arguments.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/file_calls.h"
#include "shell/paths/paths.h"
#include "termio/block_file.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kFormFeed = 0x0C;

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
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) {
        PrintConst(s, msg::kInvalidParameterCount);
        return Next::Continue;
    }
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidParameter);
    std::string_view name = NextWord(cursor).value_or(std::string_view{});
    if (cursor.delimiter != 0 && cursor.delimiter != '/') return ShowAndContinue(s, msg::kInvalidParameter);
    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, ZeroTerminated(name).text, path);
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (built == ArgumentPath::Wildcards) return ShowAndContinue(s, msg::kInvalidParameter);
    // Every word after the name is a switch; one starting with P pages.
    while (std::optional<std::string_view> word = NextWord(cursor)) {
        if (!word->empty() && AsciiUpper(static_cast<uint8_t>((*word)[0])) == 'P') c.text.paging = true;
    }
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;
    if (!Confined(s, path)) return Next::ContinueQuietly;

    ProbeResult probe = ProbePath(s, path);
    if (probe.kind != ProbeKind::Found || probe.IsDirectory()) return ShowAndContinue(s, msg::kFileNotFound);
    DosResult<uint16_t> opened = OpenForReading(s, path);
    if (!opened.Ok()) return ShowAndContinue(s, msg::kFileNotFound);
    c.sourceHandle = *opened;
    s.state.shell.abortHook = &CloseTypedFile;
    if (c.text.paging) {
        PrintChar(s, kFormFeed);
        LoadPageLines(s);
    }

    // Read as COPY reads between files: large chunks through a buffer on
    // the line's own stack.
    uint8_t chunk[kFileChunkSize];
    for (;;) {
        s.host.Yield();
        DosResult<uint16_t> read = ReadHandle(s, c.sourceHandle, chunk, kFileChunkSize);
        if (read.Error() != DosError::None || *read == 0) break;
        TextResult result = TypeText(s, chunk, *read, TextMode::Ascii);
        if (result == TextResult::Aborted) {
            CloseTypedFile(s);
            PrintConst(s, msg::kBreak);
            sh.breakSeen = true;
            return Next::ContinueQuietly;
        }
        if (result == TextResult::EndOfText) break;
    }
    CloseTypedFile(s);
    return Next::Continue;
}

}  // namespace kesto
