/*
 * Turns request bytes and words in the host's memory into line states, log entries and dropped
 * calls. ApplyLineRequests polls them: a kill on a running line drops the call, and the request
 * stays in memory until a later pass finds the line without a call and settles it. TakeMessage is
 * instead called from a line's own wait for a key, and TakesCalls reads the control byte without
 * changing it.
 */
#include "platform/host/line_control.h"

#include "frame/line_record.h"
#include "platform/host/host.h"
#include "platform/host/line_status.h"

namespace kesto::host {

namespace {

constexpr uint8_t kRequestUp = 0;
constexpr uint8_t kRequestDown = 1;
constexpr uint8_t kRequestKilled = 3;
constexpr uint16_t kForcedLogoffWord = 0x10;

struct LineRequests {
    FarPtr controlRequest;
    FarPtr restartRequest;
    FarPtr restartWord;
    FarPtr forcedLogoff;
};

LineRequests RequestsOf(const HostMemoryMap& map, int line) {
    FarPtr record = map.LineRecord(line);
    return {
        record + linerecord::kLineControl,
        record + static_cast<uint16_t>(linerecord::kRestartRequest),
        map.LineTable(static_cast<uint16_t>(map.Plan().statistics.restartWords + line * 2)),
        map.ContextField(line, map.Plan().taskBlock) + kForcedLogoffWord,
    };
}

}  // namespace

void ApplyLineRequests(Host& host) {
    HostMemory& memory = host.Memory();
    const HostMemoryMap& map = host.Map();
    Scheduler& scheduler = host.GetScheduler();
    LineStatus status(memory, map);
    const uint16_t forcedLogoff = map.Plan().forcedLogoffValue;
    for (int line = 1; line <= host.Options().settings.highestLine; ++line) {
        if (map.CallerContext(line).IsNull()) continue;
        const LineRequests r = RequestsOf(map, line);
        const bool killed =
            memory.Byte(r.controlRequest) == kRequestKilled || memory.Word(r.forcedLogoff) == forcedLogoff;
        if (scheduler.IsRunning(line)) {
            // A dropped line can still count as running, so this check keeps later passes from
            // logging and dropping it again.
            if (killed && !scheduler.IsDropped(line)) {
                host.Log().Line(line, "the call is killed from the console");
                host.DropLine(line);
            }
            continue;
        }
        // The line has no call: what was asked for it can now be done.
        if (killed) {
            // Both marks must go, or the next call on the line would be killed too. The control
            // byte is read again below and then counts as a request for up.
            memory.SetByte(r.controlRequest, kRequestUp);
            memory.SetWord(r.forcedLogoff, 0);
            if (status.State(line) != LineState::Down) status.SetState(line, LineState::Idle);
        }
        const uint8_t request = memory.Byte(r.controlRequest);
        const LineState state = status.State(line);
        if (request == kRequestDown && state != LineState::Down) {
            status.SetState(line, LineState::Down);
            host.Log().Line(line, "the line is down");
        } else if (request == kRequestUp && state == LineState::Down && memory.Byte(r.restartRequest) != 0) {
            status.SetState(line, LineState::Idle);
            memory.SetWord(r.restartWord, 0);
            host.Log().Line(line, "the line is up");
        }
        // Cleared whether it was used or not, so a restart asked of a line that is not down cannot
        // bring it up later.
        memory.SetByte(r.restartRequest, 0);
    }
}

namespace {

constexpr uint8_t kMessageWaiting = 0x04;

}  // namespace

bool MessageWaiting(Host& host, int line) {
    return (host.Memory().Byte(host.Map().LineRecord(line) + linerecord::kMessageFlags) & kMessageWaiting) != 0;
}

std::string TakeMessage(Host& host, int line) {
    if (!MessageWaiting(host, line)) return {};
    HostMemory& memory = host.Memory();
    FarPtr flags = host.Map().LineRecord(line) + linerecord::kMessageFlags;
    // Cleared before the buffer is checked: WaitForKey's wait is ready while the flag is set, so a
    // flag left over a null buffer would keep its loop spinning.
    memory.SetByte(flags, static_cast<uint8_t>(memory.Byte(flags) & ~kMessageWaiting));
    FarPtr buffer = host.Map().ContextField(line, host.Map().Plan().messageBuffer);
    if (buffer.IsNull()) return {};
    std::string text = "\r\n";
    for (uint16_t i = 0; i < kMessageBufferBytes; ++i) {
        uint8_t c = memory.Byte(buffer + i);
        if (c == 0) break;
        // A line feed falls under 0x20 and is dropped, so a CR LF pair in the buffer still gives
        // one line end.
        if (c == '\r') {
            text += "\r\n";
        } else if (c >= 0x20 && c != 0x7F) {
            // Only what prints: the console's text reaches a caller's terminal.
            text += static_cast<char>(c);
        }
    }
    return text;
}

bool TakesCalls(Host& host, int line) {
    const HostMemoryMap& map = host.Map();
    if (LineStatus(host.Memory(), map).State(line) == LineState::Down) return false;
    // A line in a call is not set down until the call has ended, so the pending request has to be
    // checked as well as the state.
    return host.Memory().Byte(map.LineRecord(line) + linerecord::kLineControl) != kRequestDown;
}

}  // namespace kesto::host
