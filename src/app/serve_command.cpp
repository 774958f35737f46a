/*
 * Runs the host for many callers at once until it is told to stop. Serve locks the data directory,
 * builds the host, and starts the telnet server and, where configured, SSH, the web page and the
 * local console, whose sessions all end up in the one FrontEnd. After that the work happens in the
 * waitForIo callback, which the scheduler calls when it has to wait: it advances the shutdown,
 * polls the descriptors of all parts together, and hands the results back to them. Signal handlers
 * only set flags and wake that poll; the callback acts on them.
 */
#include "app/serve_command.h"

#include <langinfo.h>
#include <locale.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "app/data_dir.h"
#include "app/data_dir_lock.h"
#include "platform/host/front_end.h"
#include "platform/host/host_functions.h"
#include "platform/host/line_status.h"
#include "platform/host/password_hash.h"
#include "platform/host/stats_texts.h"
#include "platform/host/ssh_keys.h"
#include "platform/host/ssh_server.h"
#include "platform/host/telnet_server.h"
#include "platform/host/web_server.h"
#include "platform/term/pc_keyboard.h"
#include "platform/term/stdio_terminal.h"

namespace kesto::app {

namespace {

// Set by SIGINT, SIGHUP, a second SIGTERM and the stopHost callbacks, and never cleared; the wait
// callback in Serve is where it takes effect.
std::atomic<bool> stopRequested{false};
// The scheduler's wake descriptor: a signal wakes the loop from its poll,
// whichever of the host's threads the kernel gave it to.
std::atomic<int> signalWakeFd{-1};
// Called from signal handlers, so it keeps to an atomic load and write(), which may be used there.
// A descriptor of -1 means the loop is not running and there is nothing to wake.
void WakeLoop() {
    const uint64_t one = 1;
    if (int fd = signalWakeFd.load(); fd >= 0) {
        ssize_t ignored = write(fd, &one, sizeof one);
        (void)ignored;
    }
}
extern "C" void RequestStop(int) {
    stopRequested = true;
    WakeLoop();
}
// SIGTERM stops after a short grace, in which the lines see the host going
// down; a second one stops at once.
std::atomic<bool> graceRequested{false};
extern "C" void RequestGracefulStop(int) {
    // exchange returns the old value: false for the first SIGTERM, which only asks for the grace,
    // and true for the second, which stops at once.
    if (graceRequested.exchange(true)) stopRequested = true;
    WakeLoop();
}
// The local console's terminal window changed size.
std::atomic<bool> consoleResized{false};
// Several resizes before the loop looks merge into one, since the loop clears the flag as it reads
// it.
extern "C" void NoteConsoleResized(int) {
    consoleResized = true;
    WakeLoop();
}

// The terminal type comes within this long of connecting, or not at all.
constexpr host::Scheduler::Ticks kTerminalTypeWait = 150;
constexpr int kEscapeTimeoutMs = 50;

constexpr uint8_t kShutdownNoticeText[] = "\r\n\r\nThe host is shutting down; goodbye.\r\n";
// One less than the array's size, so that the terminating zero is not sent to the callers.
constexpr std::span<const uint8_t> kShutdownNotice{kShutdownNoticeText, sizeof kShutdownNoticeText - 1};
// Bit 1 of the host's shutdown flags: the host goes down for an event
// outside the system.
constexpr uint8_t kExternalEventBit = 0x02;
// How often the loop looks at the clock during the grace.
constexpr int kGracePollMs = 50;

void SetExternalEvent(host::Host& host) {
    FarPtr flags = host.Map().ShutdownFlags();
    // The other shutdown flags in the byte are kept, and setting the bit twice does no harm: it is
    // set when the grace starts and again when the lines are dropped.
    host.Memory().SetByte(flags, static_cast<uint8_t>(host.Memory().Byte(flags) | kExternalEventBit));
}

// A line whose caller has asked to log off does not hold the grace: a
// console shows the shutdown, then asks to log off and waits in its loop
// until it is dropped.
bool AnyLineInModule(host::Host& host) {
    for (int line = 0; line < host::kMaxLines; ++line) {
        const host::HostLine& l = host.Line(line);
        if (l.inModule && !l.logoffRequested && !host.GetScheduler().IsDropped(line)) return true;
    }
    return false;
}

// Splits ADDRESS:PORT. On false the outputs may already be partly written, so they must not be
// used; the callers here give up or report the error.
bool SplitListen(const std::string& text, std::string& address, uint16_t& port) {
    // The last colon divides, so colons within the address stay in it: "localhost:2323" gives
    // "localhost" and 2323, and "::1:2323" gives "::1" and 2323.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    address = text.substr(0, colon);
    try {
        // stoul throws when no number follows the colon or when it is too large for its type; both
        // end in the catch below as an unusable text.
        unsigned long value = std::stoul(text.substr(colon + 1));
        if (value > 65535) return false;
        port = static_cast<uint16_t>(value);
    } catch (...) {
        return false;
    }
    return !address.empty();
}

std::vector<host::MenuItem> MenuFrom(const Config& config) {
    std::vector<host::MenuItem> items;
    for (const MenuEntry& e : config.menu) {
        // The values are matched to MenuItem's fields by position, so a field added or moved there
        // has to be added or moved here too.
        items.push_back(host::MenuItem{e.key, e.title, e.minPriv, e.optData, e.requireSystemPassword, e.remoteOnly,
                                       e.hostFunction, e.logoff});
    }
    return items;
}

term::CharsetSetting CharsetFrom(CharsetForce force) {
    switch (force) {
        case CharsetForce::Cp437: return term::CharsetSetting::Cp437;
        case CharsetForce::Utf8: return term::CharsetSetting::Utf8;
        default: return term::CharsetSetting::Auto;
    }
}

bool LocaleIsUtf8() {
    // A C program starts in the "C" locale; without this call nl_langinfo would describe that one
    // and not the user's. It changes the character type locale for the whole process.
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The local console's keys: terminal sequences become PC keyboard codes.
class ConsoleInput {
public:
    ConsoleInput(host::Host& host, term::StdioTerminal& terminal) : host_(host), terminal_(terminal) {}
    // Reads without waiting, since the poll in Serve has done the waiting. Bytes read together
    // with the end of input are still delivered, after the line has been dropped.
    void Read() {
        keys_.clear();
        if (!terminal_.Read(0, keys_)) {
            host_.DropLine(0);
            ended_ = true;
        }
        for (uint8_t b : keys_) keyboard_.Add(b);
        // An empty read with an ESC held back means that nothing followed it, so it becomes a key
        // of its own.
        if (keys_.empty() && keyboard_.Pending()) keyboard_.Timeout();
        while (auto key = keyboard_.Pop()) host_.DeliverKey(0, *key);
    }
    bool Ended() const { return ended_; }
    bool Pending() const { return keyboard_.Pending(); }

private:
    host::Host& host_;
    term::StdioTerminal& terminal_;
    term::PcKeyboard keyboard_;
    std::vector<uint8_t> keys_;
    bool ended_ = false;
};

// The page's files: installed beside the binary's share folder, or gathered
// in the build folder next to it.
std::filesystem::path WebRoot() {
    std::error_code error;
    // For a binary at /usr/local/bin/kesto the installed folder is /usr/local/share/kesto/web, and
    // the fallback is /usr/local/bin/web. The fallback is returned without a look at whether it
    // exists.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    const std::filesystem::path installed = binary.parent_path() / "share" / "kesto" / "web";
    if (std::filesystem::exists(installed / "index.html", error)) return installed;
    return binary / "web";
}

// The browser's line: the page tells its window size as it connects.
void ServeWebLine(host::FrontEnd& frontEnd, host::LineServices& line, host::WebConnection& connection) {
    // Waits until the size is known, the browser is gone, or 150 ticks (1.5 seconds) have passed;
    // a page that never tells its size is served all the same.
    line.WaitUntil([&connection] { return connection.KnownWindowSize().has_value() || connection.Closed(); },
                   kTerminalTypeWait);
    frontEnd.ServeRemote(line);
}

}  // namespace

int Serve(const ServeOptions& options) {
    auto data = OpenDataDir(options.dataDir, options.dataDirNamed ? FirstUse::Refuse : FirstUse::Create);
    if (!data) {
        std::fprintf(stderr, "kesto serve: %s\n", data.error.c_str());
        return 2;
    }
    std::string lockError;
    auto lock = DataDirLock::Take(options.dataDir, DataDirLock::Mode::Host, lockError);
    if (!lock) {
        std::fprintf(stderr, "kesto serve: %s\n", lockError.c_str());
        return 2;
    }
    Config& config = data.value->config;
    host::HostOptions hostOptions = data.value->hostOptions;
    // Must come before the settings are copied for telnet below and before the host is built from
    // them.
    if (options.lines) hostOptions.settings.highestLine = static_cast<uint8_t>(*options.lines);
    // Settings in seconds become ticks of 10 ms: 30 seconds are 3000 ticks.
    hostOptions.outputTimeoutTicks = config.server.outputTimeoutSeconds * 100;
    hostOptions.clock = host::ClockMode::Real;

    host::TelnetServerOptions telnet;
    std::string listen = options.listen.value_or(config.server.listen);
    if (!SplitListen(listen, telnet.address, telnet.port)) {
        std::fprintf(stderr, "kesto serve: --listen: expected ADDRESS:PORT, got %s\n", listen.c_str());
        return 2;
    }
    // The telnet limit follows the settings after --lines, and is reused further down for SSH and
    // the web page, so the three share one range of lines.
    telnet.lastLine = hostOptions.settings.highestLine;
    telnet.charset = CharsetFrom(config.charset);
    telnet.firstByteTimeoutTicks = config.server.firstByteTimeoutSeconds * 100;
    telnet.unauthenticatedPerAddress = config.server.unauthenticatedPerAddress;

    auto userlog = host::UserlogStore::Open(options.dataDir);
    if (!userlog) {
        std::fprintf(stderr, "kesto serve: %s\n", userlog.error.c_str());
        return 2;
    }

    host::Host host(std::move(hostOptions));
    host::LineStatus status(host.Memory(), host.Map());
    // hostOptions was moved into the host, so the highest line is read back from there.
    for (int line = 0; line <= host.Options().settings.highestLine; ++line) {
        status.SetState(line, host::LineState::Idle);
        status.SetPort(line, static_cast<uint16_t>(line == 0 ? 0 : 1));
        status.SetConnection(line, 0, 19);
        status.AllowPassedKeys(line);
    }
    // The host, the front end and the SSH server refer to this one store, which is declared before
    // them and so outlives them.
    host.userlog = &*userlog.value;
    if (auto sysop = userlog.value->ReadRecord(0))
        host::WriteStatsTexts(host.Memory(), host.Map().StatsText(), host::StatisticsFromSysop(*sysop.value));
    host::TransferSettings transfer;
    transfer.timeoutTicks = config.transfer.timeoutSeconds * 100;
    transfer.replaceExisting = config.transfer.replaceExisting;
    host::HostFunctions functions(options.dataDir / "KESTO.HLP", config.server.textFolder, transfer);
    functions.stopHost = [] { stopRequested = true; };
    host.hostFunctions = [&functions](host::LineServices& line, uint16_t function, std::string_view parameter) {
        return functions.Run(line, function, parameter);
    };
    host::FrontEndOptions frontOptions;
    frontOptions.menu = MenuFrom(config);
    frontOptions.systemPasswordHash = config.systemPasswordHash;
    frontOptions.logonTimeoutTicks = config.server.logonTimeoutSeconds * 100;
    frontOptions.idleTimeoutTicks = config.server.idleTimeoutSeconds * 100;
    // Made now, so that the first failed logon takes no longer than others.
    host::StandInPasswordHash();
    frontOptions.stopHost = [] { stopRequested = true; };
    frontOptions.newUsers = config.logon.newUsers;
    frontOptions.newUserDefaults = {config.logon.newUserLevel, config.logon.newUserFlags};
    host::FrontEnd frontEnd(*userlog.value, status, frontOptions);

    // A telnet session on its own line: it waits up to 1.5 seconds for the terminal type, then
    // fixes the character set, and only then lets the front end send anything. A closed connection
    // ends the wait early.
    host::TelnetServer server(host, telnet, [&frontEnd](host::LineServices& line, term::TelnetConnection& connection) {
        line.WaitUntil([&connection] { return connection.TerminalTypeSettled() || connection.Closed(); },
                       kTerminalTypeWait);
        connection.SettleCharset();
        frontEnd.ServeRemote(line);
    });
    std::string error = server.Listen();
    if (!error.empty()) {
        std::fprintf(stderr, "kesto serve: %s\n", error.c_str());
        return 2;
    }

    std::unique_ptr<host::SshServer> ssh;
    std::string sshNotice;
    // The option wins over the configuration even when it is given as an empty text, which is how
    // SSH is turned off for one run.
    std::string sshListen = options.sshListen.value_or(config.ssh.listen);
    if (!sshListen.empty()) {
        host::SshServerOptions sshOptions;
        if (!SplitListen(sshListen, sshOptions.address, sshOptions.port)) {
            std::fprintf(stderr, "kesto serve: --ssh-listen: expected ADDRESS:PORT, got %s\n", sshListen.c_str());
            return 2;
        }
        sshOptions.lastLine = telnet.lastLine;
        sshOptions.charset = telnet.charset;
        sshOptions.hostKeyFile = options.dataDir / host::kSshHostKeyFile;
        sshOptions.authorizedKeysFile = options.dataDir / host::kAuthorizedKeysFile;
        sshOptions.pendingLimit = config.ssh.pendingLimit;
        sshOptions.pendingPerAddress = config.ssh.pendingPerAddress;
        sshOptions.pendingTimeoutTicks = config.ssh.pendingTimeoutSeconds * 100;
        // Done before the server is made, because a missing or unreadable key ends the start here
        // and the fingerprint is needed for the notice.
        host::HostKeyResult key = host::EnsureHostKey(sshOptions.hostKeyFile);
        if (!key) {
            std::fprintf(stderr, "kesto serve: %s\n", key.error.c_str());
            return 2;
        }
        if (key.created) host.Log().Host("made a new SSH host key, " + key.fingerprint);
        // The front end's own guard is passed in rather than a new one. The session also brings a
        // record number, which ServeRemote takes as its second argument; telnet and web sessions
        // pass none.
        ssh = std::make_unique<host::SshServer>(
            host, *userlog.value, frontEnd.Guard(), sshOptions,
            [&frontEnd](host::LineServices& line, host::SshConnection&, uint32_t record) {
                frontEnd.ServeRemote(line, record);
            });
        error = ssh->Listen();
        if (!error.empty()) {
            std::fprintf(stderr, "kesto serve: ssh: %s\n", error.c_str());
            return 2;
        }
        // Built here, where the key's fingerprint is at hand, but printed after the telnet line.
        // The port comes from the server, not from the options.
        sshNotice = "KESTO host: SSH on " + sshOptions.address + ":" + std::to_string(ssh->Port()) + " (ssh -p " +
                    std::to_string(ssh->Port()) + " NAME@" + sshOptions.address + "), host key " + key.fingerprint;
    }

    // All three must hold: no --no-console, the console enabled in the configuration, and standard
    // input a terminal.
    bool console = !options.noConsole && config.server.console && isatty(STDIN_FILENO);
    std::fprintf(stderr, "KESTO host: telnet lines 1-%d on %s:%u (telnet %s %u)%s\r\n", telnet.lastLine,
                 telnet.address.c_str(), unsigned{server.Port()}, telnet.address.c_str(), unsigned{server.Port()},
                 console ? "; local console on line 0" : "; no local console");
    if (ssh) std::fprintf(stderr, "%s\r\n", sshNotice.c_str());

    // The page is an extra: when it cannot be served the telnet lines still are.
    std::unique_ptr<host::WebServer> web;
    const std::string webListen = options.webListen.value_or(config.web.listen);
    if (!webListen.empty()) {
        host::WebServerOptions webOptions;
        if (!SplitListen(webListen, webOptions.address, webOptions.port)) {
            std::fprintf(stderr, "kesto serve: --web-listen: expected ADDRESS:PORT, got %s\n", webListen.c_str());
            return 2;
        }
        webOptions.lastLine = telnet.lastLine;
        webOptions.root = WebRoot();
        webOptions.origins = config.web.origins;
        webOptions.trustedProxies = config.web.trustedProxies;
        webOptions.unauthenticatedPerAddress = telnet.unauthenticatedPerAddress;
        webOptions.requestTimeoutTicks = telnet.firstByteTimeoutTicks;
        web = std::make_unique<host::WebServer>(
            host, webOptions, [&frontEnd](host::LineServices& line, host::WebConnection& connection) {
                ServeWebLine(frontEnd, line, connection);
            });
        if (std::string webError = web->Listen(); !webError.empty()) {
            std::fprintf(stderr, "kesto serve: no web page: %s\r\n", webError.c_str());
            host.Log().Host("no web page: " + webError);
            // Leaves web null, so the loop below skips it. Only a failing Listen is forgiven this
            // way; a malformed address has already ended the start above.
            web.reset();
        } else {
            std::fprintf(stderr, "KESTO host: web page on http://%s:%u/\r\n", webOptions.address.c_str(),
                         unsigned{web->Port()});
        }
    }

    std::unique_ptr<term::StdioTerminal> consoleTerminal;
    std::unique_ptr<ConsoleInput> consoleInput;
    if (console) {
        const term::Charset charset = LocaleIsUtf8() ? term::Charset::Utf8 : term::Charset::Cp437;
        consoleTerminal =
            std::make_unique<term::StdioTerminal>(STDIN_FILENO, STDOUT_FILENO, charset, term::ScreenClearFor(charset));
        consoleInput = std::make_unique<ConsoleInput>(host, *consoleTerminal);
        host.StartLine(0, consoleTerminal.get(),
                       [&frontEnd](host::LineServices& line) { frontEnd.ServeConsole(line); });
        std::signal(SIGWINCH, NoteConsoleResized);
    }

    // Set before the stop handlers are installed, so that a signal they catch finds a descriptor
    // to wake the loop with.
    signalWakeFd = host.GetScheduler().WakeFd();
    std::signal(SIGINT, RequestStop);
    // A hang-up of the terminal serve runs in (a closed tmux or ssh session)
    // stops it cleanly, at once, as SIGINT does.
    std::signal(SIGHUP, RequestStop);
    std::signal(SIGTERM, RequestGracefulStop);
    bool stopping = false;
    // Set once SIGTERM has come: the tick by which the lines are dropped.
    std::optional<host::Scheduler::Ticks> graceEnd;
    const host::Scheduler::Ticks graceTicks = config.server.stopGraceSeconds * 100;
    std::vector<pollfd> fds;
    host.GetScheduler().waitForIo = [&](std::optional<host::Scheduler::Ticks> maxWait) {
        // Runs once, on the first pass after SIGTERM, and not at all if the host is already
        // stopping. With 10 seconds of grace the end lies 1000 ticks ahead.
        if (graceRequested && !graceEnd && !stopping) {
            graceEnd = host.GetScheduler().Now() + graceTicks;
            host.Log().Host("SIGTERM: the lines in the toolkit have up to " +
                            std::to_string(config.server.stopGraceSeconds) + " s before every line is dropped");
            // The lines inside the toolkit see it (a console shows its text
            // for an external event) before they are dropped.
            SetExternalEvent(host);
        }
        // The grace ends at its deadline or as soon as no line is left in a module; with no caller
        // in one it is over in the very pass that began it.
        const bool graceOver = graceEnd && (host.GetScheduler().Now() >= *graceEnd || !AnyLineInModule(host));
        // The stopping flag makes this happen once, whichever of the two reasons came first.
        if ((stopRequested || graceOver) && !stopping) {
            stopping = true;
            host.Log().Host("stopping: every line is dropped");
            SetExternalEvent(host);
            for (int line = 0; line < host::kMaxLines; ++line) {
                // Said straight to the terminal: the line's program is not asked.
                if (term::Terminal* terminal = host.Line(line).terminal; terminal != nullptr) {
                    terminal->Send(kShutdownNotice);
                    terminal->Flush();
                }
                host.DropLine(line);
            }
        }
        // Dropped lines still need turns to finish, so the scheduler is stopped only in a pass
        // that finds none running.
        if (stopping) {
            bool anyRunning = false;
            for (int line = 0; line < host::kMaxLines; ++line)
                anyRunning = anyRunning || host.GetScheduler().IsRunning(line);
            if (!anyRunning) host.GetScheduler().Stop();
        }
        // Rebuilt on each pass, since connections come and go. The console goes in first when it
        // is open, and the check of fds[0] further down relies on that.
        fds.clear();
        bool consoleOpen = consoleInput && !consoleInput->Ended();
        if (consoleOpen) fds.push_back({STDIN_FILENO, POLLIN, 0});
        fds.push_back({host.GetScheduler().WakeFd(), POLLIN, 0});
        server.AddPollFds(fds);
        host.AddWatchedFds(fds);
        if (web) web->AddPollFds(fds);
        if (ssh) ssh->AddPollFds(fds);
        // 20 ticks are 200 ms; with no limit from the scheduler the poll still returns after a
        // second. The lines below only shorten this: for an ESC held back, for the grace, and to
        // nothing while stopping.
        int timeoutMs = maxWait ? static_cast<int>(*maxWait * 10) : 1000;
        if (consoleOpen && consoleInput->Pending() && timeoutMs > kEscapeTimeoutMs) timeoutMs = kEscapeTimeoutMs;
        if (graceEnd && timeoutMs > kGracePollMs) timeoutMs = kGracePollMs;
        if (stopping) timeoutMs = 0;
        int ready = poll(fds.data(), fds.size(), timeoutMs);
        // The signal wakes the poll, so the change is marked at once.
        if (consoleResized.exchange(false)) host.WindowChanged(0);
        // A signal makes poll fail with no results to read. The flags it set are looked at on the
        // next pass.
        if (ready < 0) return;
        // Drained before the handling, so that a wake arriving during it is still there for the
        // next poll.
        host.GetScheduler().DrainWake();
        if (consoleTerminal) consoleTerminal->Flush();
        // Also read when only an ESC is held back and no input is there: that empty read is what
        // releases the key.
        if (consoleOpen && (fds[0].revents != 0 || consoleInput->Pending())) consoleInput->Read();
        // Each server gets the same vector it added its descriptors to, with nothing added or
        // removed since.
        server.HandlePoll(fds);
        if (web) web->HandlePoll(fds);
        if (ssh) ssh->HandlePoll(fds);
    };
    host.GetScheduler().persistent = true;
    host.Log().Host("serving");
    host.Run();
    host.Log().Host("stopped");
    // The handlers stay installed after this, and a late signal must not write to a descriptor
    // that closes with the host.
    signalWakeFd = -1;
    return 0;
}

}  // namespace kesto::app
