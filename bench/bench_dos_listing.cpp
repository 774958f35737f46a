// Listing through the DOS stand-in against the host's own tools: a flat
// directory through find-first/find-next against `ls -f`, and a whole tree
// walked the way DIR /S walks it against `find`, on the same folders in the
// same run. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/host_services.h"
#include "platform/dos/dos.h"
#include "platform/memory/host_memory.h"
#include "run_tool.h"
#include "support/temp_dir.h"

// Each benchmark leaves its mean seconds per iteration in one shared map, under a plain string
// name, and main divides pairs of those means after the runs. All of them read the same folders,
// built once by TheCorpus before the first benchmark starts. Stopwatch and PartTimer store their
// result on destruction, so a benchmark's figure exists only once its timer has left scope. The
// names given to the timers must match the ones main looks up, or that ratio is silently left out.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kesto::DosRegisters;
using kesto::HostMemory;
using kesto::dos::Dos;
using kesto::dos::DosConfig;
using kesto::dos::DriveConfig;

constexpr int kTreeTop = 40;
constexpr int kTreeSub = 49;  // 40 + 40 * 49 = 2,000 folders
// Spread evenly over the 2,000 folders, this puts 25 files in each.
constexpr int kTreeFiles = 50000;

void Touch(const fs::path& file) { std::ofstream(file).put('x'); }

// One temp folder for the whole run: flat directories of 1,000 and 10,000
// files, and the tree. One name in ten is long and gets an alias.
struct Corpus {
    // Declared before root, whose initializer calls it; members are built in declaration order.
    kesto::testing::TempDir temp;
    fs::path root = temp.MakeDir("drive");

    Corpus() {
        for (int count : {1000, 10000}) {
            // 1000 gives flat1k and 10000 gives flat10k; BM_DosListFlat derives the same names in
            // upper case, so both must change together.
            fs::path flat = root / ("flat" + std::to_string(count / 1000) + "k");
            fs::create_directory(flat);
            for (int i = 0; i < count; ++i) {
                char name[64];
                if (i % 10 == 0) {
                    // Too long for 8.3, with spaces and a four-letter extension, whereas
                    // f00001.txt below already fits.
                    std::snprintf(name, sizeof name, "a long file name %05d.text", i);
                } else {
                    std::snprintf(name, sizeof name, "f%05d.txt", i);
                }
                Touch(flat / name);
            }
        }
        fs::path tree = root / "tree";
        std::vector<fs::path> folders;
        for (int t = 0; t < kTreeTop; ++t) {
            fs::path top = tree / ("d" + std::to_string(t));
            folders.push_back(top);
            for (int s = 0; s < kTreeSub; ++s) folders.push_back(top / ("s" + std::to_string(s)));
        }
        // Nothing has made the tree folder yet, so this has to be the call that also creates
        // missing parents.
        for (const fs::path& folder : folders) fs::create_directories(folder);
        for (int i = 0; i < kTreeFiles; ++i) {
            // Files are dealt out in turn: file 0 goes to d0, file 1 to d0/s0, and file 2000 is
            // back in d0.
            Touch(folders[static_cast<size_t>(i) % folders.size()] / ("f" + std::to_string(i) + ".dat"));
        }
    }
};

Corpus& TheCorpus() {
    static Corpus corpus;
    return corpus;
}

// The library may call a benchmark function several times with growing iteration counts; each call
// overwrites its entry, so the last one stands.
std::map<std::string, double>& SecondsPerRun() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// Measures wall time from its construction to its destruction, so it must be declared after any
// setup that should not count. Wall time also covers the child processes the host tools run in.
class Stopwatch {
public:
    explicit Stopwatch(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    ~Stopwatch() {
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
        // With no iterations there is no mean, and the name stays absent from the map.
        if (state_.iterations() > 0) SecondsPerRun()[name_] = spent.count() / static_cast<double>(state_.iterations());
    }

private:
    benchmark::State& state_;
    std::string name_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Times only part of each iteration (the benchmark uses manual time).
class PartTimer {
public:
    PartTimer(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    ~PartTimer() {
        if (state_.iterations() > 0) SecondsPerRun()[name_] = total_ / static_cast<double>(state_.iterations());
    }
    // Call it once per iteration, in a benchmark registered with UseManualTime, since it sets that
    // iteration's time. The part must return a value, because the result is held while the clock
    // is read.
    template <class F>
    auto Time(F&& part) {
        auto start = std::chrono::steady_clock::now();
        auto result = part();
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state_.SetIterationTime(spent.count());
        total_ += spent.count();
        return result;
    }

private:
    benchmark::State& state_;
    std::string name_;
    double total_ = 0;
};

struct DosDrive {
    // Declared before dos so that it is built first and destroyed last.
    HostMemory memory;
    std::unique_ptr<Dos> dos;

    DosDrive() {
        DosConfig config;
        // Index 2 is drive C, counting from A as 0; OpenDrive's call counts from A as 1 and so
        // passes 3.
        config.drives[2] = DriveConfig{TheCorpus().root, false, "", 0};
        config.tablesSegment = 0x3000;
        dos = std::make_unique<Dos>(memory, config);
    }

    // The first call on a drive opens it (and sweeps it for leftovers of
    // interrupted file replacements); a listing is timed without that.
    bool OpenDrive() {
        // Function 47h writes the current directory to DS:SI, for which DOS callers provide 64
        // bytes.
        std::vector<uint8_t> directory(64);
        DosRegisters regs;
        regs.SetAh(0x47);
        regs.dx = 3;
        regs.dsSi = directory.data();
        dos->Call(1, regs);
        return !regs.carry;
    }
};

// One directory's search, recursing into subdirectories as they come.
size_t Walk(Dos& dos, const std::string& directory, bool recurse) {
    // The find-first result area: the attribute byte is at 21 and the 13-byte name field starts at
    // 30, ending at 43.
    std::vector<uint8_t> area(43);
    // Function 1Ah makes this level's area the one that find-first and find-next use, and
    // find-next continues the search recorded there.
    auto setArea = [&] {
        DosRegisters set;
        set.SetAh(0x1A);
        set.dsDx = area.data();
        dos.Call(1, set);
    };
    setArea();
    std::string pattern = directory + "\\*.*";
    DosRegisters regs;
    regs.SetAh(0x4E);
    // Hidden (02h), system (04h) and directory (10h) entries are wanted besides ordinary files.
    regs.cx = 0x16;
    regs.dsDx = reinterpret_cast<uint8_t*>(pattern.data());
    dos.Call(1, regs);
    size_t count = 0;
    while (!regs.carry) {
        ++count;
        std::string name = reinterpret_cast<const char*>(&area[30]);
        // Following the dot entries would walk the same folder, or its parent, without end.
        if (recurse && (area[21] & 0x10) != 0 && name != "." && name != "..") {
            count += Walk(dos, directory + "\\" + name, true);
            // The inner walk left its own area set, and that vector is gone by now; the next
            // find-next needs this level's area back.
            setArea();
        }
        regs = DosRegisters{};
        regs.SetAh(0x4F);
        dos.Call(1, regs);
    }
    return count;
}

void BM_DosListFlat(benchmark::State& state) {
    std::string directory = "C:\\FLAT" + std::to_string(state.range(0) / 1000) + "K";
    size_t entries = 0;
    {
        // The inner block ends this timer's life after the loop; the argument becomes part of the
        // name, as in "dos flat 10000".
        PartTimer timer(state, "dos flat " + std::to_string(state.range(0)));
        for (auto _ : state) {
            DosDrive drive;  // a fresh stand-in: no directory read yet
            drive.OpenDrive();
            entries = timer.Time([&] { return Walk(*drive.dos, directory, false); });
        }
    }
    state.counters["entries"] = static_cast<double>(entries);
    // An inverted rate over all entries listed gives the time per entry.
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(entries) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DosListFlat)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DosListFlatAgain(benchmark::State& state) {
    DosDrive drive;
    Walk(*drive.dos, "C:\\FLAT10K", false);
    Stopwatch watch(state, "dos flat again");
    for (auto _ : state) benchmark::DoNotOptimize(Walk(*drive.dos, "C:\\FLAT10K", false));
}
BENCHMARK(BM_DosListFlatAgain)->Unit(benchmark::kMillisecond);

void BM_LsFlat(benchmark::State& state) {
    std::string directory = (TheCorpus().root / "flat10k").string();
    Stopwatch watch(state, "ls -f flat");
    // With -f, ls does not sort, so the comparison is with plain directory reading plus the start
    // of a process.
    for (auto _ : state) kesto::bench::RunTool({"ls", "-f", directory});
}
BENCHMARK(BM_LsFlat)->Unit(benchmark::kMillisecond);

void BM_DosWalkTree(benchmark::State& state) {
    size_t entries = 0;
    {
        PartTimer timer(state, "dos tree");
        for (auto _ : state) {
            DosDrive drive;
            drive.OpenDrive();
            entries = timer.Time([&] { return Walk(*drive.dos, "C:\\TREE", true); });
        }
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_DosWalkTree)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening a drive of 62,000 files for the first time, sweep included.
void BM_DosOpenDrive(benchmark::State& state) {
    PartTimer timer(state, "dos open drive");
    for (auto _ : state) {
        DosDrive drive;
        benchmark::DoNotOptimize(timer.Time([&] { return drive.OpenDrive(); }));
    }
}
BENCHMARK(BM_DosOpenDrive)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FindTree(benchmark::State& state) {
    std::string tree = (TheCorpus().root / "tree").string();
    Stopwatch watch(state, "find tree");
    for (auto _ : state) kesto::bench::RunTool({"find", tree});
}
BENCHMARK(BM_FindTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the files now, so that the first benchmark to ask for them does not pay for it.
    TheCorpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& s = SecondsPerRun();
    auto ratio = [&](const char* name, const char* ours, const char* theirs) {
        // A benchmark filter on the command line can leave either side unmeasured; checking with
        // count also keeps operator[] from inserting a zero.
        if (s.count(ours) == 0 || s.count(theirs) == 0) return;
        std::printf("%-44s %8.2f ms / %8.2f ms = %5.2f\n", name, s[ours] * 1e3, s[theirs] * 1e3, s[ours] / s[theirs]);
    };
    std::printf("\nRatios (DOS stand-in / host tool, per run):\n");
    ratio("10,000-file listing vs ls -f", "dos flat 10000", "ls -f flat");
    ratio("10,000-file listing again (cached) vs ls -f", "dos flat again", "ls -f flat");
    ratio("50,000 files, 2,000 folders vs find", "dos tree", "find tree");
    ratio("10,000 vs 1,000 files (linear: about 10)", "dos flat 10000", "dos flat 1000");
    if (s.count("dos open drive") != 0)
        std::printf("%-44s %8.2f ms\n", "opening the drive once (not in the above)", s["dos open drive"] * 1e3);
    return 0;
}
