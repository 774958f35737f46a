// FIND for a name that matches nothing over a tree of 2,000 folders and
// 50,000 files, through the whole host stand-in (a fresh host each run, so
// the DOS stand-in reads every directory), against `find -iname` on the same
// tree in the same run. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/line_services.h"
#include "platform/term/recording_terminal.h"
#include "run_tool.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTop = 40;
constexpr int kSub = 49;  // 40 + 40 * 49 = 2,000 folders
constexpr int kFiles = 50000;

double findSeconds = 0;
double hostFindSeconds = 0;

// The tree is built once, in a folder that every host maps as drive C:.
const fs::path& Tree() {
    static kesto::testing::TempDir temp;
    static fs::path root = [] {
        fs::path r = temp.MakeDir("tree");
        std::vector<fs::path> folders;
        for (int t = 0; t < kTop; ++t) {
            fs::path top = r / ("D" + std::to_string(t));
            folders.push_back(top);
            for (int s = 0; s < kSub; ++s) folders.push_back(top / ("S" + std::to_string(s)));
        }
        for (const fs::path& folder : folders) fs::create_directories(folder);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(folders[static_cast<size_t>(i) % folders.size()] / ("F" + std::to_string(i) + ".DAT"))
                .put('x');
        }
        return r;
    }();
    return root;
}

// A host of its own with the tree as drive C: and one line that types the
// command and then hangs up.
void BM_Find(benchmark::State& state) {
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kesto::host::HostOptions options;
        kesto::testing::TempDir data;
        options.dataDir = data.Path();
        options.clock = kesto::host::ClockMode::Virtual;
        kesto::dos::DriveConfig drive;
        drive.root = Tree();
        options.dos.drives[2] = drive;
        kesto::host::Host host(std::move(options));
        kesto::term::RecordingTerminal terminal;
        std::string keys = "find nosuch.xyz\r";
        host.StartLine(1, &terminal, [&](kesto::host::LineServices& line) { host.RunModule(line, "C:\\"); });
        host.DeliverBytes(1, {reinterpret_cast<const uint8_t*>(keys.data()), keys.size()});
        host.GetScheduler().onIdle = [&] {
            bool changed = !host.Line(1).inputEnded;
            host.Line(1).inputEnded = true;
            return changed;
        };
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        host.Run();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (terminal.Text().find("Find File - Searching...") == std::string::npos) state.SkipWithError("no search");
        if (terminal.Text().find("F1.DAT") != std::string::npos) state.SkipWithError("a match was listed");
        state.ResumeTiming();
    }
    findSeconds = spent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_HostFind(benchmark::State& state) {
    double spent = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        kesto::bench::RunTool({"find", Tree().string(), "-iname", "nosuch.xyz"});
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    hostFindSeconds = spent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostFind)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Tree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (findSeconds > 0 && hostFindSeconds > 0) {
        std::printf("\nFIND %.0f ms, find -iname %.0f ms over 2,000 folders and 50,000 files: %.1f times find's time\n",
                    findSeconds * 1e3, hostFindSeconds * 1e3, findSeconds / hostFindSeconds);
    }
    return 0;
}
