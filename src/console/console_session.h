// The console's session: the terminal session with the console's own state,
// and the places of the host's tables it reads every pass.
#pragma once

#include <cstdint>

#include "console/console_state.h"
#include "frame/line_record.h"
#include "termio/io_session.h"

namespace kesto {

struct ConsoleSession : IoSession {
    ConsoleState& state;

    const HostLayout& Layout() const { return shared.layout; }
    uint8_t OwnLine() const { return LineNumber(); }
    // A line's status record in the line table.
    FarPtr LineRecord(uint8_t line) const {
        return FarPtr{static_cast<uint16_t>(Layout().lineRecordBase + line * Layout().lineRecordSize),
                      Layout().lineTableSegment};
    }
    // A place in the line table (the statistics block).
    FarPtr LineTable(uint16_t offset) const { return FarPtr{offset, Layout().lineTableSegment}; }
    // The bar characters of the figures: 0xFE on the host's own console.
    uint8_t BarChar() const { return OwnLine() == 0 ? 0xFE : 0x16; }
};

}  // namespace kesto
