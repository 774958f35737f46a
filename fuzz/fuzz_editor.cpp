// Arbitrary files and keys through the full-screen editor: every command on
// every text must keep the text, its display lines and the screen's tables
// in bounds, whatever the screen size.
//
// Input: byte 0 the screen width (20 + byte % 120), byte 1 the screen
// length (byte % 60, 0 meaning the default); then the file's bytes up to the
// first 0xFF (loaded with the editor's conversions, 0 bytes dropped); then
// the caller's keys, one byte each, a 0 followed by a PC scan code.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "editor/text_editor.h"
#include "frame/caller_record.h"
#include "module/module.h"
#include "module/module_session.h"
#include "platform/host/header_writer.h"
#include "platform/host/host_memory_map.h"
#include "support/quiet_host.h"

namespace {

using namespace kesto;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Keys arrive one after another; the caller drops when they run out.
class FuzzHost : public testing::QuietHost {
public:
    std::deque<uint8_t> keys;

    void WaitForEvent(EventCode) override {
        if (keys.empty()) throw LineDropped{};
    }
    uint16_t ReadKey() override {
        if (keys.empty()) throw LineDropped{};
        uint8_t key = keys.front();
        keys.pop_front();
        return key;
    }
    std::optional<uint8_t> PeekKey() override {
        if (keys.empty()) return std::nullopt;
        return keys.front();
    }
    bool RunHostFunction(uint16_t, const uint8_t*) override { return true; }
};

constexpr uint8_t kLine = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static host::HostSettings settings;
    static HostMemory memory;
    static host::HostMemoryMap map(memory, settings);
    static Module module(memory, map.ModuleSegment());
    static bool written = [] {
        host::WriteServiceSlots(memory, map, settings);
        host::WriteLineValues(memory, map, settings, kLine);
        return true;
    }();
    (void)written;
    memory.SetByte(map.CallerRecord(kLine) + caller::kTerminalFlags, caller::kAnsiBit);
    memory.SetByte(map.CallerRecord(kLine) + caller::kWidth, static_cast<uint8_t>(20 + data[0] % 120));
    memory.SetByte(map.CallerRecord(kLine) + caller::kMore, static_cast<uint8_t>(data[1] % 60));

    std::vector<uint8_t> udata(header::kUdataSize, 0);
    FuzzHost host;
    ModuleSession s = SessionFor(host, memory, module.Shared(), udata, map.ModuleSegment());
    s.state.output.session = &s;
    const EditorLinks links{};
    EditorSession editorSession{{s}, s.state.editor, links};
    auto workspace = std::make_unique<EditorWorkspace>();

    size_t at = 2;
    TextLoader loader{workspace->text};
    loader.dropNul = true;
    for (; at < size && data[at] != 0xFF; ++at)
        if (loader.Add(data[at]) != Feed::Taken) break;
    while (at < size && data[at] != 0xFF) ++at;
    if (!loader.Finish()) return 0;
    for (++at; at < size; ++at) host.keys.push_back(data[at]);

    Editor editor(editorSession, *workspace);
    try {
        editor.Run();
    } catch (const LineDropped&) {
    }
    const size_t end = TextEnd(workspace->text);
    Check(end <= kTextSize);
    Check(workspace->text[kTextSize] == 0);
    // The text still ends with a line break and its end mark.
    Check(end >= 2 && workspace->text[end - 1] == kEndMark && workspace->text[end - 2] == kLineBreak);
    return 0;
}
