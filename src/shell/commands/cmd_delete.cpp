// DEL (ERASE) path [/V]: one file, or every file a pattern or a directory
// names, each confirmed first under /V.
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/file_count.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/dos_calls.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

// NamesAllFiles compares this character for character, so a pattern has to be in this filled-out
// form to bring up the question.
constexpr uint8_t kAllFilesName[] = "????????.???";

// What one DEL run has done so far, shared by DeleteMatches, DeleteOne and Finish. count is kept
// only for patterns; for a single file it stays 0.
struct Deletion {
    bool wildcards = false;
    bool confirm = false;
    bool skipped = false;
    uint16_t count = 0;
};

enum class Step : uint8_t { Done, Stopped };

Next Break(ShellSession& s) {
    PrintConst(s, msg::kBreak);
    // Left set for BatchBreakCheck, which asks whether to end the batch file if one is running.
    s.state.shell.breakSeen = true;
    return Next::ContinueQuietly;
}

bool NamesAllFiles(const uint8_t* path) {
    const uint8_t* last = path + LastComponent(path).offset;
    size_t i = 0;
    for (; kAllFilesName[i] != 0; ++i)
        if (last[i] != kAllFilesName[i]) return false;
    return last[i] == 0;
}

// A path shown as a prompt: the cursor stays after it.
void PrintPrompt(ShellSession& s, const uint8_t* path) {
    uint8_t text[kPathBufferSize + 1];
    size_t n = TextLength(path);
    if (n > kPathBufferSize) n = kPathBufferSize;
    path_text::Copy(text, path, n);
    // The prompt end mark takes the place of the 0, hence the extra byte in the buffer.
    text[n] = kPromptEnd;
    PrintData(s, text);
}

enum class Answer : uint8_t { Yes, No, BrokenOff };

// "Are you sure(Y/N)? " until Y or N; the answer is echoed even under ECHO
// OFF. BrokenOff when the caller broke off with ^C.
Answer AskAllFiles(ShellSession& s) {
    for (;;) {
        PrintConst(s, msg::kAreYouSure);
        std::optional<uint8_t> length = InputCommandLine(s, Echo::On);
        if (!length) return Answer::BrokenOff;
        // Only the first character counts, so "yes" is Y; an empty answer asks again.
        uint8_t first = *length > 0 ? AsciiUpper(s.input.lineBuffer[0]) : 0;
        if (first == 'Y') return Answer::Yes;
        if (first == 'N') return Answer::No;
    }
}

// Deletes one file (asking first under /V). A Next when the command ends here.
std::optional<Next> DeleteOne(ShellSession& s, const uint8_t* path, Deletion& d) {
    if (d.confirm) {
        PrintPrompt(s, path);
        PrintConst(s, msg::kDeleteQuestion);
        for (;;) {
            KeyCode key = GetKey(s);
            if (key == keys::kCtrlC) return Break(s);
            // Extended keys become 0, so their character byte cannot pass for an answer. Keys
            // other than Y, N and ^C are ignored without echo.
            uint8_t answer = IsExtended(key) ? 0 : AsciiUpper(CharacterOf(key));
            if (answer == 'Y') {
                PrintChar(s, 'Y');
                PrintNewLine(s);
                break;
            }
            if (answer == 'N') {
                PrintChar(s, 'N');
                PrintNewLine(s);
                d.skipped = true;
                // DeleteMatches counted this file before the question, so N takes it back. A
                // single file was never counted, and lowering its 0 would wrap to 65535.
                if (d.wildcards) --d.count;
                return std::nullopt;
            }
        }
    }
    if (!Confined(s, path)) return Next::ContinueQuietly;
    // A failure ends the whole command: later matches are not tried and no count is printed.
    if (DeleteFile(s, path) != DosError::None) return ShowAndContinue(s, msg::kFileNotFound);
    return std::nullopt;
}

std::optional<Next> DeleteMatches(ShellSession& s, const uint8_t* pattern, Deletion& d) {
    s.host.Yield();
    PathBuffer match;
    // With this attribute DOS returns directories along with ordinary files, so the loop has to
    // pass over them.
    DosError error = FindFirst(s, pattern, kAttrDirectory);
    while (error == DosError::None) {
        if ((FoundAttributes(s) & kAttrDirectory) == 0) {
            if (!ReplaceLastName(pattern, FoundName(s), match)) return ShowAndContinue(s, msg::kFileNotFound);
            ++d.count;
            if (std::optional<Next> end = DeleteOne(s, match, d)) return end;
        }
        s.host.Yield();
        error = FindNext(s);
    }
    return std::nullopt;
}

Next Finish(ShellSession& s, const Deletion& d) {
    // Three matches with one N report 2, and a single file answered N reports 0. A single file
    // deleted prints nothing, and a pattern that met no file is reported as not found.
    if (d.skipped || (d.wildcards && d.count > 0)) {
        PrintFileCount(s, d.count, msg::kFilesDeleted);
    } else if (d.wildcards) {
        return ShowAndContinue(s, msg::kFileNotFound);
    }
    return Next::Continue;
}

}  // namespace

Next CmdDel(ShellSession& s) {
    Deletion d;
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) {
        PrintConst(s, msg::kInvalidParameterCount);
        return Next::Continue;
    }
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidParameter);
    WordText name = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    // Only a switch or the end of the line may follow the name, so "DEL A.TXT B.TXT" is refused
    // before anything is deleted.
    if (cursor.delimiter != 0 && cursor.delimiter != '/') return ShowAndContinue(s, msg::kInvalidParameter);

    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, name.text, path);
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    d.wildcards = built == ArgumentPath::Wildcards;
    // Every word after the name is a switch; one starting with V asks first.
    while (std::optional<std::string_view> word = NextWord(cursor))
        if (!word->empty() && AsciiUpper(static_cast<uint8_t>((*word)[0])) == 'V') d.confirm = true;
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;
    // Confinement first: what lies outside gets one answer, there or not.
    if (!Confined(s, path)) return Next::ContinueQuietly;

    if (!d.wildcards) {
        ProbeResult probe = ProbePath(s, path);
        if (probe.kind != ProbeKind::Found) return ShowAndContinue(s, msg::kFileNotFound);
        if (!probe.IsDirectory()) {
            if (std::optional<Next> end = DeleteOne(s, path, d)) return *end;
            return Finish(s, d);
        }
        // A directory stands for the files in it: the path becomes a pattern, and from here on it
        // is searched, counted and reported like a typed one. The directory itself and its
        // subdirectories stay.
        if (!AppendAllFiles(path)) return ShowAndContinue(s, msg::kInvalidParameter);
        d.wildcards = true;
    }

    // Comes after the directory case so that the pattern made there is tested too. The question is
    // asked under /V as well, ahead of the one for each file.
    if (NamesAllFiles(path)) {
        Answer sure = AskAllFiles(s);
        if (sure == Answer::BrokenOff) return Break(s);
        if (sure == Answer::No) return Next::Continue;
    }
    if (std::optional<Next> end = DeleteMatches(s, path, d)) return *end;
    return Finish(s, d);
}

}  // namespace kesto
