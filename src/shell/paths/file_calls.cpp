#include "shell/paths/file_calls.h"

namespace kesto {

namespace {

constexpr uint8_t kOpen = 0x3D;
constexpr uint8_t kRead = 0x3F;
constexpr uint8_t kWrite = 0x40;
constexpr uint8_t kFileStamp = 0x57;
constexpr uint8_t kReadAccess = 0x00;
// KESTO's own function of the host's DOS: replace a file in one step.
constexpr uint8_t kReplaceFile = 0xCD;
enum : uint8_t { kReplaceCreate = 0, kReplaceCommit = 1, kReplaceDiscard = 2 };

DosRegisters Function(uint8_t function, uint8_t al = 0) {
    DosRegisters regs;
    regs.SetAh(function);
    regs.SetAl(al);
    return regs;
}

HandleResult HandleFrom(const DosRegisters& regs) {
    DosError error = ErrorOf(regs);
    if (error != DosError::None) return HandleResult{0, error};
    return HandleResult{regs.ax, DosError::None};
}

DosError Replace(ShellSession& s, uint8_t op, uint16_t handle, const uint8_t* path) {
    DosRegisters regs = Function(kReplaceFile, op);
    regs.bx = handle;
    regs.dsDx = const_cast<uint8_t*>(path);
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

}  // namespace

void CloseHeldHandle(ShellSession& s, uint16_t& handle) {
    if (handle == 0) return;
    CloseFile(s, handle);
    handle = 0;
}

HandleResult OpenForReading(ShellSession& s, const uint8_t* path) {
    DosRegisters regs = Function(kOpen, kReadAccess);
    regs.dsDx = const_cast<uint8_t*>(path);
    s.host.DosCall(regs);
    return HandleFrom(regs);
}

ByteCount ReadHandle(ShellSession& s, uint16_t handle, uint8_t* buffer, uint16_t length) {
    DosRegisters regs = Function(kRead);
    regs.bx = handle;
    regs.cx = length;
    regs.dsDx = buffer;
    s.host.DosCall(regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return ByteCount{0, error};
    return ByteCount{regs.ax < length ? regs.ax : length, DosError::None};
}

ByteCount WriteHandle(ShellSession& s, uint16_t handle, const uint8_t* data, uint16_t length) {
    DosRegisters regs = Function(kWrite);
    regs.bx = handle;
    regs.cx = length;
    regs.dsDx = const_cast<uint8_t*>(data);
    s.host.DosCall(regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return ByteCount{0, error};
    return ByteCount{regs.ax, DosError::None};
}

std::optional<FileStamp> GetFileStamp(ShellSession& s, uint16_t handle) {
    DosRegisters regs = Function(kFileStamp, 0);
    regs.bx = handle;
    s.host.DosCall(regs);
    if (ErrorOf(regs) != DosError::None) return std::nullopt;
    return FileStamp{regs.cx, regs.dx};
}

DosError SetFileStamp(ShellSession& s, uint16_t handle, FileStamp stamp) {
    DosRegisters regs = Function(kFileStamp, 1);
    regs.bx = handle;
    regs.cx = stamp.time;
    regs.dx = stamp.date;
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

HandleResult CreateReplacement(ShellSession& s, const uint8_t* path) {
    DosRegisters regs = Function(kReplaceFile, kReplaceCreate);
    regs.dsDx = const_cast<uint8_t*>(path);
    s.host.DosCall(regs);
    return HandleFrom(regs);
}

DosError CommitReplacement(ShellSession& s, uint16_t handle, const uint8_t* path) {
    return Replace(s, kReplaceCommit, handle, path);
}

DosError DiscardReplacement(ShellSession& s, uint16_t handle, const uint8_t* path) {
    return Replace(s, kReplaceDiscard, handle, path);
}

}  // namespace kesto
