/*
 * Runs one module for one caller, with standard input and output as that caller's terminal.
 * RunModuleOnTerminal opens and locks the data directory, lays the command-line flags over the
 * stored settings, fills in the caller's record in the host's memory, and starts the line. From
 * then on the scheduler calls back into InputPump whenever it has to wait, and the pump turns what
 * it reads into keys or bytes for the line. Settings must be final before the host is built from
 * them, and the record must be written before the line starts.
 */
#include "app/run_command.h"

#include <cstdio>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "app/data_dir.h"
#include "app/data_dir_lock.h"
#include "app/one_cpu.h"
#include "frame/caller_record.h"
#include "platform/host/host.h"
#include "platform/host/host_functions.h"
#include "platform/host/line_services.h"
#include "platform/host/line_status.h"
#include "platform/host/stats_texts.h"
#include "platform/host/window_size.h"
#include "platform/term/key_translation.h"
#include "platform/term/pc_keyboard.h"
#include "platform/term/stdio_terminal.h"

namespace kesto::app {

namespace {

// A lone ESC on the local console is a key of its own after this long.
constexpr int kEscapeTimeoutMs = 50;

// A flag that was not given leaves the value from the data directory's configuration as it is.
void ApplyFlags(const RunOptions& options, host::HostOptions& host) {
    host::HostSettings& s = host.settings;
    if (options.hostVersion) s.hostVersion = *options.hostVersion;
    if (options.edition) s.editionLines = *options.edition;
    if (options.highestLine) s.highestLine = *options.highestLine;
    if (options.line > s.highestLine) s.highestLine = static_cast<uint8_t>(options.line);
    CountrySettings& c = host.dos.country;
    // dmy gives 1 and ymd gives 2; mdy, like any other text, falls through to 0.
    if (options.dateOrder) c.dateOrder = *options.dateOrder == "dmy" ? 1 : *options.dateOrder == "ymd" ? 2 : 0;
    if (options.dateSeparator) c.dateSeparator = static_cast<uint8_t>(*options.dateSeparator);
    if (options.timeSeparator) c.timeSeparator = static_cast<uint8_t>(*options.timeSeparator);
    if (options.clock) c.clock24 = *options.clock == 24 ? 1 : 0;
    for (const auto& [letter, path] : options.drives) {
        dos::DriveConfig drive;
        drive.root = path;
        // The letter is the index, so 'C' becomes 2; it must be an upper-case letter. The new
        // DriveConfig replaces the configured drive whole, not just its root.
        host.dos.drives[static_cast<size_t>(letter - 'A')] = drive;
    }
}

// The whole record is written first and the flags change single fields in it afterwards; the other
// way round the record would wipe them out. A flag given as false clears its bit, while one not
// given keeps what the record says.
void ApplyCallerRecord(const RunOptions& options, host::Host& host, const UserRecord& record) {
    CallerRecordView callerRecord(host.Memory(), host.Map().CallerRecord(options.line));
    host.Memory().Write(callerRecord.At(), record.bytes);
    if (options.ansi) callerRecord.SetTerminalFlag(caller::kAnsiBit, *options.ansi);
    if (options.graphics) callerRecord.SetTerminalFlag(caller::kGraphicsBit, *options.graphics);
    if (options.lineFeeds) callerRecord.SetTerminalFlag(caller::kLineFeedBit, *options.lineFeeds);
    if (options.width) callerRecord.SetWidth(static_cast<uint8_t>(*options.width));
    // Stored as one less than the screen length: 24 lines become 23.
    if (options.length) callerRecord.SetMore(static_cast<uint8_t>(*options.length - 1));
}

// Feeds standard input to the line; on the local console the terminal's key
// sequences become PC keyboard codes first, on a remote line the 0 and scan
// code a remote PC terminal sends.
class InputPump {
public:
    InputPump(host::Host& host, term::StdioTerminal& terminal, int line, term::KeyTranslation translation)
        : host_(host), terminal_(terminal), line_(line), localConsole_(line == 0), translation_(translation) {}

    // The scheduler's wait: returns when input came, when the host was woken, or when maxWait is
    // over. A tick is 10 ms, so 5 ticks make a timeout of 50; no maxWait becomes -1, which waits
    // without limit.
    void Poll(std::optional<host::Scheduler::Ticks> maxWait) {
        if (ended_) {
            // After the end of input a read would return at once, so the wait is slept instead: 3
            // ticks are 30,000 microseconds.
            if (maxWait && *maxWait > 0) usleep(static_cast<useconds_t>(*maxWait * 10'000));
            return;
        }
        int timeoutMs = maxWait ? static_cast<int>(*maxWait * 10) : -1;
        // While an ESC is held back the wait is cut to 50 ms, also when it had no limit; a shorter
        // wait, say 20 ms, stays as it is.
        if (localConsole_ && keyboard_.Pending() && (timeoutMs < 0 || timeoutMs > kEscapeTimeoutMs)) {
            timeoutMs = kEscapeTimeoutMs;
        }
        keys_.clear();
        // A full type-ahead takes no more: the pipe or terminal waits.
        if (host_.InputRoom(line_) == 0) {
            // Only the wake descriptor is polled here. With standard input in the set, unread
            // input would end each poll at once and the loop would spin until the line took a key.
            pollfd wake{host_.GetScheduler().WakeFd(), POLLIN, 0};
            poll(&wake, 1, timeoutMs);
            host_.GetScheduler().DrainWake();
            return;
        }
        bool open = terminal_.Read(timeoutMs, keys_, host_.GetScheduler().WakeFd());
        host_.GetScheduler().DrainWake();
        if (localConsole_) {
            for (uint8_t b : keys_) keyboard_.Add(b);
            // Nothing followed the ESC, so it is released as a key of its own.
            if (keys_.empty() && keyboard_.Pending()) keyboard_.Timeout();
            while (auto key = keyboard_.Pop()) host_.DeliverKey(line_, *key);
        } else {
            translated_.clear();
            term::TranslateKeys(translation_, keys_, translated_);
            host_.DeliverBytes(line_, translated_);
        }
        // Handled last, so that bytes which came with the end of input reach the line before it is
        // told that no more will come.
        if (!open) {
            ended_ = true;
            host_.EndInput(line_);
        }
    }

private:
    host::Host& host_;
    term::StdioTerminal& terminal_;
    int line_;
    bool localConsole_;
    term::KeyTranslation translation_;
    bool ended_ = false;
    term::PcKeyboard keyboard_;
    std::vector<uint8_t> keys_;
    std::vector<uint8_t> translated_;
};

}  // namespace

int RunModuleOnTerminal(const RunOptions& options) {
    auto data = OpenDataDir(options.dataDir, options.dataDirNamed ? FirstUse::Refuse : FirstUse::Create);
    if (!data) {
        std::fprintf(stderr, "kesto: %s\n", data.error.c_str());
        return 2;
    }
    std::string lockError;
    // Taken before the userlog is opened and held by this local until the function returns.
    auto lock = DataDirLock::Take(options.dataDir, DataDirLock::Mode::Host, lockError);
    if (!lock) {
        std::fprintf(stderr, "kesto: %s\n", lockError.c_str());
        return 2;
    }
    host::HostOptions hostOptions = data.value->hostOptions;
    ApplyFlags(options, hostOptions);
    hostOptions.clock = host::ClockMode::Real;

    auto userlog = host::UserlogStore::Open(options.dataDir);
    if (!userlog) {
        std::fprintf(stderr, "kesto: %s\n", userlog.error.c_str());
        return 2;
    }
    // One caller's host: its threads stay on the CPU it started on.
    KeepToThisCpu();
    host::Host host(std::move(hostOptions));
    // The host keeps a pointer, so the userlog is declared before it and outlives it.
    host.userlog = &*userlog.value;
    if (auto sysop = userlog.value->ReadRecord(0))
        host::WriteStatsTexts(host.Memory(), host.Map().StatsText(), host::StatisticsFromSysop(*sysop.value));
    host::HostFunctions functions(options.dataDir / "KESTO.HLP", data.value->config.server.textFolder);
    host.hostFunctions = [&functions](host::LineServices& line, uint16_t function, std::string_view parameter) {
        return functions.Run(line, function, parameter);
    };
    ApplyCallerRecord(options, host, data.value->sysopRecord);
    // Record 0 is the sysop's, matching the record just written to the line's memory.
    host.Line(options.line).userRecord = 0;
    host::LineStatus status(host.Memory(), host.Map());
    status.SetState(options.line, host::LineState::InModule);
    status.SetPort(options.line, static_cast<uint16_t>(options.line == 0 ? 0 : 1));

    // On a terminal, the modern terminal's keys and screen clear are
    // translated as on a telnet line; through pipes the bytes pass as typed.
    const term::Charset charset = options.raw ? term::Charset::Cp437 : term::Charset::Utf8;
    // Both ends must be terminals; with a pipe on either side neither keys nor screen clears are
    // translated.
    const bool onTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    term::StdioTerminal terminal(STDIN_FILENO, STDOUT_FILENO, charset,
                                 onTerminal ? term::ScreenClearFor(charset) : term::ScreenClear::FormFeed);
    host::ApplyWindowSize(CallerRecordView(host.Memory(), host.Map().CallerRecord(options.line)),
                          terminal.KnownScreenSize());
    InputPump pump(host, terminal, options.line,
                   onTerminal ? term::KeyTranslationFor(charset) : term::KeyTranslation::None);
    // The callback holds the pump by reference; it stays valid because Run returns before the pump
    // goes out of scope.
    host.GetScheduler().waitForIo = [&pump](std::optional<host::Scheduler::Ticks> maxWait) { pump.Poll(maxWait); };

    std::string optData = options.optData;
    host.StartLine(options.line, &terminal, [&host, optData](host::LineServices& line) {
        if (!host.RunModule(line, optData)) {
            line.Send("kesto: the module does not fit in the memory offered\r\n");
        }
    });
    host.Run();
    return 0;
}

}  // namespace kesto::app
