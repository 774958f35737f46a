/*
 * Takes a caller from the first prompt to the end of the call. For a remote line, ServeRemote gets
 * a record number from LogOn or from its argument, TakeCaller copies that record into the host's
 * memory, MenuLoop runs the choices, and ReturnCaller writes the copy back to the userlog.
 * ServeConsole runs the same steps in a loop with record 0 and no password. Between TakeCaller and
 * ReturnCaller the copy in memory is the live record, so the two must stay paired.
 */
#include "platform/host/front_end.h"

#include <cctype>
#include <utility>

#include "frame/caller_record.h"
#include "platform/host/caller_number.h"
#include "platform/host/host.h"
#include "platform/host/logon_stamp.h"
#include "platform/host/password_hash.h"
#include "platform/host/window_size.h"

namespace kesto::host {

namespace {

constexpr size_t kNameLength = 30;
constexpr size_t kPasswordLength = 32;
constexpr size_t kPasswordShortest = 8;

std::string Folded(std::string_view text) {
    std::string folded(text);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

// The values in force for this logon: Priv, A1, A2, A3, A4.
void WriteSecurityBlock(Host& host, int line, const UserRecord& record) {
    const ConstUserRecordView view = record.View();
    FarPtr block = host.Map().ContextField(line, host.Map().Plan().securityBlock);
    // The order here is the order of the bytes in memory: Priv at offset 0, A1 at 1, up to A4 at
    // 4.
    const uint8_t values[] = {view.Priv(), view.AuthFlags(1), view.AuthFlags(2), view.AuthFlags(3), view.AuthFlags(4)};
    host.Memory().Write(block, values);
}

}  // namespace

FrontEnd::FrontEnd(UserlogStore& userlog, LineStatus& status, FrontEndOptions options)
    : userlog_(userlog), status_(status), options_(std::move(options)), guard_(options_.guard) {}

void FrontEnd::LogonTimedOut(LineServices& line) {
    line.GetHost().Log().Line(line.Number(), "logon timed out");
    line.Send("\r\nNo logon within the time allowed; goodbye.\r\n");
}

std::optional<uint32_t> FrontEnd::LogOn(LineServices& line) {
    Host& host = line.GetHost();
    Scheduler& scheduler = host.GetScheduler();
    // One deadline covers the whole logon, not each prompt. If 4000 of 6000 ticks go on the first
    // try, the later tries share the 2000 left.
    Scheduler::Ticks deadline = scheduler.Now() + options_.logonTimeoutTicks;
    auto remaining = [&] {
        Scheduler::Ticks now = scheduler.Now();
        // Held at zero once the deadline has passed, so the subtraction never runs below it.
        return deadline > now ? deadline - now : Scheduler::Ticks{0};
    };
    const std::string& address = line.Line().peerAddress;
    const std::string from = address.empty() ? std::string() : " from " + address;
    // A caller who lets the logon time run out is told so before the line
    // goes (the line is dropped when the time is up).
    auto read = [&](size_t maxLength, bool secret) {
        try {
            return line.ReadLine(maxLength, secret, remaining());
        } catch (const LineDropped&) {
            // LineDropped does not tell a timeout from a caller who hung up, so the clock decides;
            // the exception goes on either way.
            if (scheduler.Now() >= deadline) LogonTimedOut(line);
            throw;
        }
    };
    line.Send("\r\nKESTO host, line " + std::to_string(line.Number()) + "\r\n");
    for (int attempt = 0; attempt < options_.logonTries; ++attempt) {
        line.Send("\r\nName: ");
        auto name = read(kNameLength, false);
        if (options_.newUsers && name && Folded(*name) == "NEW") {
            // NewCaller reads through the same function, so signing up runs against the same logon
            // deadline.
            if (auto added = NewCaller(line, [&](size_t length, bool secret) { return *read(length, secret); })) {
                return added;
            }
            // A sign-up that fails uses up one of the logon tries.
            continue;
        }
        line.Send("Password: ");
        auto password = read(kPasswordLength, true);
        // A read that gives no value ends the logon at once; it does not count as a failed try.
        if (!name || !password) return std::nullopt;
        // Repeated failures of this name or from this address wait before
        // the check, longer each time, and at last are refused for a while.
        LogonGuard::Verdict verdict = guard_.Check(*name, address, scheduler.Now());
        if (verdict.lockedOut) {
            host.Log().Line(line.Number(),
                            "logon as \"" + *name + "\"" + from + " refused: locked out after repeated failures");
            line.Send("Too many failed logons; please call again later.\r\n");
            return std::nullopt;
        }
        // The condition is never true, so the wait lasts its full length. The time spent here also
        // counts against the logon deadline.
        if (verdict.waitTicks != 0) line.WaitUntil([] { return false; }, verdict.waitTicks);
        auto record = userlog_.FindByName(*name);
        // The hash is checked away from the lines, so a logon never holds
        // up the others; an unknown name, or a record without a password
        // (which cannot be used from outside), costs the same time as a
        // known one.
        std::optional<std::string> hash;
        // For an unknown name the hash stays empty, and the check below still runs on it.
        if (record) hash = userlog_.PasswordFor(*record).hash;
        bool match = false;
        // The work writes match and reads hash and password by reference, so RunAside must not
        // return before the work is done.
        line.RunAside([&] { match = VerifyPasswordOrStandIn(hash, *password); });
        if (match) {
            guard_.Succeeded(*name);
            return record;
        }
        // The time is read again because the wait and the hash check may have taken many ticks
        // since the verdict.
        guard_.Failed(*name, address, scheduler.Now());
        host.Log().Line(line.Number(), "failed logon as \"" + *name + "\"" + from);
        line.Send("Logon failed.\r\n");
    }
    line.Send("Too many tries; goodbye.\r\n");
    return std::nullopt;
}

// Returns the new record's number, which LogOn hands on as a finished logon, so a new caller is
// not asked for the password again. Any refusal returns nothing and leaves the caller to LogOn's
// next try.
std::optional<uint32_t> FrontEnd::NewCaller(LineServices& line, const std::function<std::string(size_t, bool)>& read) {
    line.Send("New caller: choose a name and a password.\r\nYour name: ");
    std::string name = read(kNameMaxLength, false);
    // NEW is refused in any letter case because LogOn takes it as the request to sign up, so a
    // user of that name could not log on while sign-up is open.
    if (name.empty() || Folded(name) == "NEW" || userlog_.FindByName(name)) {
        line.Send("That name cannot be used.\r\n");
        return std::nullopt;
    }
    line.Send("Password (8 or more characters): ");
    std::string password = read(kPasswordLength, true);
    // Seven characters are refused and eight accepted; the read itself stops at 32.
    if (password.size() < kPasswordShortest) {
        line.Send("That password is too short.\r\n");
        return std::nullopt;
    }
    line.Send("Password again: ");
    if (read(kPasswordLength, true) != password) {
        line.Send("The two entries differ.\r\n");
        return std::nullopt;
    }
    StoreValue<uint32_t> added = AddUser(userlog_, name, password, options_.newUserDefaults);
    if (!added) {
        // The reason goes to the log only; the caller sees the same text as for a name already
        // taken.
        line.GetHost().Log().Line(line.Number(), "cannot add a new user: " + added.error);
        line.Send("That name cannot be used.\r\n");
        return std::nullopt;
    }
    line.GetHost().Log().Line(line.Number(), "new user " + name + " added as record " + std::to_string(*added.value));
    return added.value;
}

void FrontEnd::TakeCaller(LineServices& line, uint32_t record) {
    Host& host = line.GetHost();
    // Counted before the caller's record is read: the SYSOP's own copy of
    // record 0 then holds his call too.
    if (StoreValue<uint32_t> number = AdvanceCallerNumber(host, userlog_); !number)
        host.Log().Line(line.Number(), "cannot count the call in the SYSOP record: " + number.error);
    auto read = userlog_.ReadRecord(record);
    if (read) {
        // The stamp goes into the copy before it is written to memory; the userlog gets it when
        // ReturnCaller writes the record back.
        RecordLogon(read.value->View(), StampOf(host.Dos().Date(), host.Dos().Time()));
        host.Memory().Write(host.Map().CallerRecord(line.Number()),
                            std::span<const uint8_t>(read.value->bytes.data(), caller::kRecordSize));
        WriteSecurityBlock(host, line.Number(), *read.value);
    }
    // This comes after the record is in memory because it works on that live copy. What was
    // applied is kept on the line so that ReturnCaller can take it out again; without a terminal
    // an empty value is kept.
    line.Line().windowApplied =
        line.Line().terminal == nullptr
            ? AppliedWindowSize{}
            : ApplyWindowSize(CallerRecordView(host.Memory(), host.Map().CallerRecord(line.Number())),
                              line.Line().terminal->KnownScreenSize());
    // ReturnCaller uses this number to choose the record it writes to.
    line.Line().userRecord = static_cast<uint16_t>(record);
    status_.SetState(line.Number(), LineState::LoggedOn);
    status_.SetFunction(line.Number(), 0);
    status_.SetMenuName(line.Number(), "MAIN");
    HostLine& l = line.Line();
    l.authenticated = true;
    l.lastKeyTick = host.GetScheduler().Now();
    l.idleWarned = false;
    std::string name = "record " + std::to_string(record);
    if (read) name = std::string(std::as_const(*read.value).View().Name()) + " (" + name + ")";
    host.Log().Line(line.Number(), "logged on as " + name);
}

bool FrontEnd::Visible(const MenuItem& item, int line, uint8_t priv) const {
    if (priv < item.minPriv) return false;
    if (item.remoteOnly && line == 0) return false;
    return true;
}

void FrontEnd::ShowMenu(LineServices& line, uint8_t priv) const {
    std::string text = "\r\nMain menu\r\n\r\n";
    for (const MenuItem& item : options_.menu) {
        if (!Visible(item, line.Number(), priv)) continue;
        text += "  ";
        text += item.key;
        text += "  " + item.title + "\r\n";
    }
    text += "\r\nChoice: ";
    line.Send(text);
}

bool FrontEnd::CheckSystemPassword(LineServices& line) {
    // Without a configured hash the entry stays closed to remote lines, and MenuLoop does not
    // count this as a wrong password.
    if (options_.systemPasswordHash.empty()) {
        line.Send("No system password is set; this entry is closed.\r\n");
        return false;
    }
    line.Send("System password: ");
    auto typed = line.ReadLine(kPasswordLength, true, options_.logonTimeoutTicks);
    bool match = false;
    // A read that gives no value skips the check and is handled as a wrong password.
    if (typed) line.RunAside([&] { match = VerifyPasswordOrStandIn(options_.systemPasswordHash, *typed); });
    if (match) return true;
    line.GetHost().Log().Line(line.Number(), "wrong system password");
    line.Send("Wrong password.\r\n");
    return false;
}

void FrontEnd::MenuLoop(LineServices& line) {
    Host& host = line.GetHost();
    int wrongSystemPasswords = 0;
    for (;;) {
        // Read afresh from the live record on each round, so a change made by a module or host
        // function shows in the next menu.
        uint8_t priv = host.Memory().Byte(host.Map().CallerRecord(line.Number()) + caller::kPriv);
        ShowMenu(line, priv);
        char key = static_cast<char>(std::toupper(static_cast<uint8_t>(line.WaitKey())));
        const MenuItem* chosen = nullptr;
        for (const MenuItem& item : options_.menu) {
            // The search does not stop at the first match: if two visible entries share a key, the
            // later one is taken.
            if (item.key == key && Visible(item, line.Number(), priv)) chosen = &item;
        }
        if (chosen == nullptr) {
            line.Send("\r\n");
            continue;
        }
        line.Send(std::string(1, key) + "\r\n");
        if (chosen->logoff) return;
        if (chosen->requireSystemPassword && line.Number() != 0 && !CheckSystemPassword(line)) {
            // The count lasts for the whole call and a correct password does not reset it. With
            // systemPasswordTries at 3, the first two wrong entries return to the menu and the
            // third ends the call.
            if (options_.systemPasswordHash.empty() || ++wrongSystemPasswords < options_.systemPasswordTries) continue;
            host.Log().Line(line.Number(), "too many wrong system passwords; the call ends");
            return;
        }
        if (chosen->hostFunction) {
            status_.SetFunction(line.Number(), static_cast<uint8_t>(*chosen->hostFunction));
            if (host.hostFunctions) host.hostFunctions(line, *chosen->hostFunction, chosen->optData);
        } else {
            status_.SetState(line.Number(), LineState::InModule);
            status_.SetFunction(line.Number(), kFunctionModule);
            host.RunModule(line, chosen->optData);
            status_.SetState(line.Number(), LineState::LoggedOn);
        }
        status_.SetFunction(line.Number(), 0);
        // A module or function that asks for a logoff takes effect here, once it has returned.
        if (line.Line().logoffRequested) return;
    }
}

void FrontEnd::LogOff(LineServices& line) {
    line.Send("\r\nGoodbye.\r\n");
    line.GetHost().Log().Line(line.Number(), "logged off");
}

// Works on a local copy of the live record, so the changes made before writing do not touch the
// host's memory.
void FrontEnd::ReturnCaller(Host& host, int line) {
    UserRecord live;
    host.Memory().Read(host.Map().CallerRecord(line), live.bytes);
    RemoveWindowSize(live.View(),
                     std::exchange(host.Line(line).windowApplied, std::nullopt).value_or(AppliedWindowSize{}));
    const uint32_t record = host.Line(line).userRecord;
    // Record 0 also carries the caller number, which other lines may have advanced in the userlog
    // since this copy was made. This must come before the write, or the old number would go back.
    if (record == 0) KeepFilesCallerNumber(userlog_, live);
    if (StoreResult written = userlog_.WriteRecord(record, live); !written) {
        host.Log().Line(line, "cannot write the caller's record back: " + written.error);
    }
}

void FrontEnd::ServeRemote(LineServices& line, std::optional<uint32_t> authenticated) {
    status_.SetState(line.Number(), LineState::LoggingOn);
    status_.SetFunction(line.Number(), kFunctionLogon);
    // A request left from an earlier call would otherwise end this one after its first menu
    // choice.
    line.Line().logoffRequested = false;
    // Resets the line's status on every way out, including a failed logon and an exception. It is
    // declared before BackToFile and so destroyed after it: the record is written back before the
    // line shows as idle.
    struct BackToIdle {
        LineStatus& status;
        int line;
        ~BackToIdle() {
            status.SetState(line, LineState::Idle);
            status.SetFunction(line, 0);
            status.SetMenuName(line, "");
        }
    } idle{status_, line.Number()};
    auto record = authenticated ? authenticated : LogOn(line);
    if (!record) return;
    TakeCaller(line, *record);
    // The live copy goes back to the userlog however the caller leaves,
    // dropped or logged off.
    struct BackToFile {
        FrontEnd& frontEnd;
        Host& host;
        int line;
        ~BackToFile() { frontEnd.ReturnCaller(host, line); }
    } back{*this, line.GetHost(), line.Number()};
    // Set only now, since the logon ran under its own deadline.
    line.Line().idleTimeoutTicks = options_.idleTimeoutTicks;
    MenuLoop(line);
    LogOff(line);
}

// Logs on as record 0 without asking for a password. It returns only when stopHost is set and Q is
// pressed; otherwise each logoff leads to a wait for a key and a new logon.
void FrontEnd::ServeConsole(LineServices& line) {
    for (;;) {
        line.Line().logoffRequested = false;
        TakeCaller(line, 0);
        MenuLoop(line);
        LogOff(line);
        ReturnCaller(line.GetHost(), line.Number());
        status_.SetState(line.Number(), LineState::Idle);
        if (!options_.stopHost) {
            line.Send("Local console: press a key to log on as the SYSOP.\r\n");
            line.WaitKey();
            continue;
        }
        line.Send("Local console: Q stops the host; any other key logs on as the SYSOP.\r\n");
        uint16_t key = line.WaitKey();
        if (key == 'q' || key == 'Q') {
            line.Send("Stopping the host.\r\n");
            options_.stopHost();
            return;
        }
    }
}

}  // namespace kesto::host
