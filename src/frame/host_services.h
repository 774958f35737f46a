// The services the host offers the module. The module reaches the host only
// through this interface, the module header and host memory. One object serves
// one line: the host knows from it which line is calling.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory/host_memory.h"

namespace kesto {

// Thrown out of a pending host service when the caller has dropped; it unwinds
// the invocation, after which the host calls Abort. Module code never catches it.
struct LineDropped {};

// WaitForEvent condition codes.
enum class EventCode : uint16_t {
    KeyOrTimer = 0x010A,
    Timed180 = 0x0180,
    Timed208 = 0x0208,
};

// The registers of a DOS call. Pointers that DS:DX, DS:SI or ES:DI would
// name in the module's own data are passed as plain pointers; results that
// DOS leaves in host memory come back as segment:offset in the registers.
struct DosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    uint16_t ds = 0, es = 0;
    bool carry = false;
    uint8_t* dsDx = nullptr;
    uint8_t* dsSi = nullptr;
    uint8_t* esDi = nullptr;

    uint8_t Ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t Al() const { return static_cast<uint8_t>(ax); }
    void SetAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void SetAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    uint8_t Dl() const { return static_cast<uint8_t>(dx); }
    uint8_t Dh() const { return static_cast<uint8_t>(dx >> 8); }
    uint8_t Cl() const { return static_cast<uint8_t>(cx); }
    uint8_t Ch() const { return static_cast<uint8_t>(cx >> 8); }
};

enum class UserDataOp : uint8_t { Load = 8, Save = 9 };

enum class HostRequestCode : uint8_t {
    ActivityText = 3,
    VersionText = 6,
    MemoryDump = 7,
    LogLine = 9,
    FullScreen = 0x0C,
};

enum class LineControlOp : uint8_t { Monitor = 1, Release = 2, SendCharacter = 4, Chat = 6 };

struct LineControlResult {
    bool failed = false;
    uint8_t reason = 0;
};

enum class PrinterOp : uint8_t { Open = 0, Close = 1, Print = 2 };

struct IndexResult {
    bool duplicate = false;
    uint16_t record = 0;
};

class HostServices {
public:
    virtual ~HostServices() = default;

    // Returns when the condition is met or the armed timer has run out.
    virtual void WaitForEvent(EventCode condition) = 0;
    // Lets other lines run.
    virtual void Yield() = 0;
    // Waits for a key: the character in the low byte; on the local console an
    // extended key is 0 in the low byte and its scan code in the high byte.
    virtual uint16_t ReadKey() = 0;
    // The waiting character, left unread, or nothing.
    virtual std::optional<uint8_t> PeekKey() = 0;
    // Texts end at 0x00 (the output line ends after it) or 0x80.
    virtual void PrintHostText(const uint8_t* text) = 0;
    // As PrintHostText; may offer typed keys to the module's output callback.
    virtual void PrintText(const uint8_t* text) = 0;
    virtual void EndOutputHook() = 0;
    // Another line: its module data (UDATA) is returned, or null when that
    // line is not inside the module. The own line: the own context is restored.
    virtual uint8_t* SwitchLineContext(uint8_t line) = 0;
    // Arms the time-out of WaitForEvent, in host time units (1/100 s).
    virtual void SetTimer(uint16_t count) = 0;
    virtual void SetTerminalMode(uint8_t mode) = 0;
    virtual void DosCall(DosRegisters& regs) = 0;
    // False is the host's refusal flag (an unknown function number).
    virtual bool RunHostFunction(uint16_t function, const uint8_t* parameter) = 0;
    // Load: false when nothing is stored. Save: false when it failed.
    virtual bool UserDataStore(UserDataOp op, uint8_t moduleId, uint8_t* buffer) = 0;
    // Makes the line whose record lies at lineOffset in the line table the
    // current caller context; false when the host does not offer it.
    virtual bool MapLineContext(uint16_t lineTableSegment, uint16_t lineOffset, uint16_t hostStackSegment) = 0;
    // Returns the host's answer word (0 = granted for FullScreen).
    virtual uint16_t HostRequest(HostRequestCode code, uint16_t value, uint8_t* buffer) = 0;
    virtual LineControlResult LineControl(LineControlOp op, uint8_t line, uint8_t character) = 0;
    // False is the failure flag.
    virtual bool Printer(PrinterOp op, uint8_t printer, const uint8_t* text) = 0;
    virtual IndexResult IndexUserName(const uint8_t* name, uint16_t proposedRecord) = 0;
};

}  // namespace kesto
