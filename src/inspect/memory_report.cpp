/*
 * Prints the memory report, one line for each figure. The figures come from a single
 * ComputeMemoryFigures result, and the formatters append to a caller's buffer and return lengths,
 * so that pieces chain and the closing 0 is set once at the end. A single-line host gets no
 * configured-lines text, no comm buffer figure and no expanded memory part.
 */
#include "inspect/memory_report.h"

#include <cstring>

#include "frame/dos_client.h"
#include "inspect/inspect_messages.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr size_t kNumberWidth = 8;

// A line number (or a count of lines) with no leading zero and no blanks.
size_t AppendNumber(uint8_t* out, uint16_t value) {
    // The five-character field has blanks in front of a short number; skipping them leaves "16"
    // for 16. No end mark is written, so the caller sets its own at the returned length.
    uint8_t field[5];
    FormatWord5(field, value);
    size_t n = 0;
    for (uint8_t c : field)
        if (c != ' ') out[n++] = c;
    return n;
}

size_t AppendText(uint8_t* out, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
}

void SizeLine(IoSession& s, const char* label, uint32_t bytes, std::optional<LineSpan> lines = std::nullopt) {
    // The longest line just fits: label 29, value 8, " bytes" 6, " -> Line " 9 and a range of 5 +
    // 1 + 5 make 63, and the closing 0 is the 64th byte.
    uint8_t line[kSizeLineSize];
    line[FormatSizeLine(line, label, bytes, lines)] = 0;
    PrintData(s, line);
}

// "System configured for 17 users:  16 ports + local console".
void ShowConfiguredLines(IoSession& s, uint8_t highestLine) {
    // Five digits at most and the end mark. Ending in 0x80 rather than 0 leaves the cursor after
    // the number, so the next piece continues the same line.
    uint8_t number[6];
    PrintConst(s, msg::kConfiguredFor);
    number[AppendNumber(number, static_cast<uint16_t>(highestLine + 1))] = 0x80;
    PrintData(s, number);
    PrintConst(s, msg::kUsers);
    number[AppendNumber(number, highestLine)] = 0x80;
    PrintData(s, number);
    PrintConst(s, msg::kPortsAndConsole);
}

}  // namespace

size_t FormatSizeLine(uint8_t* out, const char* label, uint32_t bytes, std::optional<LineSpan> lines) {
    size_t n = AppendText(out, label);
    FormatDword8(out + n, bytes);
    // The value has a fixed width, so this step must match what FormatDword8 writes.
    n += kNumberWidth;
    n += AppendText(out + n, msg::kBytes);
    if (!lines) return n;
    n += AppendText(out + n, msg::kLineRange);
    n += AppendNumber(out + n, lines->first);
    if (lines->last != lines->first) {
        out[n++] = '-';
        n += AppendNumber(out + n, lines->last);
    }
    return n;
}

void ShowMemory(IoSession& s) {
    PrintChar(s, kFormFeed);
    DosResult<uint16_t> psp = CurrentProcess(s);
    // When DOS does not give the current process, the report still runs, with segment 0.
    const MemoryFigures f = ComputeMemoryFigures(s, psp ? *psp : 0);
    if (!f.singleLine) ShowConfiguredLines(s, f.highestLine);
    SizeLine(s, msg::kDosMemory, f.dosBytes);
    SizeLine(s, msg::kSharedCodeMemory, f.sharedCodeBytes);
    SizeLine(s, msg::kLanguageTextMemory, f.languageTextBytes);
    SizeLine(s, msg::kModuleCodeMemory, f.moduleCodeBytes);
    if (!f.singleLine) SizeLine(s, msg::kCommBufferMemory, f.commBufferBytes);
    SizeLine(s, msg::kIndexTableMemory, f.indexBytes);
    SizeLine(s, msg::kUserDataMemory, f.userData.bytes, f.userData.lines);
    SizeLine(s, msg::kModuleUdataMemory, f.moduleUdata.bytes, f.moduleUdata.lines);
    PrintConst(s, msg::kTotalRule);
    SizeLine(s, msg::kConventionalTotal, f.conventionalTotal);
    if (f.singleLine) return;

    PrintConst(s, f.stackedCodeBytes != 0 ? msg::kEmsHeading + 1 : msg::kEmsHeading);
    SizeLine(s, msg::kUserDataMemory, f.emsUserData.bytes, f.emsUserData.lines);
    SizeLine(s, msg::kModuleUdataMemory, f.emsModuleUdata.bytes, f.emsModuleUdata.lines);
    if (f.stackedCodeBytes != 0) SizeLine(s, msg::kStackedCodeMemory, f.stackedCodeBytes);
    SizeLine(s, msg::kIndexTableMemory, f.emsIndexBytes);
    PrintConst(s, msg::kTotalRule);
    SizeLine(s, msg::kExpandedTotal, f.emsTotal);
}

}  // namespace kesto
