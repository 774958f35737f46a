// D, U, REMSYSOP and DOVORN: requests handed to the host's own menu
// functions, with the current directory or file names as their parameters.
#include "shell/batch/batch.h"
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

// The host's menu functions these commands run.
constexpr uint16_t kRemoveSysop = 21;  // 0x15
constexpr uint16_t kUploadList = 29;   // 0x1D
constexpr uint16_t kUploadFile = 30;   // 0x1E
constexpr uint16_t kDownload = 34;     // 0x22
constexpr uint16_t kOwnModuleType = 0xCD;
constexpr uint16_t kHighestType = 255;
constexpr size_t kMaxTypeDigits = 8;
// The longest parameter text a host function is handed, its 0 included.
constexpr size_t kHostParameterSize = 256;

// Builds a host function's parameter text piece by piece; a text too long
// for the buffer is refused rather than cut.
class Parameter {
public:
    Parameter() { text_[0] = 0; }
    Parameter& Add(const uint8_t* text) {
        for (; *text != 0; ++text) Add(*text);
        return *this;
    }
    Parameter& Add(const char* text) { return Add(reinterpret_cast<const uint8_t*>(text)); }
    Parameter& Add(std::string_view text) {
        for (char c : text) Add(static_cast<uint8_t>(c));
        return *this;
    }
    Parameter& Add(uint8_t c) {
        if (length_ + 1 >= kHostParameterSize) {
            overflow_ = true;
            return *this;
        }
        text_[length_++] = c;
        text_[length_] = 0;
        return *this;
    }
    bool Ok() const { return !overflow_; }
    const uint8_t* Text() const { return text_; }

private:
    uint8_t text_[kHostParameterSize];
    size_t length_ = 0;
    bool overflow_ = false;
};

// The host byte that D and U clear before handing over, in the caller's context.
void ClearTransferFlag(ShellSession& s) { s.memory.SetByte(s.CallerRecord() + s.shared.layout.transferFlagOffset, 0); }

bool RunFunction(ShellSession& s, uint16_t function, const uint8_t* parameter) {
    return s.host.RunHostFunction(function, parameter);
}

bool SameWord(const uint8_t* word, const char* expected) {
    size_t i = 0;
    for (; expected[i] != 0; ++i)
        if (AsciiUpper(word[i]) != static_cast<uint8_t>(expected[i])) return false;
    return word[i] == 0;
}

// DOVORN's next word, its letters in upper case.
std::optional<WordText> NextUpperWord(ArgumentCursor& cursor) {
    std::optional<std::string_view> word = NextWord(cursor, Delimiters::Words);
    if (!word) return std::nullopt;
    WordText text = ZeroTerminated(*word);
    for (uint8_t* p = text.text; *p != 0; ++p) *p = AsciiUpper(*p);
    return text;
}

// The function number from the word's leading digits (none gives 0).
std::optional<uint16_t> TypeNumber(const uint8_t* word) {
    while (*word == ' ') ++word;
    unsigned value = 0;
    size_t digits = 0;
    for (; *word >= '0' && *word <= '9'; ++word) {
        if (++digits > kMaxTypeDigits) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(*word - '0');
    }
    if (value > kHighestType || value == kOwnModuleType) return std::nullopt;
    return static_cast<uint16_t>(value);
}

Next InvalidType(ShellSession& s) {
    PrintConst(s, msg::kInvalidHostType);
    return Next::Continue;
}

Next MissingParameters(ShellSession& s) {
    PrintConst(s, msg::kMissingParameters);
    return Next::Continue;
}

}  // namespace

Next CmdD(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) return ShowAndContinue(s, msg::kInvalidParameterCount);
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidParameter);
    std::string_view list = RestOf(cursor);
    // The list goes to the host between double quotes; a quote inside it
    // would let the caller add parameters of his own.
    if (list.find('"') != std::string_view::npos) return ShowAndContinue(s, msg::kInvalidParameter);
    Parameter parameter;
    parameter.Add(s.state.paths.currentDir).Add(" /NL /I:\"").Add(list).Add('"');
    if (!parameter.Ok()) return ShowAndContinue(s, msg::kInvalidParameter);
    // Every name of the list must lie where the caller may go; an empty word
    // (between two commas) names nothing.
    while (std::optional<std::string_view> word = NextWord(cursor)) {
        if (word->empty()) continue;
        PathBuffer path;
        if (BuildArgumentPath(s, ZeroTerminated(*word).text, path) == ArgumentPath::Refused)
            return Next::ContinueQuietly;
        if (!Confined(s, path)) return Next::ContinueQuietly;
    }
    ClearTransferFlag(s);
    RunFunction(s, kDownload, parameter.Text());
    PrintNewLine(s);
    return Next::Continue;
}

Next CmdU(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) {
        Parameter parameter;
        parameter.Add(s.state.paths.currentDir).Add(" /M");
        RunFunction(s, kUploadList, parameter.Text());
        PrintNewLine(s);
        return Next::Continue;
    }
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidParameter);
    WordText name = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    if (cursor.delimiter != 0) return ShowAndContinue(s, msg::kInvalidParameter);
    PathBuffer path;
    if (BuildArgumentPath(s, name.text, path) == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;
    if (!Confined(s, path)) return Next::ContinueQuietly;
    Parameter parameter;
    parameter.Add(path).Add(" /F");
    ClearTransferFlag(s);
    RunFunction(s, kUploadFile, parameter.Text());
    PrintNewLine(s);
    return Next::Continue;
}

Next CmdRemSysop(ShellSession& s) {
    const uint8_t kEmpty[] = {0};
    RunFunction(s, kRemoveSysop, kEmpty);
    PrintNewLine(s);
    return Next::Continue;
}

Next CmdDoVorn(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    std::optional<WordText> word = NextUpperWord(cursor);
    if (!word) return MissingParameters(s);
    if (SameWord(word->text, "TYPE")) {
        word = NextUpperWord(cursor);
        if (!word) return MissingParameters(s);
    }
    std::optional<uint16_t> function = TypeNumber(word->text);
    if (!function) return InvalidType(s);

    // The parameter text: the rest of the line, after an OPTDATA (or
    // OPDATA) word when there is one; letters keep their case.
    Parameter parameter;
    if (cursor.delimiter != 0) {
        std::string_view rest = RestOf(cursor);
        std::optional<WordText> next = NextUpperWord(cursor);
        if (next && (SameWord(next->text, "OPTDATA") || SameWord(next->text, "OPDATA"))) rest = RestOf(cursor);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        parameter.Add(rest);
    }

    bool batch = s.state.shell.batchActive;
    if (batch) SuspendBatchFile(s);
    bool done = RunFunction(s, *function, parameter.Text());
    if (batch && !ResumeBatchFile(s)) return Next::ContinueQuietly;
    if (!done) return InvalidType(s);
    ShowBanner(s);
    return Next::Continue;
}

}  // namespace kesto
