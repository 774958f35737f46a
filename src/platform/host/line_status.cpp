/*
 * Keeps what a line is doing as bytes and words in host memory, with no copy in the object itself.
 * Setters write at an offset into the line's table record or its caller context, and the getters
 * read from the record. SetState writes both places, so a state set by another route would leave
 * them disagreeing.
 */
#include "platform/host/line_status.h"

#include "frame/host_info.h"

namespace kesto::host {

void LineStatus::SetState(int line, LineState state) {
    memory_.SetByte(Record(line) + linerecord::kState, static_cast<uint8_t>(state));
    // This leans on the enum's order: a new state without a caller must be numbered below
    // LoggedOn.
    bool on = state >= LineState::LoggedOn;
    memory_.SetByte(map_.CallerContext(line) + map_.Plan().lineStatus, on ? 0xFF : 0x00);
}

LineState LineStatus::State(int line) const {
    return static_cast<LineState>(memory_.Byte(Record(line) + linerecord::kState));
}

void LineStatus::SetPort(int line, uint16_t port) { memory_.SetWord(Record(line) + linerecord::kPort, port); }

void LineStatus::SetFunction(int line, uint8_t function) {
    memory_.SetByte(Record(line) + linerecord::kFunction, function);
}

uint8_t LineStatus::Function(int line) const { return memory_.Byte(Record(line) + linerecord::kFunction); }

void LineStatus::SetActivity(int line, std::string_view text) {
    using namespace display_override;
    const FarPtr context = map_.CallerContext(line);
    if (context.IsNull()) return;
    const FarPtr at = context + static_cast<uint16_t>(map_.Plan().overrideText + kFunctionText);
    // Zeros fill the rest of the field, so a shorter text leaves no tail of a longer one. A text
    // of kFunctionWidth or more is cut and has no zero after it.
    for (uint16_t i = 0; i < kFunctionWidth; ++i)
        memory_.SetByte(at + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    memory_.SetByte(context + static_cast<uint16_t>(map_.Plan().overrideFlags + kFunctionFlag), text.empty() ? 0 : 1);
}

void LineStatus::SetMenuName(int line, std::string_view name) {
    FarPtr at = map_.CallerContext(line) + static_cast<uint16_t>(map_.Plan().menuName + 4);
    // All 8 bytes are written: "MAIN" gives four letters and four zeros.
    for (uint16_t i = 0; i < 8; ++i) {
        uint8_t c = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
        memory_.SetByte(at + i, c);
    }
}

void LineStatus::SetConnection(int line, uint8_t table1Index, uint8_t table2Index) {
    FarPtr at = map_.CallerContext(line) + map_.Plan().connection;
    memory_.SetByte(at, 0);
    memory_.SetByte(at + 1, table1Index);
    memory_.SetByte(at + 2, table2Index);
}

void LineStatus::AllowPassedKeys(int line) {
    FarPtr flags = Record(line) + static_cast<uint16_t>(linerecord::kFlags);
    // The OR keeps the other flags: 0x01 becomes 0x21.
    memory_.SetByte(flags, static_cast<uint8_t>(memory_.Byte(flags) | 0x20));
}

uint8_t LineStatus::LineControlRequest(int line) const { return memory_.Byte(Record(line) + linerecord::kLineControl); }

}  // namespace kesto::host
