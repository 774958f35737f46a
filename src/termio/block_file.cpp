#include "termio/block_file.h"

#include <cstring>

#include "frame/session.h"

namespace kesto {

namespace {

enum : uint8_t {
    kCreate = 0x3C,
    kOpen = 0x3D,
    kClose = 0x3E,
    kRead = 0x3F,
    kWrite = 0x40,
    kSeek = 0x42,
};

constexpr uint8_t kReadWrite = 0x02;

DosRegisters Function(uint8_t function) {
    DosRegisters regs;
    regs.SetAh(function);
    return regs;
}

HandleResult HandleFrom(const DosRegisters& regs) {
    DosError error = ErrorOf(regs);
    if (error != DosError::None) return HandleResult{0, error};
    return HandleResult{regs.ax, DosError::None};
}

// Moves the file pointer to the start of the block.
DosError SeekBlock(Session& s, uint16_t handle, uint32_t block) {
    uint32_t offset = block * kBlockSize;
    DosRegisters regs = Function(kSeek);
    regs.SetAl(0);  // from the start of the file
    regs.bx = handle;
    regs.cx = static_cast<uint16_t>(offset >> 16);
    regs.dx = static_cast<uint16_t>(offset);
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

}  // namespace

HandleResult OpenFile(Session& s, const uint8_t* name) {
    DosRegisters regs = Function(kOpen);
    regs.SetAl(kReadWrite);
    regs.dsDx = const_cast<uint8_t*>(name);
    s.host.DosCall(regs);
    return HandleFrom(regs);
}

HandleResult CreateFile(Session& s, const uint8_t* name) {
    DosRegisters regs = Function(kCreate);
    regs.cx = 0;  // normal attributes
    regs.dsDx = const_cast<uint8_t*>(name);
    s.host.DosCall(regs);
    return HandleFrom(regs);
}

DosError CloseFile(Session& s, uint16_t handle) {
    DosRegisters regs = Function(kClose);
    regs.bx = handle;
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

DosError ReadBlock(Session& s, uint16_t handle, uint32_t block, uint8_t* buffer) {
    if (DosError error = SeekBlock(s, handle, block); error != DosError::None) return error;
    DosRegisters regs = Function(kRead);
    regs.bx = handle;
    regs.cx = kBlockSize;
    regs.dsDx = buffer;
    s.host.DosCall(regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    size_t got = regs.ax < kBlockSize ? regs.ax : kBlockSize;
    std::memset(buffer + got, 0, kBlockSize - got);
    return DosError::None;
}

DosError WriteBlock(Session& s, uint16_t handle, uint32_t block, const uint8_t* buffer) {
    if (DosError error = SeekBlock(s, handle, block); error != DosError::None) return error;
    DosRegisters regs = Function(kWrite);
    regs.bx = handle;
    regs.cx = kBlockSize;
    regs.dsDx = const_cast<uint8_t*>(buffer);
    s.host.DosCall(regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    return regs.ax < kBlockSize ? DosError::DiskFull : DosError::None;
}

}  // namespace kesto
