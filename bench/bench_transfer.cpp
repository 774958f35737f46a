// A 10 MiB ZMODEM download through the real host on a loopback telnet line
// (sz on the host, rz on the caller's side), and the key-to-echo latency of
// another line at the shell prompt meanwhile; then the same file uploaded.
// Prints the throughputs and the echoes' median and worst. KESTO_BINARY names the
// binary, else the kesto of the same build folder is used.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "transfer/served_host.h"
#include "transfer/telnet_caller.h"

namespace {

using namespace kesto::testing;
using Clock = std::chrono::steady_clock;

// The report lines in main spell out the 10 MiB, so a new size must be changed there too.
constexpr size_t kFileBytes = 10 * 1024 * 1024;

// Logs a new connection on and returns only after waiting for the shell prompt, so the next Send
// is meant for the shell. The returned caller owns its connection.
std::unique_ptr<TelnetCaller> AtShell(const ServedHost& host) {
    auto caller = std::make_unique<TelnetCaller>(host.Port());
    caller->LogOn("SYSOP", kSysopPassword);
    caller->Send("S");
    caller->Expect("System password: ");
    caller->Send(std::string(kSystemPassword) + "\r");
    caller->Expect("C:\\BBS >");
    return caller;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    if (std::getenv("KESTO_BINARY") == nullptr) {
        // Two levels up from the running program: build/bench/bench_transfer leads to build/kesto.
        std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        setenv("KESTO_BINARY", (build / "kesto").c_str(), 0);
    }
    ServedHost host;
    if (!host.Running()) {
        std::fprintf(stderr, "bench_transfer: kesto serve did not start\n");
        return 1;
    }
    {
        // The fixed seed gives the same bytes on every run, and random bytes leave nothing for
        // compression to gain.
        std::mt19937 random(1);
        std::string bytes(kFileBytes, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        std::ofstream(host.Drive() / "BBS" / "TEN.BIN", std::ios::binary) << bytes;
    }
    // Both callers log on before the transfer starts, so neither logon falls into the measured
    // time.
    auto downloader = AtShell(host);
    auto typist = AtShell(host);
    downloader->Send("d ten.bin\r");
    downloader->Expect("by ZMODEM.");

    std::atomic<bool> done{false};
    // A plain variable is enough: the thread writes it before it ends, and main reads it only
    // after the join.
    Clock::duration took{};
    std::thread download([&] {
        Clock::time_point start = Clock::now();
        downloader->RunProgram({"rz", "-b"}, host.CallerFolder());
        took = Clock::now() - start;
        done = true;
    });
    std::vector<double> echoes;
    // One key is in flight at a time, and the letters rotate so that successive echoes differ. A
    // missing echo ends the sampling after five seconds.
    for (char key = 'a'; !done; key = key == 'z' ? 'a' : static_cast<char>(key + 1)) {
        Clock::time_point sent = Clock::now();
        typist->Send(std::string(1, key));
        if (!typist->Expect(std::string(1, key), std::chrono::seconds(5))) break;
        // An echo that arrives after the download has ended is dropped, since it no longer shows
        // latency under load.
        if (!done) echoes.push_back(Ms(Clock::now() - sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    download.join();

    // The new name lets the upload arrive as UP.BIN beside the TEN.BIN already on the host's
    // drive.
    std::filesystem::rename(host.CallerFolder() / "TEN.BIN", host.CallerFolder() / "up.bin");
    downloader->Expect("C:\\BBS >");
    downloader->Send("u\r");
    downloader->Expect("Start your upload now.");
    Clock::time_point start = Clock::now();
    downloader->RunProgram({"sz", "-b", "up.bin"}, host.CallerFolder());
    // Covers the run of sz alone; the wait for the host's confirmation comes after.
    const double uploadSeconds = Ms(Clock::now() - start) / 1000;
    downloader->Expect("UP.BIN received");

    // Sorting puts the worst last and the median at size / 2: index 2 of five echoes, and the
    // upper middle one of four.
    std::sort(echoes.begin(), echoes.end());
    const double seconds = Ms(took) / 1000;
    std::printf("10 MiB download: %.2f s, %.1f MiB/s\n", seconds, 10 / seconds);
    std::printf("10 MiB upload: %.2f s, %.1f MiB/s\n", uploadSeconds, 10 / uploadSeconds);
    if (!echoes.empty()) {
        std::printf("echo on another line meanwhile: %zu keys, median %.2f ms, worst %.2f ms\n", echoes.size(),
                    echoes[echoes.size() / 2], echoes.back());
    }
    return 0;
}
