// The full-screen editor typing 1,000 characters into the middle of a text
// of 900 display lines (31,500 bytes: the 1,000 characters still fit below
// the text's limit): the time per key (reflow plus redraw) and the bytes
// sent to the terminal per key.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/text_editor.h"
#include "frame/caller_record.h"
#include "module/module.h"
#include "module/module_session.h"
#include "platform/host/header_writer.h"
#include "platform/host/host_memory_map.h"
#include "platform/memory/ascii.h"
#include "support/quiet_host.h"

namespace {

using namespace kesto;

constexpr int kKeys = 1000;
constexpr int kLines = 900;
constexpr uint8_t kLine = 1;

// Counts what the editor sends; the editor never waits for a key here.
class CountingHost : public testing::QuietHost {
public:
    void PrintText(const uint8_t* text) override { bytes += PrintTextLength(text); }
    size_t bytes = 0;
};

// 900 lines of words, 31,500 bytes with their line breaks.
std::string Text() {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        const size_t length = i < 600 ? 35 : 32;
        while (line.size() < length) line += "word ";
        line.resize(length);
        text += line + "\r";
    }
    return text + "\x80";
}

void BM_TypeIntoTheMiddle(benchmark::State& state) {
    host::HostSettings settings;
    HostMemory memory;
    host::HostMemoryMap map(memory, settings);
    Module module(memory, map.ModuleSegment());
    host::WriteServiceSlots(memory, map, settings);
    host::WriteLineValues(memory, map, settings, kLine);
    memory.SetByte(map.CallerRecord(kLine) + caller::kTerminalFlags, caller::kAnsiBit);
    memory.SetByte(map.CallerRecord(kLine) + caller::kWidth, 80);
    memory.SetByte(map.CallerRecord(kLine) + caller::kMore, 23);
    std::vector<uint8_t> udata(header::kUdataSize, 0);
    CountingHost host;
    ModuleSession s = SessionFor(host, memory, module.Shared(), udata, map.ModuleSegment());
    s.state.output.session = &s;
    const EditorLinks links{};
    EditorSession editorSession{{s}, s.state.editor, links};
    auto workspace = std::make_unique<EditorWorkspace>();
    const std::string text = Text();

    size_t bytes = 0;
    int keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *workspace = {};
        std::copy(text.begin(), text.end(), workspace->text);
        Editor editor(editorSession, *workspace);
        if (!editor.Start()) state.SkipWithError("the editor did not start");
        for (int i = 0; i < kLines / 2; ++i) editor.HandleKey(0x18);  // Down
        for (int i = 0; i < 10; ++i) editor.HandleKey(0x04);          // Right
        host.bytes = 0;
        state.ResumeTiming();
        for (int i = 0; i < kKeys; ++i) editor.HandleKey(static_cast<uint8_t>("abcd "[i % 5]));
        state.PauseTiming();
        bytes += host.bytes;
        keys += kKeys;
        if (TextEnd(workspace->text) != text.size() + kKeys) state.SkipWithError("a key was not typed");
        state.ResumeTiming();
    }
    state.counters["ns_per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_key"] = static_cast<double>(bytes) / keys;
}
BENCHMARK(BM_TypeIntoTheMiddle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
