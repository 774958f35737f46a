#include "platform/host/host.h"

#include <chrono>

#include "frame/module_header.h"
#include "platform/host/header_writer.h"
#include "platform/host/line_control.h"
#include "platform/host/line_services.h"
#include "platform/host/line_status.h"
#include "platform/host/monitor.h"
#include "platform/host/stats_texts.h"
#include "platform/host/userlog_dos.h"

namespace kesto::host {

namespace {

// DOS lives high, as with DOS=HIGH: its PSP, list of lists and system file
// tables take the 64 KiB from this segment on.
constexpr uint16_t kDosTablesSegment = 0xFFFF;

// The performance counters' clock: the machine's on the real clock, the
// ticks on the virtual one (so tests see whole hundredths).
PerfCounters::NowNs PerfClock(const Scheduler& scheduler) {
    if (scheduler.Mode() == ClockMode::Real) {
        return [] {
            auto since = std::chrono::steady_clock::now().time_since_epoch();
            return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
        };
    }
    return [&scheduler] { return scheduler.Now() * 10'000'000; };
}

dos::DosConfig DosConfigFor(dos::DosConfig config, const HostMemoryMap& map) {
    config.tablesSegment = kDosTablesSegment;
    config.environmentSegment = map.EnvironmentSegment();
    config.pspSegment = map.HostPsp();
    return config;
}

}  // namespace

Host::Host(HostOptions options)
    : options_(std::move(options)),
      map_(memory_, options_.settings),
      module_(memory_, map_.ModuleSegment()),
      dos_(memory_, DosConfigFor(options_.dos, map_)),
      scheduler_(options_.clock),
      log_(options_.logFile),
      userData_(options_.dataDir / "userdata"),
      printers_(options_.printers),
      perf_(memory_, map_, options_.settings.editionLines, PerfClock(scheduler_)) {
    WriteServiceSlots(memory_, map_, options_.settings);
    for (int i = 0; i < kMaxLines; ++i) {
        lines_[static_cast<size_t>(i)].number = i;
        services_[static_cast<size_t>(i)] = std::make_unique<LineServices>(*this, lines_[static_cast<size_t>(i)]);
    }
    WriteStatsTexts(memory_, map_.StatsText(), HostStatistics{});
    FarPtr ticks = map_.TickCounter();
    scheduler_.onTick = [this, ticks](Scheduler::Ticks now) {
        memory_.SetDword(ticks, static_cast<uint32_t>(now));
        perf_.Tick(now);
    };
    // A line's output goes out in one piece when it lets the others run.
    scheduler_.onHandOff = [this](int line) {
        if (term::Terminal* terminal = Line(line).terminal) terminal->Flush();
        // What the line just wrote into the line table takes effect before
        // any other line runs.
        ApplyLineRequests(*this);
    };
    scheduler_.onTurnEnd = [this](int line, uint64_t ns) { perf_.LineRan(line, ns); };
}

Host::~Host() = default;

void Host::StartLine(int line, term::Terminal* terminal, std::function<void(LineServices&)> program) {
    HostLine& l = Line(line);
    l.terminal = terminal;
    l.keys.clear();
    l.inputEnded = false;
    l.dropped = false;
    l.timerDeadline.reset();
    l.authenticated = false;
    l.idleTimeoutTicks = 0;
    l.idleWarned = false;
    l.lastKeyTick = scheduler_.Now();
    l.terminalMode = 0;
    l.chatWith = -1;
    l.chatKeys.clear();
    l.windowChanged = false;
    LineServices& services = Services(line);
    services.aborting = false;
    scheduler_.Start(line, [this, &services, program = std::move(program)] {
        try {
            program(services);
        } catch (const LineDropped&) {
            // The caller is gone; the line's program has nothing left to do.
        }
        // What the program wrote last for the other lines still takes effect.
        ApplyLineRequests(*this);
        EndWatches(*this, services.Number());
    });
}

bool Host::RunModule(LineServices& services, std::string_view optData) {
    if (!fitChecked_) {
        fits_ = Module::FitCheck(options_.moduleParagraphs) == 0;
        fitChecked_ = true;
    }
    if (!fits_) return false;

    HostLine& line = services.Line();
    line.udata.assign(header::kUdataSize, 0);
    memory_.SetWord(map_.UserlogHandle(), userlog != nullptr ? kUserlogDosHandle : 0);
    services.WriteLineValues();
    line.inModule = true;
    auto length = static_cast<uint8_t>(optData.size() < 255 ? optData.size() : 255);
    try {
        module_.Invoke(services, line.udata, reinterpret_cast<const uint8_t*>(optData.data()), length);
    } catch (const LineDropped&) {
        // Nothing after the interrupted call runs; Abort releases what the
        // line held, with its UDATA still in place.
        services.aborting = true;
        services.WriteLineValues();
        module_.Abort(services, line.udata);
        EndStay(line);
        throw;
    }
    EndStay(line);
    return true;
}

void Host::EndStay(HostLine& line) {
    line.inModule = false;
    line.activity.clear();
    LineStatus(memory_, map_).SetActivity(line.number, "");
    line.udata.clear();
    dos_.EndLine(static_cast<uint8_t>(line.number));
}

void Host::DeliverKey(int line, uint16_t key) {
    HostLine& l = Line(line);
    l.lastKeyTick = scheduler_.Now();
    l.idleWarned = false;
    // A key typed in a chat is the chat's, not the session's, and is no
    // request the line's response times would measure.
    if (l.chatWith >= 0) {
        l.chatKeys.push_back(key);
        return;
    }
    l.keys.push_back(KeyEntry{key, false});
    l.keysToOffer = true;
    perf_.KeyArrived(line);
}

size_t Host::InputRoom(int line) {
    size_t queued = Line(line).keys.size() + Line(line).chatKeys.size();
    return queued >= kTypeAheadKeys ? 0 : kTypeAheadKeys - queued;
}

void Host::DeliverBytes(int line, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) DeliverKey(line, b);
}

void Host::Watch(int line, std::vector<pollfd> fds) {
    if (fds.empty()) {
        watched_.erase(line);
    } else {
        watched_[line] = std::move(fds);
    }
}

void Host::AddWatchedFds(std::vector<pollfd>& fds) const {
    for (const auto& [line, own] : watched_) fds.insert(fds.end(), own.begin(), own.end());
}

void Host::EndInput(int line) { Line(line).inputEnded = true; }

void Host::DropLine(int line) {
    Line(line).inputEnded = true;
    Line(line).dropped = true;
    scheduler_.Drop(line);
}

}  // namespace kesto::host
