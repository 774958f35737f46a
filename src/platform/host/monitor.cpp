/*
 * Keeps a watch in two places that must agree: the watcher number in the watched HostLine, which
 * the host goes by, and the monitored-by byte in its line record. Attach sets both and Release
 * clears both. Output goes from the watched line through CopyToWatcher to the watcher's terminal,
 * and keys go the other way through PassCharacter.
 */
#include "platform/host/monitor.h"

#include "frame/line_record.h"
#include "platform/host/host.h"

namespace kesto::host {

namespace {

constexpr uint8_t kMonitored = 0x80;
constexpr uint8_t kNoPort = 1;
constexpr uint8_t kTaken = 2;

bool Exists(Host& host, int line) { return line >= 0 && line <= host.Options().settings.highestLine; }

void SetMonitoredBy(Host& host, int line, uint8_t value) {
    host.Memory().SetByte(host.Map().LineRecord(line) + linerecord::kMonitoredBy, value);
}

}  // namespace

LineControlResult Attach(Host& host, int watcher, uint8_t line) {
    // The range check comes first, so a line number that does not exist never reaches host.Line.
    if (!Exists(host, line) || host.Line(line).terminal == nullptr ||
        host.Memory().Word(host.Map().LineRecord(line) + linerecord::kPort) == 0)
        return {true, kNoPort};
    HostLine& watched = host.Line(line);
    if (line == watcher || watched.watcher >= 0) return {true, kTaken};
    watched.watcher = watcher;
    SetMonitoredBy(host, line, static_cast<uint8_t>(kMonitored | watcher));
    host.Log().Line(watcher, "watching line " + std::to_string(line));
    return {};
}

void Release(Host& host, int watcher, uint8_t line) {
    // A release from a line that does not hold the watch changes nothing.
    if (!Exists(host, line) || host.Line(line).watcher != watcher) return;
    host.Line(line).watcher = -1;
    SetMonitoredBy(host, line, 0);
}

LineControlResult PassCharacter(Host& host, uint8_t line, uint8_t character) {
    if (!Exists(host, line)) return {true, 0};
    HostLine& target = host.Line(line);
    // The flag on the target line remembers a 0 between two calls: 0 and then 0x48 deliver the key
    // 0x4800, while a plain 0x41 delivers 0x0041.
    if (target.passedScanCodeNext) {
        target.passedScanCodeNext = false;
        host.DeliverKey(line, static_cast<uint16_t>(character << 8));
    } else if (character == 0) {
        target.passedScanCodeNext = true;
    } else {
        host.DeliverKey(line, character);
    }
    return {};
}

void CopyToWatcher(Host& host, const HostLine& line, std::string_view bytes) {
    if (line.watcher < 0) return;
    term::Terminal* terminal = host.Line(line.watcher).terminal;
    // The watcher's own connection failing is its own line's matter.
    if (terminal != nullptr) terminal->Send({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

void EndWatches(Host& host, int line) {
    // One line may watch several others and keeps no list of them, so all lines are looked
    // through.
    for (int n = 0; n <= host.Options().settings.highestLine; ++n) {
        if (host.Line(n).watcher == line) Release(host, line, static_cast<uint8_t>(n));
    }
}

}  // namespace kesto::host
