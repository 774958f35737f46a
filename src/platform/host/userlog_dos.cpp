/*
 * Answers DOS seek, read and write calls on the userlog handle from the host's record store. A
 * caller tests the registers first, then has the call served, which picks the handler by function
 * number. The file position lives in the store, so seeks, reads and writes follow on from one
 * another as on a DOS file. Results go back in the registers: carry clear with a value in AX, or
 * carry set with an error code.
 */
#include "platform/host/userlog_dos.h"

#include <span>

#include "frame/dos_error.h"
#include "frame/dos_functions.h"

namespace kesto::host {

namespace {

void Succeed(DosRegisters& regs, uint16_t ax) {
    regs.carry = false;
    regs.ax = ax;
}

void Refuse(DosRegisters& regs, DosError error) {
    regs.carry = true;
    regs.ax = static_cast<uint16_t>(error);
}

void Seek(UserlogStore& store, DosRegisters& regs) {
    // CX holds the high half and DX the low half. CX=0xFFFF, DX=0xFF80 means 128 bytes back when
    // counted from the current position or the end, but 4294967168 when counted from the start.
    const auto offset = static_cast<int64_t>((uint32_t{regs.cx} << 16) | regs.dx);
    int64_t base = 0;
    switch (static_cast<SeekOrigin>(regs.Al())) {
        case SeekOrigin::Start: break;
        case SeekOrigin::Current: base = store.dosPosition; break;
        case SeekOrigin::End: base = static_cast<int64_t>(store.SizeBytes()); break;
        default: return Refuse(regs, DosError::InvalidFunction);
    }
    // DOS takes the offset as a signed 32-bit number from the current
    // position or the end.
    int64_t target = regs.Al() == 0 ? offset : base + static_cast<int32_t>(static_cast<uint32_t>(offset));
    // Checked before the position is stored, so a refused seek leaves it where it was.
    if (target < 0 || target > UINT32_MAX) return Refuse(regs, DosError::InvalidData);
    store.dosPosition = static_cast<uint32_t>(target);
    Succeed(regs, static_cast<uint16_t>(store.dosPosition));
    // DOS returns the new position in DX:AX, so position 0x12345 gives DX=1, AX=0x2345.
    regs.dx = static_cast<uint16_t>(store.dosPosition >> 16);
}

void Read(UserlogStore& store, DosRegisters& regs) {
    if (regs.dsDx == nullptr) return Refuse(regs, DosError::InvalidData);
    StoreValue<size_t> read = store.ReadBytes(store.dosPosition, std::span<uint8_t>(regs.dsDx, regs.cx));
    if (!read) return Refuse(regs, DosError::ReadFault);
    store.dosPosition += static_cast<uint32_t>(*read.value);
    // AX carries the count actually read, which may be below CX, and the position moves by that
    // same count.
    Succeed(regs, static_cast<uint16_t>(*read.value));
}

void Write(UserlogStore& store, DosRegisters& regs, const UserlogCallHooks& hooks) {
    // Only whole records at a record's place, up to one past the last.
    if (regs.dsDx == nullptr || regs.cx != kUserRecordSize || store.dosPosition % kUserRecordSize != 0) {
        return Refuse(regs, DosError::AccessDenied);
    }
    const auto record = static_cast<uint32_t>(store.dosPosition / kUserRecordSize);
    // A record number equal to the count is the append case: with 10 records, numbers 0 to 9
    // overwrite and 10 adds one.
    if (record > store.RecordCount()) return Refuse(regs, DosError::AccessDenied);
    UserRecord contents;
    std::copy_n(regs.dsDx, kUserRecordSize, contents.bytes.begin());
    std::optional<std::string> hash;
    // The hash is made before the record is written, because the store takes both in one call.
    if (const std::optional<std::string> clear = UserlogStore::ClearPassword(contents)) {
        hash = hooks.hash ? hooks.hash(*clear) : std::nullopt;
    }
    if (!store.WriteRecord(record, contents, hash)) return Refuse(regs, DosError::WriteFault);
    store.dosPosition += static_cast<uint32_t>(kUserRecordSize);
    if (hooks.written) {
        // Read back so that the hook gets the record as the store now holds it, not the bytes the
        // module passed in.
        StoreValue<UserRecord> stored = store.ReadRecord(record);
        if (stored) hooks.written(record, *stored.value);
    }
    Succeed(regs, static_cast<uint16_t>(kUserRecordSize));
}

}  // namespace

// Other functions on this handle give false, so a caller must not take that to mean the handle is
// a different one.
bool IsUserlogCall(const DosRegisters& regs) {
    if (regs.bx != kUserlogDosHandle) return false;
    const auto function = static_cast<DosFunction>(regs.Ah());
    return function == DosFunction::SeekFile || function == DosFunction::ReadFile || function == DosFunction::WriteFile;
}

void ServeUserlogCall(UserlogStore& store, DosRegisters& regs, const UserlogCallHooks& hooks) {
    switch (static_cast<DosFunction>(regs.Ah())) {
        case DosFunction::SeekFile: return Seek(store, regs);
        case DosFunction::ReadFile: return Read(store, regs);
        case DosFunction::WriteFile: return Write(store, regs, hooks);
        default: return Refuse(regs, DosError::InvalidHandle);
    }
}

}  // namespace kesto::host
