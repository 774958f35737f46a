/*
 * Builds one line at a time from the open batch file for ReadBatchLine. BuildBatchLine takes
 * characters from Current, which loads the 512-byte block on demand, and moves on with Step;
 * LineBuilder collects the result and enforces the length limit. The position, the block held and
 * its loaded flag live in s.state.batch, so each call goes on where the last one stopped.
 * Parameters come from the saved invoking line through WordOf.
 */
#include "shell/batch/batch_lines.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/loop/arguments.h"
#include "termio/block_file.h"

namespace kesto {

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kTabWidth = 8;

// The character at the position, its block read when needed; a short read
// leaves zeros, so the end of the data reads as NUL.
std::optional<uint8_t> Current(ShellSession& s, DosError& error) {
    BatchState& b = s.state.batch;
    // Step may leave the offset at 512, and only the next read moves on: block 0, offset 512
    // becomes block 1, offset 0. Reading the last character of a block therefore does not load the
    // next one.
    if (b.batchOffset >= kBatchBlockSize) {
        ++b.batchBlock;
        b.batchOffset = 0;
    }
    if (!b.blockLoaded || b.loadedBlock != b.batchBlock) {
        // Cleared before the read, so after a failure the buffer does not count as holding a block
        // and the next call tries again.
        b.blockLoaded = false;
        error = b.batchHandle == 0 ? DosError::InvalidHandle : ReadBlock(s, b.batchHandle, b.batchBlock, b.batchBuffer);
        if (error != DosError::None) return std::nullopt;
        b.blockLoaded = true;
        b.loadedBlock = b.batchBlock;
    }
    return b.batchBuffer[b.batchOffset];
}

void Step(ShellSession& s) { ++s.state.batch.batchOffset; }

class LineBuilder {
public:
    explicit LineBuilder(uint8_t* out) : out_(out) {}

    void Add(uint8_t c) {
        // Characters beyond the 128th are dropped up to the line end.
        if (length_ < kMaxCommandLine) out_[length_++] = c;
    }
    void Tab() {
        // Fills up to the next multiple of 8, with at least one space: from length 3 it adds 5,
        // from length 8 it adds 8.
        do {
            Add(' ');
        } while (length_ % kTabWidth != 0 && length_ < kMaxCommandLine);
    }
    uint8_t Finish() {
        out_[length_] = 0;
        return static_cast<uint8_t>(length_);
    }
    bool Empty() const { return length_ == 0; }

private:
    uint8_t* out_;
    size_t length_ = 0;
};

// A missing word adds nothing. The inserted text goes straight to the builder, so a "%" inside it
// is not expanded again.
void AddParameter(ShellSession& s, LineBuilder& line, int n) {
    uint8_t word[kMaxCommandLine + 1];
    size_t length = WordOf(s.state.batch.invokingLine, n, word, sizeof word);
    for (size_t i = 0; i < length; ++i) line.Add(word[i]);
}

}  // namespace

void ForgetBatchBlock(ShellSession& s) { s.state.batch.blockLoaded = false; }

BuiltLine BuildBatchLine(ShellSession& s, uint8_t* out, Parameters parameters) {
    LineBuilder line(out);
    BuiltLine built;
    for (;;) {
        std::optional<uint8_t> c = Current(s, built.error);
        if (!c) {
            built.end = LineEnd::Failed;
            break;
        }
        // The end mark is not stepped over. For "dir" followed by ^Z, this call returns the line
        // "dir" and the next one, finding nothing before the mark, returns EndOfFile.
        if (*c == 0 || *c == kCtrlZ) {
            if (line.Empty()) built.end = LineEnd::EndOfFile;
            break;
        }
        Step(s);
        if (*c == kCr || *c == kLf) {
            // CR LF and LF CR are one line end; CR CR is two.
            uint8_t other = *c == kCr ? kLf : kCr;
            // The line is already complete, so a failed look at the next character does not spoil
            // it; the next call meets the failure itself.
            DosError ignored = DosError::None;
            std::optional<uint8_t> next = Current(s, ignored);
            if (next && *next == other) Step(s);
            break;
        }
        if (*c == '%' && parameters == Parameters::Expand) {
            // A digit names a parameter; any other character after the "%"
            // is taken as it stands, the "%" dropped.
            std::optional<uint8_t> digit = Current(s, built.error);
            if (!digit) {
                built.end = LineEnd::Failed;
                break;
            }
            // Only one digit is taken, so %10 is word 1 followed by "0". A character that is no
            // digit is left unread for the next pass, where a tab still widens and a CR still ends
            // the line.
            if (*digit >= '0' && *digit <= '9') {
                Step(s);
                AddParameter(s, line, *digit - '0');
            }
            continue;
        }
        if (*c == kTab) {
            line.Tab();
            continue;
        }
        line.Add(*c);
    }
    built.length = line.Finish();
    return built;
}

size_t WordOf(const uint8_t* text, int n, uint8_t* out, size_t room) {
    std::string_view line(reinterpret_cast<const char*>(text));
    // Starting as if just after a space makes word 0 the command name itself: in "go one two",
    // word 1 is "one".
    ArgumentCursor cursor{line, 0, static_cast<uint8_t>(line.empty() ? 0 : ' ')};
    std::string_view word;
    for (int i = 0; i <= n; ++i) {
        std::optional<std::string_view> next = NextWord(cursor);
        if (!next) {
            word = {};
            break;
        }
        word = *next;
    }
    // room must be at least 1, or the subtraction wraps.
    size_t length = std::min(word.size(), room - 1);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(word[i]);
    out[length] = 0;
    return length;
}

}  // namespace kesto
