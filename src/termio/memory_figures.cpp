#include "termio/memory_figures.h"

#include <algorithm>

namespace kesto {

namespace {

constexpr uint32_t kParagraphBytes = 16;
constexpr uint32_t kEmsPageBytes = 16384;
constexpr uint32_t kEmsPageParagraphs = kEmsPageBytes / kParagraphBytes;

// The host's memory control words: the top of the conventional memory it
// manages; the 16 KB pages of conventional memory through which an index in
// expanded memory is reached; the index's pages in expanded memory (0: the
// index is in conventional memory).
constexpr uint16_t kControlTop = 0;
constexpr uint16_t kControlIndexPages = 2;
constexpr uint16_t kControlEmsIndexPages = 6;
// The word of the module code information where option-module code begins.
constexpr uint16_t kModuleCodeStart = 2;

// The bytes from one segment to another; a region whose end lies before its
// start is empty.
uint32_t BytesBetween(int32_t fromSegment, int32_t toSegment) {
    return static_cast<uint32_t>(std::max(0, toSegment - fromSegment)) * kParagraphBytes;
}

using AreaWord = uint16_t (*)(const Session&, uint8_t);

// The lines from 0 upward whose area is in conventional memory, up to the
// first that is not.
AreaFigure ConventionalAreas(const Session& s, AreaWord word, uint16_t paragraphs, uint8_t highestLine) {
    int count = 0;
    while (count <= highestLine && word(s, static_cast<uint8_t>(count)) != 0) ++count;
    AreaFigure figure;
    figure.bytes = static_cast<uint32_t>(count) * paragraphs * kParagraphBytes;
    if (count > 0) figure.lines = LineSpan{0, static_cast<uint8_t>(count - 1)};
    return figure;
}

// From the first line whose area is not in conventional memory to the
// highest line, each line in whole expanded-memory pages.
AreaFigure ExpandedAreas(const Session& s, AreaWord word, uint16_t paragraphs, uint8_t highestLine) {
    AreaFigure figure;
    for (int line = 0; line <= highestLine; ++line) {
        if (word(s, static_cast<uint8_t>(line)) != 0) continue;
        uint32_t pages = (uint32_t{paragraphs} + kEmsPageParagraphs - 1) / kEmsPageParagraphs;
        figure.bytes = pages * kEmsPageBytes * static_cast<uint32_t>(highestLine - line + 1);
        figure.lines = LineSpan{static_cast<uint8_t>(line), highestLine};
        break;
    }
    return figure;
}

}  // namespace

uint16_t UserDataSegment(const Session& s, uint8_t line) {
    const HostLayout& l = s.shared.layout;
    return s.memory.Word(FarPtr{static_cast<uint16_t>(l.lineRecordBase + line * l.lineRecordSize), l.lineTableSegment});
}

uint16_t ModuleUdataSegment(const Session& s, uint8_t line) {
    const HostLayout& l = s.shared.layout;
    return s.memory.Word(
        FarPtr{static_cast<uint16_t>(l.lineUdataWordBase + line * l.lineRecordSize), l.lineTableSegment});
}

uint32_t IndexTableBytes(uint16_t entrySize, uint16_t entryCount) {
    if (entrySize == 0) return 0;
    const uint32_t perPage = kEmsPageBytes / entrySize;
    // An entry larger than a page: the entries take what they take.
    if (perPage == 0) return (uint32_t{entryCount} * entrySize + 15) / kParagraphBytes * kParagraphBytes;
    const uint32_t fullPages = entryCount / perPage;
    const uint32_t rest = entryCount % perPage;
    return (fullPages * kEmsPageParagraphs + (rest * entrySize + 15) / kParagraphBytes) * kParagraphBytes;
}

MemoryFigures ComputeMemoryFigures(const Session& s, uint16_t hostPsp) {
    const HostLayout& l = s.shared.layout;
    const HostMemory& m = s.memory;
    const uint16_t controlTop = m.Word(l.memoryControlPtr + kControlTop);
    const uint16_t controlIndexPages = m.Word(l.memoryControlPtr + kControlIndexPages);
    const uint16_t controlEmsIndexPages = m.Word(l.memoryControlPtr + kControlEmsIndexPages);
    const uint16_t moduleCodeStart = m.Word(l.moduleCodeInfoPtr + kModuleCodeStart);
    const uint16_t moduleUdataParas = m.Word(l.moduleUdataParasPtr);
    const uint16_t userDataParas = m.Word(l.userDataParasPtr);
    const uint16_t sharedCodeEnd = m.Word(l.sharedCodeEndPtr);
    // With option-module code paged into expanded memory, the language text
    // ends where the host says; otherwise the module code follows it.
    const uint16_t languageEnd = l.stackedCodePages != 0 ? l.languageTextEnd : moduleCodeStart;

    MemoryFigures f;
    f.singleLine = l.editionLines == 1;
    f.highestLine = s.HighestLine();

    if (f.singleLine) {
        if (moduleCodeStart != 0) f.moduleCodeBytes = BytesBetween(moduleCodeStart, controlTop - moduleUdataParas);
    } else {
        // The module code ends where the first per-line area above it begins,
        // or below the comm buffers at the top.
        int32_t end = controlTop - l.commBufferParas;
        for (uint16_t area : {ModuleUdataSegment(s, 0), UserDataSegment(s, 1), ModuleUdataSegment(s, 1)}) {
            if (area != 0) {
                end = area;
                break;
            }
        }
        f.moduleCodeBytes = BytesBetween(languageEnd, end);
        f.commBufferBytes = uint32_t{l.commBufferParas} * kParagraphBytes;
    }

    f.dosBytes = uint32_t{hostPsp} * kParagraphBytes;
    f.sharedCodeBytes = BytesBetween(hostPsp, sharedCodeEnd);
    f.languageTextBytes = BytesBetween(l.languageTextStart, languageEnd);
    f.indexBytes = controlEmsIndexPages == 0 ? IndexTableBytes(l.indexEntrySize, l.indexEntryCount)
                                             : uint32_t{controlIndexPages} * kEmsPageBytes;
    if (f.singleLine) {
        f.userData.bytes = uint32_t{userDataParas} * kParagraphBytes;
        f.moduleUdata.bytes = uint32_t{moduleUdataParas} * kParagraphBytes;
    } else {
        f.userData = ConventionalAreas(s, UserDataSegment, userDataParas, f.highestLine);
        f.moduleUdata = ConventionalAreas(s, ModuleUdataSegment, moduleUdataParas, f.highestLine);
    }
    f.conventionalTotal = f.dosBytes + f.sharedCodeBytes + f.languageTextBytes + f.moduleCodeBytes + f.commBufferBytes +
                          f.indexBytes + f.userData.bytes + f.moduleUdata.bytes;
    if (f.singleLine) return f;

    f.emsUserData = ExpandedAreas(s, UserDataSegment, userDataParas, f.highestLine);
    f.emsModuleUdata = ExpandedAreas(s, ModuleUdataSegment, moduleUdataParas, f.highestLine);
    f.stackedCodeBytes = uint32_t{l.stackedCodePages} * kEmsPageBytes;
    f.emsIndexBytes = uint32_t{controlEmsIndexPages} * kEmsPageBytes;
    f.emsTotal = f.emsUserData.bytes + f.emsModuleUdata.bytes + f.stackedCodeBytes + f.emsIndexBytes;
    return f;
}

}  // namespace kesto
