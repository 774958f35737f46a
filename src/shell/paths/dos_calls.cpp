#include "shell/paths/dos_calls.h"

namespace kesto {

namespace {

constexpr uint8_t kSetDate = 0x2B;
constexpr uint8_t kGetDate = 0x2A;
constexpr uint8_t kGetTime = 0x2C;
constexpr uint8_t kSetTime = 0x2D;
constexpr uint8_t kGetVersion = 0x30;
constexpr uint8_t kGetFreeSpace = 0x36;
constexpr uint8_t kMakeDirectory = 0x39;
constexpr uint8_t kRemoveDirectory = 0x3A;
constexpr uint8_t kDeleteFile = 0x41;
constexpr uint8_t kRenameFile = 0x56;

DosError PathCall(ShellSession& s, uint8_t function, const uint8_t* path) {
    DosRegisters regs;
    regs.SetAh(function);
    regs.dsDx = const_cast<uint8_t*>(path);
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

}  // namespace

DosError MakeDirectory(ShellSession& s, const uint8_t* path) { return PathCall(s, kMakeDirectory, path); }
DosError RemoveDirectory(ShellSession& s, const uint8_t* path) { return PathCall(s, kRemoveDirectory, path); }
DosError DeleteFile(ShellSession& s, const uint8_t* path) { return PathCall(s, kDeleteFile, path); }

DosError RenameFile(ShellSession& s, const uint8_t* from, const uint8_t* to) {
    DosRegisters regs;
    regs.SetAh(kRenameFile);
    regs.dsDx = const_cast<uint8_t*>(from);
    regs.esDi = const_cast<uint8_t*>(to);
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

std::optional<uint32_t> FreeSpace(ShellSession& s, uint8_t letter) {
    DosRegisters regs;
    regs.SetAh(kGetFreeSpace);
    regs.dx = static_cast<uint16_t>(letter - 'A' + 1);
    s.host.DosCall(regs);
    if (regs.ax == 0xFFFF) return std::nullopt;
    return uint32_t{regs.ax} * regs.cx * regs.bx;
}

DosTime GetTime(ShellSession& s) {
    DosRegisters regs;
    regs.SetAh(kGetTime);
    s.host.DosCall(regs);
    return DosTime{regs.Ch(), regs.Cl(), regs.Dh(), regs.Dl()};
}

DosDate GetDate(ShellSession& s) {
    DosRegisters regs;
    regs.SetAh(kGetDate);
    s.host.DosCall(regs);
    return DosDate{regs.cx, regs.Dh(), regs.Dl(), regs.Al()};
}

bool SetTime(ShellSession& s, const DosTime& time) {
    DosRegisters regs;
    regs.SetAh(kSetTime);
    regs.cx = static_cast<uint16_t>((time.hour << 8) | time.minute);
    regs.dx = static_cast<uint16_t>((time.second << 8) | time.hundredths);
    s.host.DosCall(regs);
    return regs.Al() == 0;
}

bool SetDate(ShellSession& s, const DosDate& date) {
    DosRegisters regs;
    regs.SetAh(kSetDate);
    regs.cx = date.year;
    regs.dx = static_cast<uint16_t>((date.month << 8) | date.day);
    s.host.DosCall(regs);
    return regs.Al() == 0;
}

DosVersion GetDosVersion(ShellSession& s) {
    DosRegisters regs;
    regs.SetAh(kGetVersion);
    s.host.DosCall(regs);
    return DosVersion{regs.Al(), regs.Ah()};
}

}  // namespace kesto
