#include "platform/host/host_memory_map.h"

#include <algorithm>
#include <string>

#include "frame/host_info.h"
#include "frame/module_header.h"

namespace kesto::host {

namespace {

constexpr uint16_t kFirstSegment = 0x0060;
constexpr uint32_t kEnvironmentBytes = 0x800;
constexpr uint32_t kLanguageTextBytes = 0x800;
constexpr uint16_t kLineRecordUserData = 0x00;  // the segment of the line's user data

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

HostMemoryMap::HostMemoryMap(HostMemory& memory, const HostSettings& settings)
    : memory_(memory), plan_(PlanHostInfo(settings)) {
    nextFreeSegment_ = kFirstSegment;
    hostDataSegment_ = Allocate(plan_.hostDataBytes);
    lineTableSegment_ = Allocate(plan_.lineTableBytes);
    environmentSegment_ = Allocate(kEnvironmentBytes);
    languageTextSegment_ = Allocate(kLanguageTextBytes);
    moduleSegment_ = Allocate(header::kHeaderSize);

    // An older host has records for its edition's lines only.
    int lines = settings.highestLine + 1;
    if (settings.hostVersion != kFullLayoutHostVersion) lines = std::min(lines, settings.editionLines + 1);
    lines = std::min(lines, kMaxLines);
    for (int line = 0; line < lines; ++line) {
        callerContextSegment_[line] = Allocate(plan_.contextBytes);
        WriteCallerContext(line);
    }

    WriteHostInfo(
        memory_, plan_, settings,
        HostSegments{hostDataSegment_, lineTableSegment_, kHostCodeSegment, moduleSegment_, languageTextSegment_});
    WriteEnvironment(settings);
}

void HostMemoryMap::WriteCallerContext(int line) {
    uint16_t segment = callerContextSegment_[line];
    if (segment == 0) return;
    memory_.SetWord(LineRecord(line) + kLineRecordUserData, segment);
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

FarPtr HostMemoryMap::CallerContext(int line) const {
    if (line < 0 || line >= kMaxLines || callerContextSegment_[line] == 0) return FarPtr{};
    return FarPtr{0, callerContextSegment_[line]};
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
