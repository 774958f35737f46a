/*
 * Turns typed calls into DOS register sets and the registers that come back into values or errors.
 * Function sets AH and AL, the caller adds its operands, Call runs the set through the host, and
 * ErrorOf or AxOrError reads the outcome. A few functions answer outside that pattern, in AL, BX
 * or a special AX value, and are decoded where they are called. Nothing is kept here between
 * calls; a search's progress lives in the caller's record.
 */
#include "frame/dos_client.h"

namespace kesto {

namespace {

DosRegisters Function(DosFunction function, uint8_t al = 0) {
    DosRegisters regs;
    regs.SetAh(static_cast<uint8_t>(function));
    regs.SetAl(al);
    return regs;
}

// DOS takes the path in DS:DX and never writes through it.
uint8_t* In(const uint8_t* text) { return const_cast<uint8_t*>(text); }

// Works on its own copy of the registers and returns it as DOS left it, so results are read from
// the return value, not from the set passed in.
DosRegisters Call(Session& s, DosRegisters regs) {
    s.host.DosCall(regs);
    return regs;
}

DosError PathCall(Session& s, DosFunction function, const uint8_t* path) {
    DosRegisters regs = Function(function);
    regs.dsDx = In(path);
    return ErrorOf(Call(s, regs));
}

// Serves the operations that end a replacement and report only success or an error; Create and
// Replaces also answer in AX and build their own calls.
DosError Replace(Session& s, ReplaceOp op, uint16_t handle, const uint8_t* path) {
    DosRegisters regs = Function(DosFunction::ReplaceFile, static_cast<uint8_t>(op));
    regs.bx = handle;
    regs.dsDx = In(path);
    return ErrorOf(Call(s, regs));
}

// DOS continues a search from what it left in the transfer area, so the record must stay unchanged
// between SearchFirst and each SearchNext. That is also why SearchNext needs neither pattern nor
// attributes.
DosError Search(Session& s, DosFunction function, uint8_t* record, const uint8_t* pattern, uint16_t attributes) {
    DosRegisters area = Function(DosFunction::SetTransferArea);
    area.dsDx = record;
    s.host.DosCall(area);
    DosRegisters regs = Function(function);
    regs.cx = attributes;
    regs.dsDx = In(pattern);
    return ErrorOf(Call(s, regs));
}

}  // namespace

// The error is tested first because on failure AX holds the error code, which would otherwise pass
// for a handle or a count.
DosResult<uint16_t> AxOrError(const DosRegisters& regs) {
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    return regs.ax;
}

DosResult<uint16_t> OpenFile(Session& s, const uint8_t* path, OpenAccess access) {
    DosRegisters regs = Function(DosFunction::OpenFile, static_cast<uint8_t>(access));
    regs.dsDx = In(path);
    return AxOrError(Call(s, regs));
}

DosResult<uint16_t> CreateFile(Session& s, const uint8_t* path) {
    DosRegisters regs = Function(DosFunction::CreateFile);
    regs.cx = 0;  // normal attributes
    regs.dsDx = In(path);
    return AxOrError(Call(s, regs));
}

DosError CloseFile(Session& s, uint16_t handle) {
    DosRegisters regs = Function(DosFunction::CloseFile);
    regs.bx = handle;
    return ErrorOf(Call(s, regs));
}

DosResult<uint16_t> ReadHandle(Session& s, uint16_t handle, uint8_t* buffer, uint16_t length) {
    DosRegisters regs = Function(DosFunction::ReadFile);
    regs.bx = handle;
    regs.cx = length;
    regs.dsDx = buffer;
    DosResult<uint16_t> read = AxOrError(Call(s, regs));
    // A count above the request is cut down to it, so a caller that walks the buffer by the result
    // stays inside: asked for 512 and told 600, it gets 512. A count of 0 without an error means
    // the end of the file.
    if (read.Ok() && *read > length) return length;
    return read;
}

// A full disk shows as a count smaller than length with no error, so callers must compare the two.
DosResult<uint16_t> WriteHandle(Session& s, uint16_t handle, const uint8_t* data, uint16_t length) {
    DosRegisters regs = Function(DosFunction::WriteFile);
    regs.bx = handle;
    regs.cx = length;
    regs.dsDx = In(data);
    return AxOrError(Call(s, regs));
}

DosResult<uint32_t> SeekHandle(Session& s, uint16_t handle, SeekOrigin origin, uint32_t offset) {
    DosRegisters regs = Function(DosFunction::SeekFile, static_cast<uint8_t>(origin));
    regs.bx = handle;
    // The offset travels as CX:DX and the new position returns as DX:AX: 0x00012345 goes out as CX
    // = 0x0001, DX = 0x2345.
    regs.cx = static_cast<uint16_t>(offset >> 16);
    regs.dx = static_cast<uint16_t>(offset);
    regs = Call(s, regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    return (uint32_t{regs.dx} << 16) | regs.ax;
}

DosResult<FileStamp> GetFileStamp(Session& s, uint16_t handle) {
    DosRegisters regs = Function(DosFunction::FileStamp, static_cast<uint8_t>(StampOp::Get));
    regs.bx = handle;
    regs = Call(s, regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    return FileStamp{regs.cx, regs.dx};
}

DosError SetFileStamp(Session& s, uint16_t handle, FileStamp stamp) {
    DosRegisters regs = Function(DosFunction::FileStamp, static_cast<uint8_t>(StampOp::Set));
    regs.bx = handle;
    regs.cx = stamp.time;
    regs.dx = stamp.date;
    return ErrorOf(Call(s, regs));
}

// The handle returned must end in CommitReplacement or DiscardReplacement with the same path.
DosResult<uint16_t> CreateReplacement(Session& s, const uint8_t* path) {
    DosRegisters regs = Function(DosFunction::ReplaceFile, static_cast<uint8_t>(ReplaceOp::Create));
    regs.dsDx = In(path);
    return AxOrError(Call(s, regs));
}

DosError CommitReplacement(Session& s, uint16_t handle, const uint8_t* path) {
    return Replace(s, ReplaceOp::Commit, handle, path);
}

DosError DiscardReplacement(Session& s, uint16_t handle, const uint8_t* path) {
    return Replace(s, ReplaceOp::Discard, handle, path);
}

DosResult<HandleCopy> CopyBetweenHandles(Session& s, uint16_t from, uint16_t to, uint16_t blocks) {
    DosRegisters regs = Function(DosFunction::CopyHandles);
    regs.bx = from;
    // DX carries the target handle in and the high half of the byte count out. A full copy of 16
    // blocks is 65536 bytes and returns DX = 1, AX = 0.
    regs.dx = to;
    regs.cx = blocks;
    regs = Call(s, regs);
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    return HandleCopy{(uint32_t{regs.dx} << 16) | regs.ax, regs.cx != 0};
}

DosError ConfineLine(Session& s, LineReach reach, const uint8_t* home) {
    DosRegisters regs = Function(DosFunction::ConfineLine, static_cast<uint8_t>(reach));
    regs.dsDx = In(home);
    return ErrorOf(Call(s, regs));
}

DosResult<bool> ReplacesFile(Session& s, uint16_t handle, uint16_t other) {
    DosRegisters regs = Function(DosFunction::ReplaceFile, static_cast<uint8_t>(ReplaceOp::Replaces));
    regs.bx = handle;
    regs.cx = other;
    DosResult<uint16_t> answer = AxOrError(Call(s, regs));
    // An error is passed on and not folded into false, so callers can tell "another file" from
    // "could not find out".
    if (!answer.Ok()) return answer.Error();
    return *answer != 0;
}

DosError MakeDirectory(Session& s, const uint8_t* path) { return PathCall(s, DosFunction::MakeDirectory, path); }
DosError RemoveDirectory(Session& s, const uint8_t* path) { return PathCall(s, DosFunction::RemoveDirectory, path); }
DosError DeleteFile(Session& s, const uint8_t* path) { return PathCall(s, DosFunction::DeleteFile, path); }

DosError RenameFile(Session& s, const uint8_t* from, const uint8_t* to) {
    DosRegisters regs = Function(DosFunction::RenameFile);
    regs.dsDx = In(from);
    // The new name goes in ES:DI, because DS:DX already holds the old one.
    regs.esDi = In(to);
    return ErrorOf(Call(s, regs));
}

DosError TrueName(Session& s, const uint8_t* path, uint8_t* out) {
    DosRegisters regs = Function(DosFunction::TrueName);
    // This function takes its path in DS:SI, unlike the other path calls here, and writes the
    // result through ES:DI.
    regs.dsSi = In(path);
    regs.esDi = out;
    return ErrorOf(Call(s, regs));
}

DosError SearchFirst(Session& s, uint8_t* record, const uint8_t* pattern, uint16_t attributes) {
    return Search(s, DosFunction::FindFirst, record, pattern, attributes);
}

DosError SearchNext(Session& s, uint8_t* record) { return Search(s, DosFunction::FindNext, record, nullptr, 0); }

// Add 1 before passing this number to DosCurrentDirectory or DiskFree, where 0 means the current
// drive and 1 means A.
uint8_t DosDrive(Session& s) { return Call(s, Function(DosFunction::CurrentDrive)).Al(); }

DosError DosCurrentDirectory(Session& s, uint8_t drive, uint8_t* out) {
    DosRegisters regs = Function(DosFunction::CurrentDirectory);
    regs.dx = drive;
    regs.dsSi = out;
    return ErrorOf(Call(s, regs));
}

DosResult<DiskSpace> DiskFree(Session& s, uint8_t drive) {
    DosRegisters regs = Function(DosFunction::FreeSpace);
    regs.dx = drive;
    regs = Call(s, regs);
    // No carry here: AX = 0xFFFF is DOS's answer for a drive it cannot report.
    if (regs.ax == 0xFFFF) return DosError::InvalidDrive;
    // The registers fill the fields by position, so the order of DiskSpace's members must stay AX,
    // BX, CX, DX.
    return DiskSpace{regs.ax, regs.bx, regs.cx, regs.dx};
}

DosTime GetTime(Session& s) {
    DosRegisters regs = Call(s, Function(DosFunction::GetTime));
    return DosTime{regs.Ch(), regs.Cl(), regs.Dh(), regs.Dl()};
}

DosDate GetDate(Session& s) {
    DosRegisters regs = Call(s, Function(DosFunction::GetDate));
    return DosDate{regs.cx, regs.Dh(), regs.Dl(), regs.Al()};
}

bool SetTime(Session& s, const DosTime& time) {
    DosRegisters regs = Function(DosFunction::SetTime);
    // Each register packs two values, the larger unit in the high byte: 13:45:30.50 gives CX =
    // 0x0D2D and DX = 0x1E32.
    regs.cx = static_cast<uint16_t>((time.hour << 8) | time.minute);
    regs.dx = static_cast<uint16_t>((time.second << 8) | time.hundredths);
    return Call(s, regs).Al() == 0;
}

bool SetDate(Session& s, const DosDate& date) {
    DosRegisters regs = Function(DosFunction::SetDate);
    regs.cx = date.year;
    regs.dx = static_cast<uint16_t>((date.month << 8) | date.day);
    // DOS reports a refused date in AL (0 = accepted), not through carry, so ErrorOf would miss
    // it. The weekday is not sent; DOS works it out itself.
    return Call(s, regs).Al() == 0;
}

DosVersion GetDosVersion(Session& s) {
    DosRegisters regs = Call(s, Function(DosFunction::Version));
    // The major number is in the low byte: version 3.30 arrives as AL = 3, AH = 30.
    return DosVersion{regs.Al(), regs.Ah()};
}

DosError CountryInfo(Session& s, uint8_t* out) {
    DosRegisters regs = Function(DosFunction::Country, 0);  // AL = 0: the current country
    regs.dsDx = out;
    return ErrorOf(Call(s, regs));
}

DosResult<uint16_t> CurrentProcess(Session& s) {
    DosRegisters regs = Call(s, Function(DosFunction::CurrentProcess));
    if (DosError error = ErrorOf(regs); error != DosError::None) return error;
    // The segment comes back in BX, so AxOrError would return the wrong register.
    return regs.bx;
}

// The address comes back in ES:BX, and no error is checked for.
FarPtr ListOfLists(Session& s) {
    DosRegisters regs = Call(s, Function(DosFunction::ListOfLists));
    return FarPtr{regs.bx, regs.es};
}

}  // namespace kesto
