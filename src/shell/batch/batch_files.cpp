// Starting, reading and ending batch files: the command loop's side of the
// batch file processor (shell/batch.h).
#include "shell/batch/batch.h"
#include "shell/batch/batch_lines.h"
#include "shell/commands/prompt.h"
#include "shell/loop/arguments.h"
#include "shell/loop/messages.h"
#include "shell/paths/file_calls.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/block_file.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kBatchExtension[] = ".BAT";

void CloseBatchHandle(ShellSession& s) { CloseHeldHandle(s, s.state.batch.batchHandle); }

// The file name a command line names: the command name, or the typed path
// when it holds a backslash or ":", with .BAT added. False when too long.
bool BatchName(ShellSession& s, uint8_t* name, size_t room) {
    const ShellState& sh = s.state.shell;
    const uint8_t* line = sh.parseCopy;
    size_t start = 0;
    while (line[start] == ' ') ++start;
    size_t end = start;
    bool path = false;
    for (; !IsDelimiter(line[end], Delimiters::Standard); ++end)
        if (line[end] == '\\' || line[end] == ':') path = true;
    size_t n = 0;
    if (path) {
        for (size_t i = start; i < end; ++i) {
            if (n + sizeof kBatchExtension >= room) return false;
            name[n++] = line[i];
        }
    } else {
        for (size_t i = 0; i < kCommandNameLength && sh.commandName[i] != ' '; ++i) name[n++] = sh.commandName[i];
    }
    for (size_t i = 0; i < sizeof kBatchExtension; ++i) name[n++] = kBatchExtension[i];
    return true;
}

// A read failure: the report, and the batch file ends.
std::optional<uint8_t> Failed(ShellSession& s, DosError error) {
    ShowDosErrorAndWait(s, error, s.state.batch.batchPath);
    EndBatchFile(s);
    return std::nullopt;
}

}  // namespace

bool StartBatchFile(ShellSession& s) {
    ShellState& sh = s.state.shell;
    BatchState& b = s.state.batch;
    uint8_t name[kParseCopySize + sizeof kBatchExtension];
    if (!BatchName(s, name, sizeof name)) return false;
    PathBuffer path;
    if (!BuildFullPath(s, name, path).Ok()) return false;
    if (ParseDeviceName(path).kind != DeviceKind::NotDevice) return false;
    if (!CheckConfinement(s, path)) return false;
    DosResult<uint16_t> opened = OpenForReading(s, path);
    if (!opened.Ok()) return false;

    // One batch file at a time: a new one takes the place of the old.
    CloseBatchHandle(s);
    b.batchHandle = *opened;
    b.batchBlock = 0;
    b.batchOffset = 0;
    b.blockLoaded = false;
    path_text::Copy(b.batchPath, path, TextLength(path));
    const uint8_t* typed = sh.parseCopy;
    while (*typed == ' ') ++typed;
    size_t n = TextLength(typed);
    if (n > kMaxCommandLine) n = kMaxCommandLine;
    path_text::Copy(b.invokingLine, typed, n);
    sh.batchActive = true;
    s.state.shell.batchCloser = &EndBatchFile;
    return true;
}

BatchLine ReadBatchLine(ShellSession& s) {
    ShellState& sh = s.state.shell;
    uint8_t* line = s.input.lineBuffer;
    for (;;) {
        // A ^C typed while the batch file runs is dealt with before the
        // next line; other keys wait for whoever reads them.
        if (std::optional<uint8_t> waiting = s.host.PeekKey(); waiting && *waiting == keys::kCtrlC) {
            s.host.ReadKey();
            sh.breakSeen = true;
            BatchBreakCheck(s);
            if (!sh.batchActive) {
                // The prompt shown before the question is gone from view;
                // the caller types the next command after a fresh one.
                ShowPrompt(s);
                return {std::nullopt, true};
            }
        }
        // Each line is read from the file as it now is.
        ForgetBatchBlock(s);
        BuiltLine built = BuildBatchLine(s, line, Parameters::Expand);
        if (built.end == LineEnd::Failed) return {Failed(s, built.error)};
        if (built.end == LineEnd::EndOfFile) {
            EndBatchFile(s);
            return {};
        }
        // Label lines are neither run nor shown.
        if (built.length > 0 && line[0] == ':') continue;
        if (!sh.echoOff) PrintData(s, line);
        s.host.Yield();
        return {built.length};
    }
}

void BatchBreakCheck(ShellSession& s) {
    ShellState& sh = s.state.shell;
    if (!sh.batchActive) {
        sh.breakSeen = false;
        return;
    }
    if (!sh.breakSeen) return;
    sh.breakSeen = false;
    for (;;) {
        PrintConst(s, msg::kTerminateQuestion);
        for (;;) {
            KeyCode key = GetKey(s);
            if (key == keys::kCtrlC) {
                PrintConst(s, msg::kCtrlCShown);
                break;
            }
            if (IsExtended(key) || CharacterOf(key) <= ' ') continue;
            uint8_t typed = CharacterOf(key);
            PrintChar(s, typed);
            uint8_t answer = AsciiUpper(typed);
            if (answer == 'Y') {
                PrintNewLine(s);
                EndBatchFile(s);
                return;
            }
            if (answer == 'N') {
                PrintNewLine(s);
                return;
            }
            break;
        }
    }
}

void EndBatchFile(ShellSession& s) {
    ShellState& sh = s.state.shell;
    CloseBatchHandle(s);
    sh.batchActive = false;
    sh.echoOff = false;
    sh.breakSeen = false;
    s.state.shell.batchCloser = nullptr;
}

void SuspendBatchFile(ShellSession& s) { CloseBatchHandle(s); }

bool ResumeBatchFile(ShellSession& s) {
    BatchState& b = s.state.batch;
    if (!s.state.shell.batchActive) return true;
    DosResult<uint16_t> opened = OpenForReading(s, b.batchPath);
    if (!opened.Ok()) {
        ShowDosErrorAndWait(s, opened.Error(), b.batchPath);
        EndBatchFile(s);
        return false;
    }
    b.batchHandle = *opened;
    b.blockLoaded = false;
    return true;
}

}  // namespace kesto
