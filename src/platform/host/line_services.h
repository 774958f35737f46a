// The host services as one line sees them. Every service that waits gives the
// baton to the scheduler; when the caller has dropped, the pending service
// throws LineDropped, which unwinds the invocation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "platform/host/host_line.h"
#include "platform/memory/byte_buffer.h"

namespace kesto::host {

class Host;

class LineServices : public HostServices {
public:
    LineServices(Host& host, HostLine& line);

    HostLine& Line() { return line_; }
    int Number() const { return line_.number; }
    Host& GetHost() { return host_; }

    // Host-side helpers for the line's own programs (logon, menus).
    void Send(std::string_view bytes);
    // Waits for the next key; throws LineDropped when the caller is gone.
    uint16_t WaitKey(std::optional<Scheduler::Ticks> timeoutTicks = std::nullopt);
    // Reads an input line with echo (or '*' for secrets), at most maxLength;
    // the time-out (when given) is for the whole line.
    std::optional<std::string> ReadLine(size_t maxLength, bool secret,
                                        std::optional<Scheduler::Ticks> timeoutTicks = std::nullopt);
    // Waits until ready() holds or the time is up (no time-out: until it
    // holds); false when it timed out. Throws LineDropped when the caller goes.
    bool WaitUntil(const Scheduler::Predicate& ready, std::optional<Scheduler::Ticks> timeoutTicks = std::nullopt);
    // Runs slow work (a password hash) on a thread of its own while the
    // other lines go on; at most two such jobs run at once.
    void RunAside(const std::function<void()>& work);
    // Writes the header's line values for this line (before each entry and
    // each resumption inside the module).
    void WriteLineValues();
    // While true, services do not throw (the host runs Abort).
    bool aborting = false;
    // Host calls made while another line's context was mapped (a fault of the
    // caller that tests assert on).
    int contextViolations = 0;
    // Host calls made so far; with dropAtServiceCall set, the caller drops
    // during that call (tests walk a session through every drop point).
    uint64_t serviceCalls = 0;
    uint64_t dropAtServiceCall = 0;

    void WaitForEvent(EventCode condition) override;
    void Yield() override;
    uint16_t ReadKey() override;
    std::optional<uint8_t> PeekKey() override;
    void PrintHostText(const uint8_t* text) override;
    void PrintText(const uint8_t* text) override;
    void EndOutputHook() override;
    uint8_t* SwitchLineContext(uint8_t line) override;
    void SetTimer(uint16_t count) override;
    void SetTerminalMode(uint8_t mode) override;
    void DosCall(DosRegisters& regs) override;
    bool RunHostFunction(uint16_t function, const uint8_t* parameter) override;
    bool UserDataStore(UserDataOp op, uint8_t moduleId, uint8_t* buffer) override;
    bool MapLineContext(uint16_t lineTableSegment, uint16_t lineOffset, uint16_t hostStackSegment) override;
    uint16_t HostRequest(HostRequestCode code, uint16_t value, uint8_t* buffer) override;
    LineControlResult LineControl(LineControlOp op, uint8_t line, uint8_t character) override;
    bool Printer(PrinterOp op, uint8_t printer, const uint8_t* text) override;
    IndexResult IndexUserName(const uint8_t* name, uint16_t proposedRecord) override;

private:
    // Gives up the baton until ready() or the deadline; throws when dropped.
    WakeReason Wait(const Scheduler::Predicate& ready, std::optional<Scheduler::Ticks> deadline);
    // Whether a wait for a key counts towards the idle time-out: a tool's
    // own timed wait (a live screen such as the console's) does not.
    enum class IdleRule : uint8_t { Counts, Exempt };
    // Waits for a key (or the end of input) until the deadline; a logged-on
    // caller who stays idle is warned, then hung up.
    WakeReason WaitForKey(std::optional<Scheduler::Ticks> deadline, IdleRule idleRule = IdleRule::Counts);
    // Output of a line whose caller is in a chat waits until the chat ends.
    void WaitOutChat();
    std::optional<Scheduler::Ticks> IdleDeadline() const;
    // Back from the scheduler: the header's values for this line, and a
    // window size the terminal told meanwhile.
    void Resumed();
    void CheckOwnContext();
    // Lets the other ready lines run (Yield and every few printed pieces).
    void GiveOthersATurn();
    void WaitWhileBacklogged();
    void SendToTerminal(const uint8_t* text);
    void OfferKeysToCallback();
    // A DOS call on the userlog's handle, which the host serves itself.
    void ServeUserlog(DosRegisters& regs);
    bool LineFeeds() const;
    void ThrowIfDropped();

    Host& host_;
    HostLine& line_;
    int mappedLine_ = -1;  // another line's context, while one is mapped
    const int basePiecesPerTurn_;
    int piecesPerTurn_;  // the base, or more while nobody else wanted the baton
    int piecesSinceYield_ = 0;
    ByteBuffer sendBuffer_;  // kept between calls, so printing allocates nothing
};

}  // namespace kesto::host
