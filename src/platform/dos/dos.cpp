// The INT 21h router: decodes the registers, calls the function's handler
// and puts its result back into the registers as DOS does (carry set and
// the error code in AX on failure).
#include "platform/dos/dos.h"

#include <string>

#include <unistd.h>

#include "frame/dos_functions.h"

#include "platform/dos/handlers.h"
#include "platform/dos/replace.h"

namespace kesto::dos {

namespace {

// Touches only the carry flag, so functions without a result leave AX as the caller had it.
void Succeed(DosRegisters& r) { r.carry = false; }

// Sets only carry and AX; the other registers keep the values the caller passed in.
void Fail(DosRegisters& r, DosError error) {
    r.carry = true;
    r.ax = static_cast<uint16_t>(error);
}

void Reply(DosRegisters& r, DosError error) { error == DosError::None ? Succeed(r) : Fail(r, error); }

void ReplyAx(DosRegisters& r, const Result<uint16_t>& result) {
    if (!result.Ok()) return Fail(r, result.Error());
    r.ax = *result;
    Succeed(r);
}

void ReplyAl(DosRegisters& r, uint8_t value) {
    r.SetAl(value);
    Succeed(r);
}

void ReplySearch(DosRegisters& r, DosError error) {
    if (error != DosError::None) return Fail(r, error);
    r.ax = 0;
    Succeed(r);
}

// Splits the 32-bit value with its high word in DX and its low word in AX: 0x00012345 gives DX =
// 0x0001 and AX = 0x2345.
void ReplyPosition(DosRegisters& r, const Result<uint32_t>& result) {
    if (!result.Ok()) return Fail(r, result.Error());
    r.ax = static_cast<uint16_t>(*result);
    r.dx = static_cast<uint16_t>(*result >> 16);
    Succeed(r);
}

// The attributes are answered in CX, and AX repeats them.
void ReplyAttributes(DosRegisters& r, const Result<uint16_t>& result) {
    if (!result.Ok()) return Fail(r, result.Error());
    r.cx = *result;
    r.ax = *result;
    Succeed(r);
}

void ReplyStamp(DosRegisters& r, const Result<FileStamp>& result) {
    if (!result.Ok()) return Fail(r, result.Error());
    r.cx = result->time;
    r.dx = result->date;
    Succeed(r);
}

// The month goes into DH and the day into DL, so 25 December gives DX = 0x0C19. The weekday in AL
// counts from Sunday = 0.
void ReplyDate(DosRegisters& r, const DosDate& date) {
    r.cx = date.year;
    r.dx = static_cast<uint16_t>((date.month << 8) | date.day);
    r.SetAl(date.dayOfWeek);
    Succeed(r);
}

// Packs two values to a register: 13:45 gives CX = 0x0D2D, and DX holds the seconds above the
// hundredths.
void ReplyTime(DosRegisters& r, const DosTime& time) {
    r.cx = static_cast<uint16_t>((time.hour << 8) | time.minute);
    r.dx = static_cast<uint16_t>((time.second << 8) | time.hundredths);
    Succeed(r);
}

// Setting the date or time answers in AL: 0 done, 0xFF refused.
void ReplySet(DosRegisters& r, bool done) { ReplyAl(r, done ? 0x00 : 0xFF); }

void ReplyVersion(DosRegisters& r, const DosConfig& config) {
    // The major version sits in the low byte, so 6.22 is answered as 0x1606.
    r.ax = static_cast<uint16_t>((config.versionMinor << 8) | config.versionMajor);
    r.bx = 0xFF00;  // OEM number 0xFF, no serial number
    r.cx = 0;
    Succeed(r);
}

// Free space answers AX = 0xFFFF for a drive it cannot report, without carry.
void ReplyFreeSpace(DosRegisters& r, const Result<DiskSpace>& result) {
    // Carry is cleared before the result is looked at, because both outcomes return without it.
    Succeed(r);
    if (!result.Ok()) {
        r.ax = 0xFFFF;
        return;
    }
    r.ax = result->sectorsPerCluster;
    r.bx = result->freeClusters;
    r.cx = result->bytesPerSector;
    r.dx = result->totalClusters;
}

void ReplyCountry(DosRegisters& r, const Result<uint16_t>& result) {
    if (!result.Ok()) return Fail(r, result.Error());
    r.bx = *result;
    Succeed(r);
}

void ReplyCurrentDirectory(DosRegisters& r, DosError error) {
    if (error != DosError::None) return Fail(r, error);
    r.ax = 0x0100;
    Succeed(r);
}

void ReplySegment(DosRegisters& r, uint16_t segment) {
    r.bx = segment;
    Succeed(r);
}

void ReplyFar(DosRegisters& r, FarPtr at) {
    r.es = at.segment;
    r.bx = at.offset;
    Succeed(r);
}

// A null DS:DX gives an empty span whatever CX says, so a handler never gets a length without
// memory behind it. It cannot tell this case from a count of zero.
std::span<uint8_t> Buffer(DosRegisters& r) {
    return r.dsDx == nullptr ? std::span<uint8_t>{} : std::span<uint8_t>(r.dsDx, r.cx);
}

// CX is the high word and DX the low one. A move back by one byte arrives as 0xFFFF in both and
// leaves here as 0xFFFFFFFF; reading it as signed is up to SeekFile.
uint32_t Offset(const DosRegisters& r) { return (uint32_t{r.cx} << 16) | r.dx; }

}  // namespace

Dos::Dos(HostMemory& memory, DosConfig config) : state_(std::make_unique<DosState>(memory, std::move(config))) {}

// Defined here because the header only declares DosState, and the unique_ptr needs the full type
// to delete it.
Dos::~Dos() = default;

void Dos::Call(uint8_t line, DosRegisters& r) {
    DosState& s = *state_;
    // Held for the whole call, so calls from different lines run one after another and a slow one
    // keeps the others waiting.
    std::lock_guard lock(s.mutex);
    // All lines share one resolver, so each call first gives it the confinement of its own line.
    // This has to come before the dispatch, as the handlers below work on the same state.
    s.resolver.Confine(&s.confinements[line]);
    using F = DosFunction;
    // AH picks the function. A value without a case here ends at the default and answers
    // InvalidFunction.
    switch (static_cast<DosFunction>(r.Ah())) {
        case F::SelectDrive: return ReplyAl(r, SelectDrive(s, r.Dl()));
        case F::CurrentDrive: return ReplyAl(r, s.drives.Current());
        // The transfer area belongs to the line, as do the searches of FindFirst and FindNext, so
        // these calls pass the line number along.
        case F::SetTransferArea: return Reply(r, SetTransferArea(s, line, r.dsDx));
        case F::GetDate: return ReplyDate(r, s.clock.Date());
        case F::SetDate: return ReplySet(r, s.clock.SetDate(r.cx, r.Dh(), r.Dl()));
        case F::GetTime: return ReplyTime(r, s.clock.Time());
        case F::SetTime: return ReplySet(r, s.clock.SetTime(r.Ch(), r.Cl(), r.Dh(), r.Dl()));
        case F::Version: return ReplyVersion(r, s.config);
        case F::FreeSpace: return ReplyFreeSpace(r, FreeSpace(s, r.Dl()));
        case F::Country: return ReplyCountry(r, CountryInfo(s, r.Al(), r.bx, r.dsDx));
        case F::MakeDirectory: return Reply(r, MakeDirectory(s, r.dsDx));
        case F::RemoveDirectory: return Reply(r, RemoveDirectory(s, r.dsDx));
        case F::CreateFile: return ReplyAx(r, CreateFile(s, r.dsDx, r.cx));
        case F::OpenFile: return ReplyAx(r, OpenFile(s, r.dsDx, r.Al()));
        case F::CloseFile: return Reply(r, CloseFile(s, r.bx));
        case F::ReadFile: return ReplyAx(r, ReadFile(s, r.bx, Buffer(r)));
        case F::WriteFile: return ReplyAx(r, WriteFile(s, r.bx, Buffer(r)));
        case F::DeleteFile: return Reply(r, DeleteFile(s, r.dsDx));
        case F::SeekFile: return ReplyPosition(r, SeekFile(s, r.bx, r.Al(), Offset(r)));
        // CX is handed over whatever AL asks for, and the reply overwrites it on success.
        case F::FileAttributes: return ReplyAttributes(r, FileAttributes(s, r.dsDx, r.Al(), r.cx));
        case F::CurrentDirectory: return ReplyCurrentDirectory(r, DriveCurrentDirectory(s, r.Dl(), r.dsSi));
        case F::FindFirst: return ReplySearch(r, FindFirst(s, line, r.dsDx, r.cx));
        case F::FindNext: return ReplySearch(r, FindNext(s, line));
        case F::CurrentProcess: return ReplySegment(r, s.layout.psp.segment);
        case F::ListOfLists: return ReplyFar(r, s.layout.listOfLists);
        // The old name comes from DS:DX, the new one from ES:DI.
        case F::RenameFile: return Reply(r, RenameFile(s, r.dsDx, r.esDi));
        case F::FileStamp: return ReplyStamp(r, FileTime(s, r.bx, r.Al(), FileStamp{r.cx, r.dx}));
        case F::TrueName: return Reply(r, TrueName(s, r.dsSi, r.esDi));
        // Answers the same PSP segment as CurrentProcess.
        case F::ProcessSegment: return ReplySegment(r, s.layout.psp.segment);
        case F::ReplaceFile: return ReplyAx(r, ReplaceFile(s, r.Al(), r.dsDx, r.bx, r.cx));
        case F::ConfineLine: return Reply(r, ConfineLine(s, line, r.Al(), r.dsDx));
        case F::CopyHandles: {
            // Starts out false, so a copy that fails before setting it answers CX = 0.
            bool ended = false;
            ReplyPosition(r, CopyHandles(s, r.bx, r.dx, r.cx, ended));
            // CX comes in as an argument and goes out as the end flag, so it is written only after
            // the call. Unlike AX and DX it is set on failure too.
            r.cx = ended ? 1 : 0;
            return;
        }
        default: return Fail(r, DosError::InvalidFunction);
    }
}

// Takes the same lock as Call, so the line's state is never reset in the middle of a call.
void Dos::EndLine(uint8_t line) {
    DosState& s = *state_;
    std::lock_guard lock(s.mutex);
    s.transferAreas[line] = nullptr;
    s.confinements[line] = Confinement{};
    // Not limited to this line: the resolver is shared, so the other lines also go on without what
    // it remembered.
    s.resolver.Forget();
    s.walks[line] = WalkSeen{};
}

DosDate Dos::Date() const {
    // A call on another line may be setting the clock at this moment.
    std::lock_guard lock(state_->mutex);
    return state_->clock.Date();
}

DosTime Dos::Time() const {
    std::lock_guard lock(state_->mutex);
    return state_->clock.Time();
}

std::optional<std::filesystem::path> Dos::HostPathOfHandle(uint16_t handle) const {
    DosState& s = *state_;
    // Held until the link is read, so no DOS call can close the descriptor meanwhile and let its
    // number pass to another file.
    std::lock_guard lock(s.mutex);
    FileEntry* file = s.files.Get(handle);
    // A handle that is not open and an entry without a host descriptor both answer nothing.
    if (file == nullptr || !file->fd.Valid()) return std::nullopt;
    std::error_code error;
    std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file->fd.Get()), error);
    if (error) return std::nullopt;
    return path;
}

}  // namespace kesto::dos
