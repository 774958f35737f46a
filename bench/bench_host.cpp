// The host's two hot paths: handing control from one line to another, and
// one 80-character line on its way from PrintConst to the line's terminal.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/session.h"
#include "module/module_session.h"
#include "support/scripted_host.h"
#include "termio/output.h"

namespace kesto {
namespace {

constexpr int kRounds = 2000;

void YieldLoop(ModuleSession& s) {
    for (int i = 0; i < kRounds; ++i) s.host.Yield();
}

// Two lines yield to each other: each round trip is line 1 -> line 2 -> line 1.
void BM_YieldRoundTripBetweenTwoLines(benchmark::State& state) {
    for (auto _ : state) {
        testing::ScriptedHost h;
        h.RunModule(1, "", &YieldLoop);
        h.RunModule(2, "", &YieldLoop);
        h.Run();
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
    state.counters["us_per_round_trip"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kRounds),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_YieldRoundTripBetweenTwoLines)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kLines = 20000;
const char kEightyColumns[] = "C:\\BBS\\FILES\\DEMO.ZIP      123456  12-22-26  10:30a  An eighty column line\r";

void PrintLoop(ModuleSession& s) {
    for (int i = 0; i < kLines; ++i) PrintConst(s, kEightyColumns);
}

void BM_PrintEightyCharacterLine(benchmark::State& state) {
    for (auto _ : state) {
        testing::ScriptedHost h;
        h.RunModule(1, "", &PrintLoop);
        h.Run();
        benchmark::DoNotOptimize(h.Screen(1).size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["us_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kLines),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PrintEightyCharacterLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kesto

BENCHMARK_MAIN();
