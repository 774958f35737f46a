// COPY of a 256 MiB file through the whole host stand-in (a line of the
// scheduler, the host services with their yields and key checks, the DOS
// stand-in and its replacement of the destination) against `cp` on the same
// file in the same run. Prints the ratio at the end.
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

#include "run_tool.h"
#include "support/scripted_host.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = size_t{256} << 20;

double& SecondsFor(const char* name) {
    static double copy = 0, cp = 0;
    return std::string(name) == "copy" ? copy : cp;
}

// The source lies in the drive's folder, made once for the run.
const fs::path& SourceFolder() {
    static kesto::testing::TempDir temp;
    static fs::path folder = [] {
        fs::path f = temp.MakeDir("source");
        std::ofstream out(f / "BIG.DAT", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
        for (size_t written = 0; written < kFileBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return f;
    }();
    return folder;
}

void BM_CopyThroughTheHost(benchmark::State& state) {
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kesto::testing::ScriptedHost h;
        fs::path drive = h.DriveDir('C').Path();
        fs::create_hard_link(SourceFolder() / "BIG.DAT", drive / "BIG.DAT");
        // EXIT arrives once the copy is done (the virtual clock stands
        // still while a line runs), so COPY's key checks find nothing.
        h.Type(1, "copy big.dat copy.dat\r");
        h.Type(1, "exit\r", 1);
        h.RunModule(1, "C:\\");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        h.Run();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (fs::file_size(drive / "COPY.DAT") != kFileBytes) state.SkipWithError("the copy is incomplete");
        state.ResumeTiming();
    }
    SecondsFor("copy") = spent / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_CopyThroughTheHost)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Cp(benchmark::State& state) {
    fs::path source = SourceFolder() / "BIG.DAT";
    fs::path copy = SourceFolder() / "CP.DAT";
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        kesto::bench::RunTool({"cp", source.string(), copy.string()});
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    fs::remove(copy);
    SecondsFor("cp") = spent / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SourceFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double copy = SecondsFor("copy"), cp = SecondsFor("cp");
    if (copy > 0 && cp > 0) {
        std::printf("\nCOPY %.0f ms, cp %.0f ms per 256 MiB: COPY runs at %.2f of cp's speed\n", copy * 1e3, cp * 1e3,
                    cp / copy);
    }
    return 0;
}
