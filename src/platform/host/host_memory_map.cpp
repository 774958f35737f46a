#include "platform/host/host_memory_map.h"

#include <algorithm>
#include <string>

#include "frame/host_info.h"
#include "frame/module_header.h"

namespace kesto::host {

namespace {

constexpr uint32_t kEnvironmentBytes = 0x800;
constexpr uint16_t kEnvironmentParas = kEnvironmentBytes / 16;
constexpr uint16_t kPspParas = 0x10;
constexpr uint16_t kLineRecordUserData = 0x00;  // the segment of the line's user data

// The picture's sizes, in paragraphs: DOS with its buffers and drivers at
// most (less when the host's tables need the room), the host's code and
// data, its language text, the option-module code, and the comm buffers of
// each port line.
constexpr uint16_t kConventionalTop = 0xA000;
constexpr uint16_t kDosParas = 0x0B40;
constexpr uint16_t kSharedCodeParas = 0x1E00;
constexpr uint16_t kLanguageTextParas = 0x0500;
constexpr uint16_t kModuleCodeParas = 0x1000;
constexpr uint16_t kCommParasPerPort = 0x0040;

uint32_t Paragraphs(uint32_t bytes) { return (bytes + 15) / 16; }

void SetText(HostMemory& memory, FarPtr at, const std::string& text) {
    memory.Write(at, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    memory.SetByte(at + static_cast<uint16_t>(text.size()), 0);
}

}  // namespace

uint16_t HostMemoryMap::Allocate(uint32_t bytes) {
    uint32_t paragraphs = (bytes + 15) / 16;
    if (uint32_t{nextFreeSegment_} + paragraphs > kHostCodeSegment) return 0;
    uint16_t segment = nextFreeSegment_;
    nextFreeSegment_ = static_cast<uint16_t>(nextFreeSegment_ + paragraphs);
    return segment;
}

MemoryPicture PlanMemoryPicture(const HostSettings& settings, uint16_t contextParas, uint16_t psp) {
    MemoryPicture p;
    p.psp = psp;
    p.top = kConventionalTop;
    p.sharedCodeEnd = static_cast<uint16_t>(psp + kSharedCodeParas);
    const int highest = std::min<int>(settings.highestLine, kMaxLines - 1);
    const int userDataLines = std::min(int{settings.conventionalUserDataLines}, highest + 1);
    const int udataLines = std::min(int{settings.conventionalUdataLines}, highest + 1);
    // The local console's user data follows the host's code.
    p.languageTextStart = p.sharedCodeEnd;
    if (userDataLines > 0) {
        p.userData[0] = p.sharedCodeEnd;
        p.languageTextStart = static_cast<uint16_t>(p.sharedCodeEnd + contextParas);
    }
    p.moduleCodeStart = static_cast<uint16_t>(p.languageTextStart + kLanguageTextParas);
    if (settings.editionLines == 1) {
        // One line: its module data sits at the top, and there are no ports.
        p.moduleUdata[0] = static_cast<uint16_t>(p.top - header::kImageUdataParagraphs);
        return p;
    }
    p.commBufferParas = static_cast<uint16_t>(kCommParasPerPort * highest);
    uint32_t next = uint32_t{p.moduleCodeStart} + kModuleCodeParas;
    const uint32_t limit = p.top - p.commBufferParas;
    auto place = [&](uint16_t paras) -> uint16_t {
        if (next + paras > limit) return 0;
        auto segment = static_cast<uint16_t>(next);
        next += paras;
        return segment;
    };
    // Line by line, each kind of area up to the first line whose area does
    // not fit: a line's areas in conventional memory always follow on from
    // line 0's.
    bool userDataFits = true;
    bool udataFits = true;
    for (int line = 0; line <= highest; ++line) {
        if (line > 0 && line < userDataLines && userDataFits)
            userDataFits = (p.userData[line] = place(contextParas)) != 0;
        if (line < udataLines && udataFits)
            udataFits = (p.moduleUdata[line] = place(header::kImageUdataParagraphs)) != 0;
    }
    return p;
}

HostMemoryMap::HostMemoryMap(HostMemory& memory, const HostSettings& settings)
    : memory_(memory), plan_(PlanHostInfo(settings)) {
    // An older host has records for its edition's lines only.
    int lines = settings.highestLine + 1;
    if (settings.hostVersion != kFullLayoutHostVersion) lines = std::min(lines, settings.editionLines + 1);
    lines = std::min(lines, kMaxLines);

    // The host's tables and caller contexts follow its PSP, below its code;
    // DOS keeps what is left below the PSP, up to its usual size, with the
    // environment block at its end.
    const auto contextParas = static_cast<uint16_t>(Paragraphs(plan_.contextBytes));
    const uint32_t needed = Paragraphs(plan_.hostDataBytes) + Paragraphs(plan_.lineTableBytes) +
                            Paragraphs(header::kHeaderSize) + uint32_t{contextParas} * static_cast<uint32_t>(lines);
    const uint32_t room = kHostCodeSegment - kPspParas - std::min<uint32_t>(needed, kHostCodeSegment - kPspParas);
    const auto psp = static_cast<uint16_t>(std::clamp<uint32_t>(room, 0x60 + kEnvironmentParas, kDosParas));
    picture_ = PlanMemoryPicture(settings, contextParas, psp);
    environmentSegment_ = static_cast<uint16_t>(psp - kEnvironmentParas);
    nextFreeSegment_ = static_cast<uint16_t>(psp + kPspParas);
    hostDataSegment_ = Allocate(plan_.hostDataBytes);
    lineTableSegment_ = Allocate(plan_.lineTableBytes);
    moduleSegment_ = Allocate(header::kHeaderSize);

    for (int line = 0; line < lines; ++line) {
        callerContextSegment_[line] = Allocate(plan_.contextBytes);
        WriteCallerContext(line);
    }

    HostSegments segments{hostDataSegment_, lineTableSegment_, kHostCodeSegment, picture_.moduleCodeStart,
                          picture_.languageTextStart};
    segments.sharedCodeEnd = picture_.sharedCodeEnd;
    segments.commBufferParas = picture_.commBufferParas;
    segments.memoryTop = picture_.top;
    WriteHostInfo(memory_, plan_, settings, segments);
    WriteEnvironment(settings);
}

void HostMemoryMap::WriteCallerContext(int line) {
    // The area words tell where the picture keeps the line's areas.
    memory_.SetWord(LineRecord(line) + kLineRecordUserData, picture_.userData[line]);
    memory_.SetWord(LineTable(static_cast<uint16_t>(plan_.lineUdataWordBase + line * plan_.lineRecordSize)),
                    picture_.moduleUdata[line]);
    uint16_t segment = callerContextSegment_[line];
    if (segment == 0) return;
    FarPtr context{0, segment};
    memory_.Write(context + static_cast<uint16_t>(plan_.menuName + 4), {reinterpret_cast<const uint8_t*>("MAIN"), 4});
    memory_.SetWord(context + plan_.taskBlockPointer, plan_.taskBlock);
}

// COMSPEC, the search path for the option modules' files when configured,
// the end of the strings, then the count word and the program's name as DOS
// puts them behind the environment.
void HostMemoryMap::WriteEnvironment(const HostSettings& settings) {
    std::string block = std::string("COMSPEC=C:\\COMMAND.COM") + '\0';
    if (!settings.vornPath.empty()) {
        constexpr size_t kRoom = kEnvironmentBytes - 64;
        std::string entry = "VORNPATH=" + settings.vornPath;
        if (entry.size() > kRoom) entry.resize(kRoom);
        entry.erase(std::find(entry.begin(), entry.end(), '\0'), entry.end());
        block += entry + '\0';
    }
    block += '\0';
    block += std::string("\x01\x00", 2);
    FarPtr at{0, environmentSegment_};
    memory_.Fill(at, kEnvironmentBytes, 0);
    memory_.Write(at, {reinterpret_cast<const uint8_t*>(block.data()), block.size()});
    SetText(memory_, at + static_cast<uint16_t>(block.size()), "C:\\VORN\\VORN.EXE");
}

FarPtr HostMemoryMap::LineRecord(int line) const {
    return FarPtr{static_cast<uint16_t>(plan_.lineRecordBase + line * plan_.lineRecordSize), lineTableSegment_};
}

FarPtr HostMemoryMap::ContextField(int line, uint16_t offset) const {
    FarPtr context = CallerContext(line);
    return context.IsNull() ? FarPtr{} : context + offset;
}

FarPtr HostMemoryMap::ClearText() const { return plan_.clearText == 0 ? FarPtr{} : HostData(plan_.clearText); }

FarPtr HostMemoryMap::HostIdText() const {
    return plan_.hostIdText == 0 ? FarPtr{} : FarPtr{plan_.hostIdText, kHostCodeSegment};
}

}  // namespace kesto::host
