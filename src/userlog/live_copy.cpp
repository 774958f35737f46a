#include <cstring>

#include "frame/caller_record.h"
#include "termio/dos_error_text.h"
#include "termio/keys.h"
#include "termio/output.h"
#include "userlog/editor_ops.h"
#include "userlog/userlog_file.h"

namespace kesto {

namespace {

constexpr uint8_t kCallerLoggedOn = 0xFF;

// The security values in force for a logon, in the order the host keeps them.
constexpr UserField kSecurityFields[] = {userfield::kPriv, userfield::kA1, userfield::kA2, userfield::kA3,
                                         userfield::kA4};

// Up to 31 bytes, stopping after the caller record's terminator. A record
// without a Name is nobody's: an empty caller record must not take it over.
bool SameUser(const HostMemory& memory, FarPtr callerRecord, const UserRecord& buffer) {
    if (buffer.bytes[0] == 0) return false;
    for (uint16_t i = 0; i < kNameMaxLength; ++i) {
        uint8_t c = memory.Byte(callerRecord + i);
        if (c != buffer.bytes[i]) return false;
        if (c == 0) return true;
    }
    return true;
}

// Makes the line's context current; its caller record, or nothing when the
// host could not map it.
std::optional<FarPtr> MapContext(UserlogSession& s, uint8_t line) {
    const HostLayout& layout = s.shared.layout;
    auto lineOffset = static_cast<uint16_t>(line * layout.lineRecordSize);
    if (!s.host.MapLineContext(layout.lineTableSegment, lineOffset, s.frame.hostStackSegment)) return std::nullopt;
    return s.CallerRecord();
}

}  // namespace

void SyncLiveCopy(UserlogSession& s) {
    s.state.loggedOnLine = 0;
    if (!s.HostOffersMapLineContext()) return;
    const uint8_t own = s.LineNumber();
    const uint8_t highest = s.HighestLine();
    // Taken before any other line is mapped: mapping moves the pointer.
    const FarPtr ownRecord = s.CallerRecord();
    for (unsigned line = 0; line <= highest && line < kMaxLines; ++line) {
        FarPtr record;
        if (line == own) {
            record = ownRecord;
        } else {
            std::optional<FarPtr> mapped = MapContext(s, static_cast<uint8_t>(line));
            if (!mapped) continue;
            if (s.memory.Byte(FarPtr{s.shared.layout.lineStatusOffset, mapped->segment}) != kCallerLoggedOn) continue;
            record = *mapped;
        }
        if (s.state.editorActive == 0 || !SameUser(s.memory, record, s.state.recordBuffer)) continue;
        s.state.loggedOnLine = static_cast<uint8_t>(line + 1);
        s.memory.Read(record, s.state.recordBuffer.bytes);
    }
    s.host.SwitchLineContext(own);
}

DosError CommitRecord(UserlogSession& s) {
    if (s.state.recordModified == 0) return DosError::None;
    s.state.recordModified = 0;
    if (s.state.loggedOnLine != 0) {
        std::optional<FarPtr> record = MapContext(s, static_cast<uint8_t>(s.state.loggedOnLine - 1));
        if (record) {
            s.memory.Write(*record, s.state.recordBuffer.bytes);
            FarPtr block{s.shared.layout.securityBlockOffset, record->segment};
            for (const UserField& field : kSecurityFields) {
                s.memory.SetByte(block, s.state.recordBuffer.bytes[field.offset]);
                block = block + 1;
            }
        }
        s.host.SwitchLineContext(s.LineNumber());
    }
    if (s.state.loadedRecord == kNoRecordLoaded) return DosError::None;
    return WriteUserRecord(s, s.state.loadedRecord);
}

After MarkChanged(UserlogSession& s) {
    s.state.recordModified = 1;
    if (s.state.loggedOnLine != 0) {
        if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    }
    return After::Record;
}

After Fail(UserlogSession& s, DosError error) {
    // The buffer is no longer trusted: nothing is written after this.
    s.state.recordModified = 0;
    ShowDosErrorAndWait(s, error, nullptr);
    return After::End;
}

After LoadCurrent(UserlogSession& s, After onLoaded) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        RecordRead read = ReadUserRecord(s, s.state.currentRecord);
        if (read.outcome == ReadOutcome::Failed) return Fail(s, read.error);
        s.state.loggedOnLine = 0;
        if (read.outcome == ReadOutcome::Loaded) return onLoaded;
        // Past the last record: back to the start, and the menu.
        s.state.currentRecord = 0;
        onLoaded = After::Menu;
    }
    return After::Menu;
}

std::optional<uint32_t> ReadRecordNumber(UserlogSession& s, NumberWidth width) {
    uint32_t value = 0;
    size_t digits = 0;
    for (;;) {
        const uint8_t c = GetCharacter(s);
        if (c >= '0' && c <= '9') {
            PrintChar(s, c);
            value = value * 10u + static_cast<uint32_t>(c - '0');
            if (width == NumberWidth::Bits16) value &= 0xFFFFu;
            ++digits;
        } else if (c == keys::kBackspace || c == keys::kCtrlX) {
            for (; digits > 0; --digits) PrintBackspace(s);
            value = 0;
        } else if (c == keys::kCr) {
            if (digits == 0) return std::nullopt;
            return value;
        }
    }
}

}  // namespace kesto
