/*
 * Changes one field of the record in the buffer. ModifyField reads a key, finds its entry in
 * kFieldKeys, and RunField picks the entry routine by the form given there. A typical routine
 * shows the current value, reads the new one, calls SyncLiveCopy, stores the value and ends with
 * MarkChanged, which commits at once for a logged-on user. The sync has to come between reading
 * and storing: it may overwrite the whole buffer with the caller's live copy, and typing can take
 * long enough for that copy to change.
 */
#include "userlog/field_keys.h"

#include <utility>

#include <string_view>

#include "platform/memory/little_endian.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/output.h"
#include "userlog/record_screen.h"

namespace kesto {

namespace {

const char kWhichField[] = "\rModify which field? \x80";
const char kCurrently[] = "\rCurrently = \x80";
const char kCurrentlyOnLine[] = " Currently = \x80";
const char kNewValue[] = "New value = \x80";
const char kOldData[] = "\rOld Data = \x80";
const char kNewData[] = "New Data = \x80";
// Without a closing 0x80 this text ends at its 0x00, as a message that ends the output line;
// kLoggedOnRefusal ends as a prompt and leaves the cursor where it is.
const char kNameRefusal[] = "*** Cannot Change Name while system is running...";
const char kLoggedOnRefusal[] = "\r*** Cannot Modify this value while user logged on...\x80";
const char kSysopRecordRefusal[] = "\r*** This command illegal on SYSOP record ***";
// Indexed by flag byte: BoardsField prints entry n - 1 before it reads byte n.
const char* const kBoardPrompts[8] = {
    "\rSet flags for boards  1-8 : \x80", "\rSet flags for boards  9-16: \x80", "\rSet flags for boards 17-24: \x80",
    "\rSet flags for boards 25-32: \x80", "\rSet flags for boards 33-40: \x80", "\rSet flags for boards 41-48: \x80",
    "\rSet flags for boards 49-56: \x80", "\rSet flags for boards 57-64: \x80",
};

constexpr uint8_t kFromMaxLength = 40;
constexpr uint8_t kClassTimeLevel = 2;
constexpr int kClsValues = 6;

// Names the way a field is entered. Several keys may share a form and differ in offset or arg
// alone; a new form needs its case in RunField.
enum class Form : uint8_t {
    NameRefused,
    From,
    Password,
    Byte,
    Word,
    Dword,
    More,
    LastMsgRead,
    AuthOrClass,  // A1-A4, or the class time of the same digit at level 2
    Toggle,
    Cls,
    Boards,
    Note,
    ClassTime,
    Date,
    Address,
};

// The defaults serve forms whose routine needs neither value, such as From or Boards, which find
// their field through the record view.
struct FieldKey {
    uint8_t key;
    Form form;
    uint16_t offset = 0;  // the field's byte (Byte, Word, Dword, Toggle)
    uint8_t arg = 0;      // the bit (Toggle), the class or flag byte, the address text
};

// The enumerator's value is itself the mask, which ToggleBit applies to the byte at offset.
constexpr uint8_t Bit(TerminalFlag f) { return static_cast<uint8_t>(f); }
constexpr uint8_t Bit(StatusFlag f) { return static_cast<uint8_t>(f); }
// Gives the index of the text within AddressTexts, as AddressField uses it.
constexpr uint8_t Text(AddressText t) { return static_cast<uint8_t>(t); }

// In the order the keys are looked up.
constexpr FieldKey kFieldKeys[] = {
    {'A', Form::NameRefused},
    {'B', Form::From},
    {'C', Form::Password},
    {'P', Form::Byte, userfield::kPriv.offset},
    {'1', Form::AuthOrClass, 0, 1},
    {'2', Form::AuthOrClass, 0, 2},
    {'3', Form::AuthOrClass, 0, 3},
    {'4', Form::AuthOrClass, 0, 4},
    {'E', Form::Byte, userfield::kMinPerCall.offset},
    {'W', Form::Byte, userfield::kWidth.offset},
    {'N', Form::Byte, userfield::kNulls.offset},
    {'L', Form::Toggle, userfield::kTerminalFlags.offset, Bit(TerminalFlag::LineFeed)},
    {'U', Form::Toggle, userfield::kTerminalFlags.offset, Bit(TerminalFlag::UpperCase)},
    {'G', Form::Toggle, userfield::kTerminalFlags.offset, Bit(TerminalFlag::Graphics)},
    {'I', Form::Toggle, userfield::kTerminalFlags.offset, Bit(TerminalFlag::Ansi)},
    {'S', Form::Cls},
    {'R', Form::LastMsgRead, userfield::kLastMsgRead.offset},
    {'X', Form::Byte, userfield::kExpert.offset},
    {'Q', Form::Boards},
    {'F', Form::Word, userfield::kMinPer24h.offset},
    {'J', Form::Byte, userfield::kCallsPer24h.offset},
    {'H', Form::Dword, userfield::kBytesPer24h.offset},
    {'*', Form::Note},
    {'V', Form::Toggle, userfield::kStatusFlags.offset, Bit(StatusFlag::FreeMail)},
    {'K', Form::Toggle, userfield::kStatusFlags.offset, Bit(StatusFlag::CrashMail)},
    {'Y', Form::Word, userfield::kNetMailCredit.offset},
    {'Z', Form::Word, userfield::kNetMailDebit.offset},
    {'M', Form::More},
    {'0', Form::ClassTime, 0, 0},
    {'5', Form::ClassTime, 0, 5},
    {'6', Form::ClassTime, 0, 6},
    {'7', Form::ClassTime, 0, 7},
    {'8', Form::ClassTime, 0, 8},
    {'9', Form::ClassTime, 0, 9},
    {'D', Form::Date},
    {'!', Form::Address, 0, Text(AddressText::Addr1)},
    {'@', Form::Address, 0, Text(AddressText::Addr2)},
    {'#', Form::Address, 0, Text(AddressText::City)},
    {'$', Form::Address, 0, Text(AddressText::State)},
    {'%', Form::Address, 0, Text(AddressText::Zip)},
    {'^', Form::Address, 0, Text(AddressText::Cntry)},
    {'&', Form::Address, 0, Text(AddressText::Phone)},
};
// Has to be changed together with the table when a key is added or removed.
static_assert(std::size(kFieldKeys) == 42);

// Expects a key already folded to upper case, as ModifyField passes it; a lower-case letter finds
// nothing.
const FieldKey* FindFieldKey(uint8_t key) {
    for (const FieldKey& f : kFieldKeys)
        if (f.key == key) return &f;
    return nullptr;
}

// Refers to the buffer itself and not to a copy, so a span taken before SyncLiveCopy shows the
// synced bytes afterwards.
std::span<uint8_t> Bytes(UserlogSession& s) { return s.state.recordBuffer.bytes; }
ConstUserRecordView View(const UserlogSession& s) { return std::as_const(s.state.recordBuffer).View(); }

// "Currently = " and the value in its field, as a message; then the prompt
// for the new one.
void ShowCurrent(UserlogSession& s, const char* lead, uint32_t value, NumberWidth width) {
    PrintConst(s, lead);
    // Room for the eight characters of the wider format and the terminator.
    uint8_t field[9];
    size_t n = width == NumberWidth::Bits16 ? 5 : 8;
    if (width == NumberWidth::Bits16) {
        FormatWord5(field, static_cast<uint16_t>(value));
    } else {
        FormatDword8(field, value);
    }
    // Ending in 0x00 makes the value a message, which ends the output line; that is why kNewValue
    // needs no line break of its own.
    field[n] = 0;
    PrintData(s, field);
    PrintConst(s, kNewValue);
}

// The two-part entry of class times and dates: the label, then the current
// value on the same line.
std::optional<uint32_t> ReadPart(UserlogSession& s, const char* label, uint32_t current) {
    PrintConst(s, label);
    // Uses the lead without a "\r", since the label has just been printed on this line.
    ShowCurrent(s, kCurrentlyOnLine, current, NumberWidth::Bits16);
    return ReadRecordNumber(s, NumberWidth::Bits16);
}

// The text just typed, or nothing when the entry was empty.
std::optional<std::string_view> ReadText(UserlogSession& s, uint8_t maxLength) {
    uint8_t length = InputLine(s, maxLength);
    // An empty entry comes back as nothing, which most callers take as leaving the field alone;
    // PasswordField does not.
    if (length == 0) return std::nullopt;
    std::span<const uint8_t> text = InputText(s);
    // The view does not own its characters, so callers store the text in the record before they
    // read another line.
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

// Two sizes are at work: width sets how the value is shown and where typed digits wrap, size how
// many bytes of the record are read and written. A byte field uses 16-bit entry with size 1.
After NumberField(UserlogSession& s, const FieldKey& f, NumberWidth width, size_t size) {
    std::span<uint8_t> bytes = Bytes(s);
    uint32_t current = size == 1 ? bytes[f.offset] : size == 2 ? LoadLe16(bytes, f.offset) : LoadLe32(bytes, f.offset);
    std::optional<uint32_t> value = ShowAndReadNumber(s, current, width);
    if (!value) return After::Prompt;
    // Comes after the entry, so that the stored value lands on the caller's present record; stored
    // earlier, it could be overwritten by the sync.
    SyncLiveCopy(s);
    if (size == 1) {
        // Keeps the low eight bits: an entry of 300 is stored as 44.
        bytes[f.offset] = static_cast<uint8_t>(*value);
    } else if (size == 2) {
        StoreLe16(bytes, f.offset, static_cast<uint16_t>(*value));
    } else {
        StoreLe32(bytes, f.offset, *value);
    }
    return MarkChanged(s);
}

After More(UserlogSession& s) {
    uint8_t stored = View(s).More();
    // The record holds one less than the number shown, except that 0 stands for itself: a stored
    // 23 is shown as 24, and entering 24 stores 23 again.
    std::optional<uint32_t> value = ShowAndReadNumber(s, stored == 0 ? 0u : stored + 1u, NumberWidth::Bits16);
    if (!value) return After::Prompt;
    SyncLiveCopy(s);
    s.Record().SetMore(*value == 0 ? 0 : static_cast<uint8_t>(*value - 1));
    return MarkChanged(s);
}

After Flags(UserlogSession& s, int n) {
    PrintConst(s, kCurrently);
    uint8_t field[9];
    // Fills eight characters, one for each bit; the ninth place takes the terminator.
    FormatBits(field, View(s).AuthFlags(n));
    field[8] = 0;
    PrintData(s, field);
    PrintConst(s, kNewValue);
    std::optional<uint8_t> value = ReadFlagByte(s);
    // Leaving with CR stores nothing, even when some of the eight flags had been typed.
    if (!value) return After::Prompt;
    SyncLiveCopy(s);
    s.Record().SetAuthFlags(n, *value);
    return MarkChanged(s);
}

After ClassTimeField(UserlogSession& s, int n) {
    // Refuses before anything is asked. The check also syncs, and the routine stores directly into
    // the buffer without another sync.
    if (RefusedWhileLoggedOn(s)) return After::Prompt;
    // Class 0 has its own accessors; the other classes go through Class(n), which pairs the
    // authorized time with the used time.
    const TimeAmount current = n == 0 ? View(s).Class0Authorized() : View(s).Class(n).authorized;
    std::optional<uint32_t> hours = ReadPart(s, "\rHours\x80", current.hours);
    if (!hours) return After::Prompt;
    // The hours stand in the buffer as soon as they are entered.
    const UserRecordView r = s.Record();
    auto h = static_cast<uint16_t>(*hours);
    if (n == 0) {
        // Class 0 keeps a remaining time, so new hours go into both the authorized and the
        // remaining amount, each with its own minutes.
        r.SetClass0Authorized({h, r.Class0Authorized().minutes});
        r.SetClass0Remaining({h, r.Class0Remaining().minutes});
    } else {
        ClassTime c = r.Class(n);
        // Other classes keep a used time, whose hours restart at 0. With 1:30 authorized and 0:20
        // used, entering 2 hours gives 2:30 and still 0:20; entering 15 minutes next gives 2:15
        // and 0:00.
        r.SetClass(n, {{h, c.authorized.minutes}, {0, c.used.minutes}});
    }
    std::optional<uint32_t> minutes = ReadPart(s, "\rMins\x80", current.minutes);
    if (!minutes) return After::Prompt;
    auto m = static_cast<uint8_t>(*minutes);
    if (n == 0) {
        r.SetClass0Authorized({r.Class0Authorized().hours, m});
        r.SetClass0Remaining({r.Class0Remaining().hours, m});
    } else {
        // Read again from the record, so that the hours stored above are kept when the minutes are
        // written.
        ClassTime c = r.Class(n);
        r.SetClass(n, {{c.authorized.hours, m}, {c.used.hours, 0}});
    }
    return MarkChanged(s);
}

After DateField(UserlogSession& s) {
    PrintConst(s, "\rMonth\x80");
    SyncLiveCopy(s);
    const RecordDate current = View(s).Expiration();
    // Starts as a copy of the old date, so each SetExpiration below writes a full date in which
    // the parts not yet asked for keep their old values.
    RecordDate entered = current;
    // The label is empty because "Month" was printed before the sync.
    std::optional<uint32_t> month = ReadPart(s, "\x80", current.month);
    if (!month) return After::Prompt;
    entered.month = static_cast<uint8_t>(*month);
    s.Record().SetExpiration(entered);
    std::optional<uint32_t> day = ReadPart(s, "\rDay\x80", current.day);
    if (!day) return After::Prompt;
    entered.day = static_cast<uint8_t>(*day);
    s.Record().SetExpiration(entered);
    std::optional<uint32_t> year = ReadPart(s, "\rYear\x80", current.yearSince1900);
    if (!year) return After::Prompt;
    // Taken as typed and cut to a byte: 99 stays 99, while 1999 would become 207.
    entered.yearSince1900 = static_cast<uint8_t>(*year);
    s.Record().SetExpiration(entered);
    // The caller may have logged on meanwhile: the new date goes on the
    // live copy as it now stands.
    if (s.state.loggedOnLine != 0) {
        SyncLiveCopy(s);
        s.Record().SetExpiration(entered);
    }
    return MarkChanged(s);
}

After ClsField(UserlogSession& s) {
    SyncLiveCopy(s);
    // Keeps the typed values outside the buffer, so that they can be written again after the
    // second sync.
    uint8_t entered[kClsValues];
    for (int n = 1; n <= kClsValues; ++n) {
        std::optional<uint32_t> value = ShowAndReadNumber(s, View(s).Cls(n), NumberWidth::Bits16);
        if (!value) return After::Prompt;
        entered[n - 1] = static_cast<uint8_t>(*value);
        s.Record().SetCls(n, entered[n - 1]);
    }
    // The entry of six values takes a while, and the caller's live copy may have changed since the
    // first sync. Syncing again replaces the buffer, including the values stored in the loop, so
    // all six are written once more on top.
    if (s.state.loggedOnLine != 0) {
        SyncLiveCopy(s);
        for (int n = 1; n <= kClsValues; ++n) s.Record().SetCls(n, entered[n - 1]);
    }
    return MarkChanged(s);
}

After BoardsField(UserlogSession& s) {
    // The record check comes first and ends the test when it refuses, so only one of the two
    // refusals is printed.
    if (RefusedOnSysopRecord(s) || RefusedWhileLoggedOn(s)) return After::Prompt;
    for (int n = 1; n <= 8; ++n) {
        PrintConst(s, kBoardPrompts[n - 1]);
        std::optional<uint8_t> value = ReadFlagByte(s);
        if (!value) return After::Prompt;
        // Each byte is stored as soon as its eight flags are complete. Byte 2, for example, holds
        // boards 9 to 16.
        s.Record().SetBoardFlagByte(n, *value);
    }
    return MarkChanged(s);
}

After FromField(UserlogSession& s) {
    PrintNewLine(s);
    PrintConst(s, kNewValue);
    std::optional<std::string_view> text = ReadText(s, kFromMaxLength);
    if (!text) return After::Prompt;
    SyncLiveCopy(s);
    // A Name that leaves no room keeps the record as it is.
    if (!s.Record().SetFrom(*text)) return After::Record;
    return MarkChanged(s);
}

After NoteField(UserlogSession& s) {
    PrintNewLine(s);
    PrintConst(s, kNewValue);
    std::optional<std::string_view> text = ReadText(s, static_cast<uint8_t>(kNoteMaxLength));
    if (!text) return After::Prompt;
    SyncLiveCopy(s);
    s.Record().SetNote(*text);
    return MarkChanged(s);
}

After PasswordField(UserlogSession& s) {
    PrintConst(s, kCurrently);
    // Shows only whether a password is set; both texts are eight characters long, so the stars do
    // not give away its length.
    PrintConst(s, View(s).IsPasswordBlank() ? "        " : "********");
    PrintConst(s, kNewValue);
    std::optional<std::string_view> text = ReadText(s, static_cast<uint8_t>(kPasswordLength));
    SyncLiveCopy(s);
    // Unlike the other text fields, an empty entry does not cancel: it stores an empty password
    // text and marks the record changed.
    s.Record().SetPasswordField(text.value_or(std::string_view{}));
    return MarkChanged(s);
}

After AddressField(UserlogSession& s, uint8_t which) {
    PrintNewLine(s);
    std::string_view current = View(s).Address()[which];
    PrintConst(s, kOldData);
    uint8_t shown[kAddressTextMaxLength + 1];
    // CopyShownText returns the count of bytes it wrote, which is where the terminator goes.
    shown[CopyShownText(current, kAddressTextMaxLength, shown)] = 0;
    PrintData(s, shown);
    PrintConst(s, kNewData);
    std::optional<std::string_view> text = ReadText(s, static_cast<uint8_t>(kAddressTextMaxLength));
    if (!text) return After::Prompt;
    SyncLiveCopy(s);
    // Read after the sync, so the texts that are not being edited come from the caller's present
    // record; SetAddress takes them all together.
    AddressTexts texts = View(s).Address();
    texts[which] = *text;
    s.Record().SetAddress(texts);
    return MarkChanged(s);
}

After ToggleBit(UserlogSession& s, const FieldKey& f) {
    SyncLiveCopy(s);
    // The exclusive or flips the bits in arg and leaves the byte's other flags alone. A toggle has
    // no value to enter, so the key itself makes the change.
    Bytes(s)[f.offset] ^= f.arg;
    return MarkChanged(s);
}

After RunField(UserlogSession& s, const FieldKey& f) {
    switch (f.form) {
        case Form::NameRefused:
            PrintNewLine(s);
            PrintConst(s, kNameRefusal);
            return After::Prompt;
        case Form::From: return FromField(s);
        case Form::Password: return PasswordField(s);
        case Form::Byte: return NumberField(s, f, NumberWidth::Bits16, 1);
        case Form::Word: return NumberField(s, f, NumberWidth::Bits16, 2);
        case Form::Dword: return NumberField(s, f, NumberWidth::Bits32, 4);
        case Form::More: return More(s);
        case Form::LastMsgRead:
            // Tested before the entry, so the operator is not asked for a number that would then
            // be refused.
            if (RefusedWhileLoggedOn(s)) return After::Prompt;
            return NumberField(s, f, NumberWidth::Bits16, 2);
        case Form::AuthOrClass:
            // The keys 1 to 4 depend on the layout shown: at this level they edit class times, at
            // the others the flags of the same number.
            if (s.state.displayLevel == kClassTimeLevel) return ClassTimeField(s, f.arg);
            return Flags(s, f.arg);
        case Form::Toggle: return ToggleBit(s, f);
        case Form::Cls: return ClsField(s);
        case Form::Boards: return BoardsField(s);
        case Form::Note: return NoteField(s);
        case Form::ClassTime: return ClassTimeField(s, f.arg);
        case Form::Date: return DateField(s);
        case Form::Address: return AddressField(s, f.arg);
    }
    return After::Prompt;
}

}  // namespace

bool RefusedWhileLoggedOn(UserlogSession& s) {
    // The sync is what sets loggedOnLine, so it has to come before the test. It may also replace
    // the buffer with the live copy, even when the caller is then refused.
    SyncLiveCopy(s);
    if (s.state.loggedOnLine == 0) return false;
    PrintConst(s, kLoggedOnRefusal);
    return true;
}

bool RefusedOnSysopRecord(UserlogSession& s) {
    // Goes by the record number alone: record 0 is the sysop's.
    if (s.state.currentRecord != 0) return false;
    PrintConst(s, kSysopRecordRefusal);
    return true;
}

std::optional<uint32_t> ShowAndReadNumber(UserlogSession& s, uint32_t current, NumberWidth width) {
    ShowCurrent(s, kCurrently, current, width);
    return ReadRecordNumber(s, width);
}

// Reads eight flags from the highest bit down and returns at the eighth without waiting for CR.
// Typing X..X.... gives 0x80 + 0x10 = 0x90. Other keys are ignored without an echo.
std::optional<uint8_t> ReadFlagByte(UserlogSession& s) {
    uint8_t value = 0;
    int position = 0;  // 0 is bit 7
    while (position < 8) {
        const uint8_t c = GetCharacter(s);
        const auto mask = static_cast<uint8_t>(0x80 >> position);
        switch (c) {
            case '\r': return std::nullopt;
            case 0x08:
                // At the first position there is nothing to erase, and stepping back would make
                // the shift count negative.
                if (position == 0) break;
                --position;
                // Works out the mask anew, because mask was made for the position before the step
                // back.
                value = static_cast<uint8_t>(value & ~(0x80 >> position));
                PrintBackspace(s);
                break;
            case '-':
            case '.':
                value = static_cast<uint8_t>(value & ~mask);
                PrintChar(s, '.');
                ++position;
                break;
            case 'X':
            case 'x':
                value = static_cast<uint8_t>(value | mask);
                PrintChar(s, 'X');
                ++position;
                break;
            default: break;
        }
    }
    return value;
}

After ModifyField(UserlogSession& s) {
    PrintConst(s, kWhichField);
    for (;;) {
        const uint8_t typed = GetCharacter(s);
        // CR leaves without choosing a field; nothing has been changed by then.
        if (typed == keys::kCr) return After::Prompt;
        const uint8_t c = AsciiUpper(typed);
        const FieldKey* field = FindFieldKey(c);
        // An unknown key is neither echoed nor reported; the loop waits for the next one.
        if (field == nullptr) continue;
        PrintChar(s, c);
        return RunField(s, *field);
    }
}

}  // namespace kesto
