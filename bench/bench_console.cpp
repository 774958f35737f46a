// The console watching a host of 96 lines: the processor time of one pass of
// its main loop and the bytes it sends per pass, with nothing changing and
// with a tenth of the lines changing their function every pass. The goal is
// under 1% of a core at the console's pace of one pass a second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/line_status.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

constexpr uint8_t kLines = 96;
constexpr uint64_t kPassTicks = 99;

testing::ScriptedHostOptions NinetySixLines() {
    testing::ScriptedHostOptions options;
    options.settings.editionLines = 64;
    options.settings.highestLine = kLines;
    options.terminalFlags = 0x03;
    return options;
}

// A third of the lines idle, a third logged on, a third busy in functions.
void FillLines(host::Host& h) {
    host::LineStatus status(h.Memory(), h.Map());
    for (int n = 0; n <= kLines; ++n) {
        status.SetPort(n, 1);
        status.SetConnection(n, 6, 0);
        if (n % 3 == 0) {
            status.SetState(n, host::LineState::Idle);
            continue;
        }
        status.SetState(n, n % 3 == 1 ? host::LineState::LoggedOn : host::LineState::InFunction);
        status.SetMenuName(n, "MAIN");
        status.SetFunction(n, static_cast<uint8_t>(1 + n % 50));
        std::string name = "Caller Number " + std::to_string(n);
        FarPtr record = h.Map().CallerRecord(n);
        for (size_t i = 0; i <= name.size(); ++i)
            h.Memory().SetByte(record + static_cast<uint16_t>(i), i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
}

struct Run {
    size_t bytes = 0;
};

// The console on line 1 for the given passes; with changing set, every
// tenth line changes its function before each pass.
Run Console(int passes, bool changing) {
    testing::ScriptedHost h(NinetySixLines());
    FillLines(h.Host());
    if (changing) {
        for (int p = 1; p <= passes; ++p) {
            h.Host().GetScheduler().At(static_cast<uint64_t>(p) * kPassTicks - 1, [&h, p] {
                host::LineStatus status(h.Host().Memory(), h.Host().Map());
                for (int n = 10; n <= kLines; n += 10) status.SetFunction(n, static_cast<uint8_t>(1 + (n + p) % 50));
            });
        }
    }
    h.DropAt(1, static_cast<uint64_t>(passes) * kPassTicks + kPassTicks / 2);
    h.RunModule(1, "/C");
    h.Run();
    return Run{h.Screen(1).size()};
}

void BM_ConsolePass(benchmark::State& state, bool changing) {
    constexpr int kShort = 5, kLong = 105;
    size_t perPass = 0;
    for (auto _ : state) {
        Run shorter = Console(kShort, changing);
        Run longer = Console(kLong, changing);
        perPass = (longer.bytes - shorter.bytes) / (kLong - kShort);
    }
    // Each iteration runs 110 passes; the frame and start-up are a small part.
    state.SetItemsProcessed(state.iterations() * (kShort + kLong + 2));
    state.counters["us_per_pass"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (kShort + kLong + 2)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["bytes_per_pass"] = static_cast<double>(perPass);
}
BENCHMARK_CAPTURE(BM_ConsolePass, idle, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConsolePass, changing, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kesto

BENCHMARK_MAIN();
