/*
 * Changes records in bulk and edits the statistics kept in single records. The passes ask their
 * questions first, commit the record on screen, then let EveryRecord load, sync, change and write
 * one record at a time through the one buffer in s.state. Answers needed later, such as the cutoff
 * date or the flag masks, are stored in s.state, where the step for each record reads them. Inside
 * a pass an After of Record means go on; another value ends the pass and is handed up to the
 * caller.
 */
#include "userlog/passes.h"

#include "frame/dos_client.h"
#include "platform/memory/ascii.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/number_entry.h"
#include "termio/output.h"
#include "userlog/field_keys.h"
#include "userlog/record_screen.h"

namespace kesto {

namespace {

const char kDaysPrompt[] = "\rMark users who have not called in how many days? \x80";
const char kKeepPrompt[] = "\rDelete users with \"Keep\" protection (Y/N)? \x80";
const char kShowPrompt[] = "\rDisplay each record as found (Y/N)? \x80";
const char kAging[] = "\rAging userlog ...";
const char kDeletePrompt[] = "Delete (Y/N/C/Q)? \x80";
const char kGangSetPrompt[] =
    "Gang Set/Clear A1, A2, A3 and A4 flags for all users.\r\rMark those flags you wish SET for all users:\r\r"
    "A1 = \x80";
const char kGangClearPrompt[] = "\r\rNow mark those flags you wish CLEARED for all users:\r\rA1 = \x80";
// A1 is asked at the end of the two long prompts above, so flag entry n takes text n - 1 from
// here.
const char* const kGangNextPrompts[3] = {"  A2 = \x80", "  A3 = \x80", "  A4 = \x80"};
const char kUpdating[] = "\r\rUpdating userlog . . .\x80";
const char kNewsPrompt[] = "\rDo you want to reset all user's (N) flags? \x80";
const char kClearingNews[] = "\rClearing SIGNON2.TXT (News) file read flags ...";
const char kZeroMenu[] =
    "\rZero Total Statistics for this user:\r\r1 - Zero all Statistics (4-A)\r2 - Zero Total Statistics Only (4-7)\r"
    "3 - Zero 24 Hr Statistics Only (8-A)\r4 - Zero Total Calls\r5 - Zero Total Connect Time\r"
    "6 - Zero Total Download Bytes\r7 - Zero Total Upload Bytes\r8 - Zero 24 Hr Calls\r"
    "9 - Zero 24 Hr Connect Time\rA - Zero 24 Hr Download Bytes\r\rWhich one (<CR> to quit)? \x80";
const char kCallerNumberLead[] = "\rCaller number now is \x80";
const char kCallerNumberTail[] = ", New Number? \x80";

constexpr int kMonthsInYear = 12;

uint8_t DaysInMonth(uint8_t month) {
    switch (month) {
        case 2: return 28;
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        default: return 31;
    }
}

// "Y" or "N" in either case, echoed as typed; nothing on CR.
std::optional<bool> ReadYesNo(UserlogSession& s) {
    // Other keys are ignored without an echo. Both callers treat CR as giving up the whole
    // command, so it has to stay distinct from a typed N.
    for (;;) {
        const uint8_t c = GetCharacter(s);
        if (c == keys::kCr) return std::nullopt;
        const uint8_t upper = AsciiUpper(c);
        if (upper != 'Y' && upper != 'N') continue;
        PrintChar(s, c);
        return upper == 'Y';
    }
}

// Every record from 0 up: brought up to date with its live copy, changed by
// change and committed when it set recordModified. Ends at record 0 with the
// menu, or earlier with what change returned when that was not Record.
template <typename Change>
After EveryRecord(UserlogSession& s, bool yieldFirst, Change change) {
    s.state.currentRecord = 0;
    for (;;) {
        if (yieldFirst) s.host.Yield();
        // Past the last record LoadCurrent goes back to record 0 and the menu.
        After next = LoadCurrent(s, After::Record);
        // Menu here means the pass ran off the end of the file; End means the read failed and the
        // error has been shown.
        if (next != After::Record) return next;
        // Must stand between the load and the change: loading resets loggedOnLine, and a sync
        // after the change would overwrite it with the live copy.
        SyncLiveCopy(s);
        if (After changed = change(s); changed != After::Record) return changed;
        // Does nothing for a record left unmodified; otherwise it writes the file and, for a user
        // logged on, the live copy too.
        if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
        s.state.currentRecord += 1;
    }
}

// Saves an edit still pending in the buffer. A caller about to load another record needs this
// first, since the load reuses the buffer and the edit would be lost.
After CommitFirst(UserlogSession& s) {
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    return After::Record;
}

void SetDeleted(UserlogSession& s, bool on) {
    UserRecordView record = s.Record();
    // An unchanged flag leaves recordModified alone, so the pass does not write records it did not
    // alter.
    if (record.Has(StatusFlag::Deleted) == on) return;
    record.Set(StatusFlag::Deleted, on);
    s.state.recordModified = 1;
}

// One record of the aging pass. Record to go on, Menu when the operator quit.
After AgeRecord(UserlogSession& s) {
    UserRecordView record = s.Record();
    // A user who called on or after the cutoff loses an existing Deleted mark, so a pass can also
    // bring records back.
    if (!LastOnBefore(record.LastOn().date, s.state.agingCutoff)) {
        SetDeleted(s, false);
        return After::Record;
    }
    // A protected record is passed over as it stands: a Deleted mark it already has is neither set
    // nor cleared.
    if (record.Has(StatusFlag::Keep) && s.state.agingKeepToo == 0) return After::Record;
    if (s.state.agingShow == 0) {
        SetDeleted(s, true);
        return After::Record;
    }
    DrawRecordScreen(s);
    PrintConst(s, kDeletePrompt);
    for (;;) {
        const uint8_t c = AsciiUpper(GetCharacter(s));
        switch (c) {
            case 'Y':
            case 'N':
                PrintChar(s, c);
                SetDeleted(s, c == 'Y');
                return After::Record;
            case 'C':
                PrintChar(s, c);
                // Deletes this record and drops the question for the rest of the pass, since later
                // records then take the branch above. The screen was redrawn for the record, hence
                // the progress text again.
                s.state.agingShow = 0;
                PrintConst(s, kAging);
                SetDeleted(s, true);
                return After::Record;
            // Nothing is pending at this point, because each earlier record was committed before
            // the next load. Returning something other than Record stops EveryRecord.
            case 'Q': s.state.currentRecord = 0; return LoadCurrent(s, After::Menu);
            default: break;
        }
    }
}

// The four A flag entries after the first prompt; nothing on CR.
bool ReadFourFlagBytes(UserlogSession& s, uint8_t (&bytes)[4]) {
    for (int n = 0; n < 4; ++n) {
        if (n > 0) PrintConst(s, kGangNextPrompts[n - 1]);
        std::optional<uint8_t> value = ReadFlagByte(s);
        // Entries already given stay in bytes, so the caller must discard the array when this
        // returns false.
        if (!value) return false;
        bytes[n] = *value;
    }
    return true;
}

// Choices 1 to 3 switch on whole groups and the others name a single field. Choice 3, for example,
// sets only day, which clears the 24 hour calls, minutes and downloads and leaves the totals.
void Zero(UserRecordView r, uint8_t choice) {
    const bool all = choice == '1';
    const bool totals = all || choice == '2';
    const bool day = all || choice == '3';
    if (totals || choice == '4') r.SetCallsTotal(0);
    if (totals || choice == '5') r.SetConnectTimeTotal({});
    if (totals || choice == '6') r.SetDownloadedTotal(0);
    if (totals || choice == '7') r.SetUploadedTotal(0);
    if (day || choice == '8') r.SetCalls24h(0);
    if (day || choice == '9') r.SetConnectMinutes24h(0);
    if (day || choice == 'A') r.SetDownloaded24h(0);
}

}  // namespace

RecordDate DaysBefore(RecordDate today, uint16_t days) {
    int year = today.yearSince1900;
    int month = today.month;
    int day = today.day;
    unsigned remaining = days;
    // Uses up the current month day by day count, then steps to the last day of the month before.
    // From 10 March, 45 days: 45 - 10 = 35 at 28 February, 35 - 28 = 7 at 31 January, 31 - 7 = 24
    // January. With >= rather than > the day can never come out as 0.
    while (remaining >= static_cast<unsigned>(day)) {
        remaining -= static_cast<unsigned>(day);
        if (--month == 0) {
            month = kMonthsInYear;
            if (--year < 0) return {1, 1, 0};
        }
        day = DaysInMonth(static_cast<uint8_t>(month));
    }
    day -= static_cast<int>(remaining);
    return {static_cast<uint8_t>(month), static_cast<uint8_t>(day), static_cast<uint8_t>(year)};
}

bool LastOnBefore(RecordDate lastOn, RecordDate cutoff) {
    if (lastOn.yearSince1900 != cutoff.yearSince1900) return lastOn.yearSince1900 < cutoff.yearSince1900;
    // The month weighs 256, more than any day, so the order is by month and then day: 31 January
    // is 287 and 1 February is 513.
    return lastOn.month * 256 + lastOn.day < cutoff.month * 256 + cutoff.day;
}

After MarkOldUsers(UserlogSession& s) {
    PrintConst(s, kDaysPrompt);
    std::optional<uint32_t> days = ReadRecordNumber(s, NumberWidth::Bits16);
    // The entry is kept to 16 bits, so the day count fits the cast below. Zero days is treated
    // like no answer.
    if (!days || *days == 0) return After::Prompt;
    PrintConst(s, kKeepPrompt);
    std::optional<bool> keepToo = ReadYesNo(s);
    if (!keepToo) return After::Prompt;
    PrintConst(s, kShowPrompt);
    std::optional<bool> show = ReadYesNo(s);
    if (!show) return After::Prompt;
    s.state.agingKeepToo = *keepToo ? 1 : 0;
    s.state.agingShow = *show ? 1 : 0;

    const DosDate today = GetDate(s);
    // Record dates hold the year as one byte counted from 1900, so 1994 becomes 94.
    const RecordDate now{today.month, today.day, static_cast<uint8_t>(today.year - 1900)};
    s.state.agingCutoff = DaysBefore(now, static_cast<uint16_t>(*days));
    if (After first = CommitFirst(s); first != After::Record) return first;
    PrintConst(s, kAging);
    return EveryRecord(s, true, AgeRecord);
}

After GangSetClear(UserlogSession& s) {
    ClearScreen(s);
    PrintConst(s, kGangSetPrompt);
    // Both sets are read into locals, so a CR at any of the eight entries leaves the masks in
    // s.state as they were.
    uint8_t set[4] = {};
    uint8_t clear[4] = {};
    if (!ReadFourFlagBytes(s, set)) return After::Prompt;
    PrintConst(s, kGangClearPrompt);
    if (!ReadFourFlagBytes(s, clear)) return After::Prompt;
    for (int n = 0; n < 4; ++n) {
        s.state.gangSet[n] = set[n];
        s.state.gangClear[n] = clear[n];
    }
    if (After first = CommitFirst(s); first != After::Record) return first;
    PrintConst(s, kUpdating);
    return EveryRecord(s, false, [](UserlogSession& u) {
        UserRecordView record = u.Record();
        // Clearing comes after setting, so a bit marked in both ends up clear. Flags 0x0F with set
        // 0x30 and clear 0x01 give 0x3F, then 0x3E. The arrays count from 0, the A flags from 1.
        for (int n = 0; n < 4; ++n) {
            const auto flags =
                static_cast<uint8_t>((record.AuthFlags(n + 1) | u.state.gangSet[n]) & ~u.state.gangClear[n]);
            record.SetAuthFlags(n + 1, flags);
        }
        // Every record is written, changed or not.
        u.state.recordModified = 1;
        return After::Record;
    });
}

After ResetNewsRead(UserlogSession& s) {
    PrintConst(s, kNewsPrompt);
    KeyCode key = GetKey(s);
    const uint8_t c = CharacterOf(key);
    // The extended test comes first because such a key could carry a character byte that reads as
    // Y.
    if (IsExtended(key) || AsciiUpper(c) != 'Y') return After::Prompt;
    PrintChar(s, c);
    if (After first = CommitFirst(s); first != After::Record) return first;
    PrintConst(s, kClearingNews);
    return EveryRecord(s, false, [](UserlogSession& u) {
        u.Record().Set(StatusFlag::NewsRead, false);
        u.state.recordModified = 1;
        return After::Record;
    });
}

After ZeroStatistics(UserlogSession& s) {
    // This also refreshes the buffer from the live copy, so it has to run before the first change.
    if (RefusedWhileLoggedOn(s)) return After::Prompt;
    ClearScreen(s);
    for (;;) {
        PrintConst(s, kZeroMenu);
        uint8_t choice = 0;
        // Zero stands for no choice yet; the accepted characters are all nonzero.
        while (choice == 0) {
            const uint8_t c = AsciiUpper(GetCharacter(s));
            if (c == keys::kEsc || c == keys::kCr) return After::Record;
            if ((c >= '1' && c <= '9') || c == 'A') choice = c;
        }
        PrintChar(s, choice);
        // Only marks the record. The file is written by a later CommitRecord, so several choices
        // in a row cost one write.
        s.state.recordModified = 1;
        Zero(s.Record(), choice);
        PrintChar(s, '\r');
        DrawStatisticsLines(s);
    }
}

After ChangeCallerNumber(UserlogSession& s) {
    if (After first = CommitFirst(s); first != After::Record) return first;
    const uint32_t remembered = s.state.currentRecord;
    // The system's caller number is kept in record 0, so that record takes the place of the one on
    // screen for a while.
    s.state.currentRecord = 0;
    if (After loaded = LoadCurrent(s, After::Record); loaded != After::Record) return loaded;
    PrintConst(s, kCallerNumberLead);
    uint8_t number[9] = {};
    FormatDword8(number, std::as_const(s.state.recordBuffer).View().TotalCallerNumber());
    // The formatter fills eight positions; the ninth byte ends the text for PrintConst, as in the
    // prompts above.
    number[8] = 0x80;
    PrintConst(s, number);
    PrintConst(s, kCallerNumberTail);
    const NumberEntry entry = ReadNumber(s);
    if (entry.typed) {
        // Synced after the typing, not before: the live copy may change while the operator types,
        // and the sync replaces the whole buffer, so the new number must go in last.
        SyncLiveCopy(s);
        s.Record().SetTotalCallerNumber(entry.value);
        s.state.recordModified = 1;
    }
    // Record 0 has to be written before the remembered record is loaded over it. With nothing
    // typed there is nothing to write.
    if (After committed = CommitFirst(s); committed != After::Record) return committed;
    s.state.currentRecord = remembered;
    return LoadCurrent(s, After::Record);
}

}  // namespace kesto
