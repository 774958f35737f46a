#include "platform/host/line_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <semaphore>
#include <span>
#include <string>
#include <thread>

#include "frame/caller_record.h"
#include "frame/module_header.h"
#include "platform/host/aside_jobs.h"
#include "platform/host/chat.h"
#include "platform/host/dump.h"
#include "platform/host/header_writer.h"
#include "platform/host/host.h"
#include "platform/host/host_requests.h"
#include "platform/host/line_control.h"
#include "platform/host/line_status.h"
#include "platform/host/monitor.h"
#include "platform/host/password_hash.h"
#include "platform/host/userlog_dos.h"
#include "platform/host/window_size.h"
#include "platform/memory/little_endian.h"
#include "platform/term/text_encoder.h"

namespace kesto::host {

namespace {

// How many bytes of the line's module data (where the module stages its
// output) there are from text on; 0 when text lies elsewhere.
size_t ModuleDataFrom(const uint8_t* text, std::span<const uint8_t> udata) {
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto begin = reinterpret_cast<uintptr_t>(udata.data());
    return at >= begin && at - begin < udata.size() ? udata.size() - (at - begin) : 0;
}

// The length of a text up to and with its end byte, a byte at a time.
size_t LengthWithEnd(const uint8_t* text) {
    size_t n = 0;
    while (text[n] != 0x00 && text[n] != 0x80) ++n;
    return n + 1;
}

// The host's printing without a terminal's translation: the CP437 bytes
// that a watcher gets, and that go to the terminal's Send.
constexpr term::TextEncoding kAsPrinted{.charset = term::Charset::Cp437, .clear = term::ScreenClear::FormFeed};

// Printing gives other lines a turn after this many pieces without a wait
// between: a line that waits gives them their turn anyway. On the real clock
// a turn is bounded by time as well (the scheduler hands the baton on when
// the loop's quarter millisecond is due), and each offer reads the clock, so
// pieces go in larger groups: 32 take a few microseconds. A line that found
// nobody else to hand its turn to offers it half as often each time, down to
// every kMostRealClockPiecesPerTurn (some tens of microseconds), and back to
// 32 once the baton has left it (a hand-over or a wait).
constexpr int kPiecesPerTurn = 8;
constexpr int kRealClockPiecesPerTurn = 32;
constexpr int kMostRealClockPiecesPerTurn = 512;
// An idle caller is warned this long before the hang-up (or halfway, when
// the idle time is shorter than twice this).
constexpr Scheduler::Ticks kIdleWarningTicks = 6000;
constexpr char kIdleWarning[] = "\r\nNo key pressed for a while: this line hangs up soon unless you press one.\r\n";
constexpr char kIdleHangUp[] = "\r\nNo key pressed; the line hangs up.\r\n";

}  // namespace

LineServices::LineServices(Host& host, HostLine& line)
    : host_(host),
      line_(line),
      basePiecesPerTurn_(host.GetScheduler().Mode() == ClockMode::Real ? kRealClockPiecesPerTurn : kPiecesPerTurn),
      piecesPerTurn_(basePiecesPerTurn_) {}

void LineServices::ThrowIfDropped() {
    if (aborting) return;
    if (line_.dropped) throw LineDropped{};
}

WakeReason LineServices::Wait(const Scheduler::Predicate& ready, std::optional<Scheduler::Ticks> deadline) {
    if (aborting) return WakeReason::Dropped;
    piecesSinceYield_ = 0;
    piecesPerTurn_ = basePiecesPerTurn_;
    WakeReason reason = host_.GetScheduler().Wait(line_.number, ready, deadline);
    if (reason == WakeReason::Dropped) throw LineDropped{};
    Resumed();
    return reason;
}

void LineServices::Resumed() {
    // Other lines ran meanwhile and wrote their own values into the header.
    WriteLineValues();
    if (!line_.windowChanged) return;
    line_.windowChanged = false;
    if (!line_.windowApplied || line_.terminal == nullptr) return;
    const std::optional<term::ScreenSize> size = line_.terminal->KnownScreenSize();
    line_.windowApplied = ReapplyWindowSize(CallerRecordView(host_.Memory(), host_.Map().CallerRecord(line_.number)),
                                            *line_.windowApplied, size);
    if (size) {
        host_.Log().Line(line_.number, "window " + std::to_string(size->columns) + "x" + std::to_string(size->rows));
    }
}

std::optional<Scheduler::Ticks> LineServices::IdleDeadline() const {
    Scheduler::Ticks idle = line_.idleTimeoutTicks;
    if (idle == 0) return std::nullopt;
    Scheduler::Ticks hangUp = line_.lastKeyTick + idle;
    return line_.idleWarned ? hangUp : hangUp - std::min(kIdleWarningTicks, idle / 2);
}

WakeReason LineServices::WaitForKey(std::optional<Scheduler::Ticks> deadline, IdleRule idleRule) {
    host_.Perf().WaitsForKey(line_.number);
    for (;;) {
        // A console's message is shown while the line waits for its caller:
        // at the next prompt, or at once in a menu.
        if (std::string message = TakeMessage(host_, line_.number); !message.empty()) {
            Send(message);
        }
        if (!line_.keys.empty() || line_.inputEnded) return WakeReason::Ready;
        // A caller in a chat is not idle; the wait looks again when the chat
        // starts or ends.
        const bool chatting = line_.chatWith >= 0;
        auto ready = [this, chatting] {
            return !line_.keys.empty() || line_.inputEnded || MessageWaiting(host_, line_.number) ||
                   (line_.chatWith >= 0) != chatting;
        };
        std::optional<Scheduler::Ticks> idle;
        if (idleRule == IdleRule::Counts && !chatting) idle = IdleDeadline();
        bool idleFirst = idle && (!deadline || *idle < *deadline);
        WakeReason reason = Wait(ready, idleFirst ? idle : deadline);
        if (reason == WakeReason::Ready && line_.keys.empty() && !line_.inputEnded) continue;
        if (reason != WakeReason::TimedOut || !idleFirst) return reason;
        if (!line_.idleWarned) {
            line_.idleWarned = true;
            Send(kIdleWarning);
            continue;
        }
        host_.Log().Line(line_.number,
                         "no key for " + std::to_string(line_.idleTimeoutTicks / 100) + " seconds; hanging up");
        Send(kIdleHangUp);
        host_.DropLine(line_.number);
        throw LineDropped{};
    }
}

void LineServices::WriteLineValues() {
    host::WriteLineValues(host_.Memory(), host_.Map(), host_.Options().settings, static_cast<uint8_t>(line_.number));
}

void LineServices::CheckOwnContext() {
    if (++serviceCalls == dropAtServiceCall && !aborting) host_.DropLine(line_.number);
    if (mappedLine_ < 0) return;
    ++contextViolations;
    std::fprintf(stderr, "kesto: line %d made a host call with line %d's context mapped\n", line_.number, mappedLine_);
#ifndef NDEBUG
    std::abort();
#endif
}

bool LineServices::LineFeeds() const {
    return CallerRecordView(host_.Memory(), host_.Map().CallerRecord(line_.number)).LineFeeds();
}

void LineServices::WaitForEvent(EventCode condition) {
    CheckOwnContext();
    ThrowIfDropped();
    std::optional<Scheduler::Ticks> deadline = line_.timerDeadline;
    line_.timerDeadline.reset();
    if (condition == EventCode::KeyOrTimer) {
        if (!line_.keys.empty()) return;
        // A timed wait is a tool's live screen (the console, a watched
        // line): its caller is not idle while he looks at it.
        WaitForKey(deadline, deadline ? IdleRule::Exempt : IdleRule::Counts);
        return;
    }
    if (!deadline) return;
    Wait([] { return false; }, deadline);
}

void LineServices::Yield() {
    CheckOwnContext();
    ThrowIfDropped();
    GiveOthersATurn();
}

void LineServices::GiveOthersATurn() {
    piecesSinceYield_ = 0;
    // When nobody else was ready the line never let go of the baton, so
    // nothing can have changed meanwhile.
    if (!host_.GetScheduler().Yield(line_.number)) {
        if (host_.GetScheduler().Mode() == ClockMode::Real)
            piecesPerTurn_ = std::min(2 * piecesPerTurn_, kMostRealClockPiecesPerTurn);
        return;
    }
    piecesPerTurn_ = basePiecesPerTurn_;
    ThrowIfDropped();
    Resumed();
}

uint16_t LineServices::ReadKey() {
    CheckOwnContext();
    ThrowIfDropped();
    while (line_.keys.empty()) {
        // While the host runs Abort no key can come any more.
        if (aborting) return 0;
        if (line_.inputEnded) {
            host_.DropLine(line_.number);
            throw LineDropped{};
        }
        WaitForKey(std::nullopt);
    }
    uint16_t key = line_.keys.front().code;
    line_.keys.pop_front();
    return key;
}

std::optional<uint8_t> LineServices::PeekKey() {
    CheckOwnContext();
    ThrowIfDropped();
    if (line_.keys.empty()) return std::nullopt;
    return static_cast<uint8_t>(line_.keys.front().code);
}

void LineServices::WaitOutChat() {
    if (line_.chatWith < 0 || aborting) return;
    Wait([this] { return line_.chatWith < 0; }, std::nullopt);
}

void LineServices::SendToTerminal(const uint8_t* text) {
    if (aborting || line_.terminal == nullptr || text[0] == 0x80) return;
    if (line_.chatWith >= 0) WaitOutChat();
    const bool feeds = LineFeeds();
    size_t limit = ModuleDataFrom(text, line_.udata);
    // A text in the module's data, with no watcher to copy it to, is encoded
    // by the terminal straight from there. The module's data bounds how far
    // it is read a block at a time.
    std::optional<bool> sent;
    if (line_.watcher < 0 && limit > 0) sent = line_.terminal->SendPrinted(text, limit, feeds);
    if (!sent) {
        sendBuffer_.Clear();
        if (limit == 0 || !term::AppendPrintedText(text, limit, feeds, kAsPrinted, sendBuffer_)) {
            limit = LengthWithEnd(text);
            term::AppendPrintedText(text, limit, feeds, kAsPrinted, sendBuffer_);
        }
        CopyToWatcher(host_, line_, {reinterpret_cast<const char*>(sendBuffer_.data()), sendBuffer_.size()});
        sent = line_.terminal->Send(sendBuffer_.Bytes());
    }
    host_.Perf().LineOutput(line_.number);
    if (!*sent) {
        host_.DropLine(line_.number);
        throw LineDropped{};
    }
    if (line_.terminal->Backlogged()) WaitWhileBacklogged();
}

void LineServices::WaitWhileBacklogged() {
    term::Terminal* terminal = line_.terminal;
    if (!terminal->Backlogged()) return;
    std::optional<Scheduler::Ticks> deadline;
    if (host_.Options().outputTimeoutTicks != 0)
        deadline = host_.GetScheduler().Now() + host_.Options().outputTimeoutTicks;
    auto drained = [terminal] { return !terminal->Backlogged() || terminal->Closed(); };
    Scheduler::Ticks heldFrom = host_.GetScheduler().Now();
    WakeReason reason = Wait(drained, deadline);
    host_.Perf().OutputHeld(line_.number, (host_.GetScheduler().Now() - heldFrom) * 10'000'000);
    if (reason == WakeReason::TimedOut || terminal->Closed()) {
        if (!terminal->Closed()) host_.Log().Line(line_.number, "the caller takes no output; hanging up");
        host_.DropLine(line_.number);
        throw LineDropped{};
    }
}

void LineServices::PrintHostText(const uint8_t* text) {
    CheckOwnContext();
    ThrowIfDropped();
    SendToTerminal(text);
}

void LineServices::OfferKeysToCallback() {
    Module& module = host_.GetModule();
    FarPtr callback{header::kOutputCallback, module.ImageSegment()};
    for (auto it = line_.keys.begin(); it != line_.keys.end(); ++it) {
        if (it->offered) continue;
        if (host_.Memory().Word(callback) == 0) return;
        it->offered = true;
        if (!module.OutputCallback(line_.udata, it->code)) {
            // The hook took the key: it is consumed, and the rest of the
            // text is dropped as the module unwinds to its resume point.
            line_.keys.erase(it);
            module.Unwind(line_.udata);
        }
    }
    line_.keysToOffer = false;
}

void LineServices::PrintText(const uint8_t* text) {
    CheckOwnContext();
    ThrowIfDropped();
    // A piece that is only its 0x80, the end of a text after its last line
    // break, shows nothing; most lines of a listing are followed by one.
    if (text[0] != 0x80) SendToTerminal(text);
    if (++piecesSinceYield_ >= piecesPerTurn_) GiveOthersATurn();
    if (line_.keysToOffer && line_.inModule && !aborting) OfferKeysToCallback();
}

void LineServices::EndOutputHook() {
    CheckOwnContext();
    ThrowIfDropped();
}

uint8_t* LineServices::SwitchLineContext(uint8_t line) {
    if (line == line_.number) {
        mappedLine_ = -1;
        WriteLineValues();
        return line_.udata.data();
    }
    if (line >= kMaxLines) return nullptr;
    HostLine& other = host_.Line(line);
    if (!other.inModule || other.udata.empty()) return nullptr;
    mappedLine_ = line;
    return other.udata.data();
}

void LineServices::SetTimer(uint16_t count) {
    CheckOwnContext();
    line_.timerDeadline = host_.GetScheduler().Now() + count;
}

void LineServices::SetTerminalMode(uint8_t mode) {
    CheckOwnContext();
    // Leaving a full-screen mode gives the caller a clean screen back for
    // the host's own prompts.
    bool leaving = line_.terminalMode != 0 && mode == 0;
    line_.terminalMode = mode;
    if (leaving) Send("\x1b[0m\x1b[2J\x1b[H");
}

void LineServices::DosCall(DosRegisters& regs) {
    CheckOwnContext();
    ThrowIfDropped();
    auto started = std::chrono::steady_clock::now();
    if (host_.userlog != nullptr && IsUserlogCall(regs)) {
        ServeUserlog(regs);
    } else {
        host_.Dos().Call(static_cast<uint8_t>(line_.number), regs);
    }
    auto took = std::chrono::steady_clock::now() - started;
    host_.Perf().DiskTime(line_.number,
                          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
}

void LineServices::ServeUserlog(DosRegisters& regs) {
    UserlogCallHooks hooks;
    hooks.hash = [this](const std::string& clear) {
        std::optional<std::string> hash;
        RunAside([&] { hash = HashPassword(clear); });
        return hash;
    };
    // The live copies of the record's users hold what the file holds in the
    // password field: never the clear text once it is committed.
    hooks.written = [this](uint32_t record, const UserRecord& stored) {
        const auto field = stored.View().PasswordField();
        for (int l = 0; l < kMaxLines; ++l) {
            HostLine& other = host_.Line(l);
            if (other.userRecord != record || host_.Map().CallerContext(l).IsNull()) continue;
            if (host_.Memory().Byte(host_.Map().ContextField(l, host_.Map().Plan().lineStatus)) != 0xFF) continue;
            host_.Memory().Write(host_.Map().CallerRecord(l) + userfield::kPassword.offset, field);
        }
    };
    ServeUserlogCall(*host_.userlog, regs, hooks);
}

bool LineServices::RunHostFunction(uint16_t function, const uint8_t* parameter) {
    CheckOwnContext();
    ThrowIfDropped();
    if (!host_.hostFunctions) return false;
    std::string text;
    for (const uint8_t* p = parameter; p != nullptr && *p != 0; ++p) text += static_cast<char>(*p);
    // While it runs, the line's function is the host function's own.
    LineStatus status(host_.Memory(), host_.Map());
    const uint8_t running = status.Function(line_.number);
    if (function <= 0xFF) status.SetFunction(line_.number, static_cast<uint8_t>(function));
    bool done = host_.hostFunctions(*this, function, text);
    status.SetFunction(line_.number, running);
    ThrowIfDropped();
    WriteLineValues();
    return done;
}

bool LineServices::UserDataStore(UserDataOp op, uint8_t moduleId, uint8_t* buffer) {
    CheckOwnContext();
    if (op == UserDataOp::Save) {
        uint16_t n = LoadLe16({buffer, 2}, 0);
        std::vector<uint8_t> block(buffer, buffer + 2 + n);
        if (host_.UserData().Save(line_.userRecord, moduleId, block)) return true;
        host_.Log().Line(line_.number, "cannot save the user's stored settings (the shell's prompt) for record " +
                                           std::to_string(line_.userRecord));
        return false;
    }
    auto block = host_.UserData().Load(line_.userRecord, moduleId);
    if (!block) return false;
    size_t capacity = LoadLe16({buffer, 2}, 0);
    size_t copy = block->size() < capacity ? block->size() : capacity;
    std::memcpy(buffer + 2, block->data(), copy);
    return true;
}

bool LineServices::MapLineContext(uint16_t, uint16_t lineOffset, uint16_t) {
    if (!host_.Options().settings.offerMapLineContext) return false;
    uint16_t size = host_.Map().LineRecordSize();
    int line = size == 0 ? -1 : lineOffset / size;
    if (line < 0 || line >= kMaxLines) return false;
    if (line != line_.number) mappedLine_ = line;
    host_.Memory().SetFar(FarPtr{header::kCallerRecordPtr, host_.Map().ModuleSegment()},
                          host_.Map().CallerRecord(line));
    return true;
}

uint16_t LineServices::HostRequest(HostRequestCode code, uint16_t value, uint8_t* buffer) {
    CheckOwnContext();
    if (code == HostRequestCode::MemoryDump) {
        const bool written = WriteMemoryDump(host_.Memory(), host_.Options().dataDir, value,
                                             static_cast<uint32_t>(host_.GetScheduler().Now()));
        host_.Log().Line(line_.number, written ? "memory dumped to VORNDUMP.BIN" : "the memory dump failed");
        return written ? 0 : 1;
    }
    if (code == HostRequestCode::LogLine && buffer != nullptr) {
        host_.Log().Line(line_.number, reinterpret_cast<const char*>(buffer));
        return 0;
    }
    // Full-screen operation is granted to a caller whose terminal has ANSI;
    // releasing it always succeeds.
    if (code == HostRequestCode::FullScreen) {
        if (value == 0) return 0;
        const uint8_t flags = host_.Memory().Byte(host_.Map().CallerRecord(line_.number) + caller::kTerminalFlags);
        return (flags & caller::kAnsiBit) != 0 ? 0 : 1;
    }
    return ServeHostRequest(*this, code, buffer);
}

LineControlResult LineServices::LineControl(LineControlOp op, uint8_t line, uint8_t character) {
    CheckOwnContext();
    switch (op) {
        case LineControlOp::Monitor: return Attach(host_, line_.number, line);
        case LineControlOp::Release: Release(host_, line_.number, line); return {};
        case LineControlOp::SendCharacter: return PassCharacter(host_, line, character);
        case LineControlOp::Chat: return RunChat(*this, line);
    }
    return LineControlResult{true, 0};
}

bool LineServices::Printer(PrinterOp op, uint8_t printer, const uint8_t* text) {
    CheckOwnContext();
    return host_.GetPrinters().Serve(line_.number, op, printer, text);
}

IndexResult LineServices::IndexUserName(const uint8_t* name, uint16_t proposedRecord) {
    CheckOwnContext();
    if (host_.userlog == nullptr || name == nullptr) return IndexResult{true, proposedRecord};
    std::string text;
    for (const uint8_t* p = name; *p != 0 && text.size() < 64; ++p) text += static_cast<char>(*p);
    return host_.userlog->IndexUserName(text, proposedRecord);
}

void LineServices::Send(std::string_view bytes) {
    if (line_.terminal == nullptr) return;
    WaitOutChat();
    CopyToWatcher(host_, line_, bytes);
    if (!line_.terminal->Send({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
        host_.DropLine(line_.number);
        throw LineDropped{};
    }
    WaitWhileBacklogged();
}

uint16_t LineServices::WaitKey(std::optional<Scheduler::Ticks> timeoutTicks) {
    std::optional<Scheduler::Ticks> deadline;
    if (timeoutTicks) deadline = host_.GetScheduler().Now() + *timeoutTicks;
    while (line_.keys.empty()) {
        if (line_.inputEnded) {
            host_.DropLine(line_.number);
            throw LineDropped{};
        }
        if (WaitForKey(deadline) == WakeReason::TimedOut) {
            host_.DropLine(line_.number);
            throw LineDropped{};
        }
    }
    uint16_t key = line_.keys.front().code;
    line_.keys.pop_front();
    return key;
}

void LineServices::RunAside(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    Scheduler& scheduler = host_.GetScheduler();
    std::thread worker([&work, &done, &scheduler] {
        AsideJobs().acquire();
        work();
        AsideJobs().release();
        done = true;
        // The loop may be asleep in poll with nothing else to do.
        scheduler.Notify();
    });
    try {
        // On the real clock the worker wakes the loop when it is done; the
        // virtual clock goes on a tick at a time until then.
        auto deadline = [&scheduler]() -> std::optional<Scheduler::Ticks> {
            if (scheduler.Mode() == ClockMode::Virtual) return scheduler.Now() + 1;
            return std::nullopt;
        };
        while (!done) Wait([&done] { return done.load(); }, deadline());
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
}

bool LineServices::WaitUntil(const Scheduler::Predicate& ready, std::optional<Scheduler::Ticks> timeoutTicks) {
    if (ready()) return true;
    std::optional<Scheduler::Ticks> deadline;
    if (timeoutTicks) deadline = host_.GetScheduler().Now() + *timeoutTicks;
    return Wait(ready, deadline) != WakeReason::TimedOut;
}

std::optional<std::string> LineServices::ReadLine(size_t maxLength, bool secret,
                                                  std::optional<Scheduler::Ticks> timeoutTicks) {
    std::string text;
    // The time-out is for the whole line, not for each key.
    std::optional<Scheduler::Ticks> deadline;
    if (timeoutTicks) deadline = host_.GetScheduler().Now() + *timeoutTicks;
    for (;;) {
        std::optional<Scheduler::Ticks> left;
        if (deadline) {
            Scheduler::Ticks now = host_.GetScheduler().Now();
            left = *deadline > now ? *deadline - now : 0;
        }
        uint16_t key = WaitKey(left);
        uint8_t c = static_cast<uint8_t>(key);
        if (c == '\r' || c == '\n') {
            Send("\r\n");
            return text;
        }
        if (c == 0x08 || c == 0x7F) {
            if (!text.empty()) {
                text.pop_back();
                Send("\b \b");
            }
            continue;
        }
        if (c < 0x20 || text.size() >= maxLength) continue;
        text += static_cast<char>(c);
        Send(secret ? std::string_view("*") : std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
}

}  // namespace kesto::host
