/*
 * Turns field offsets and 1-based item numbers into byte positions in a caller-owned record, and
 * packs or unpacks numbers, dates, flags and texts there. A view holds only a span, so the
 * record's bytes must outlive both the view and the texts it returns; setters are const because
 * they change those bytes, not the view. Reads and writes of numbered items share the same offset
 * helpers, which keeps both sides agreeing on groups that are scattered over the record. Name with
 * From, and the address texts, are packed back to back, so where a later text starts depends on
 * the length of the earlier ones.
 */
#include "userlog/user_record.h"

#include <algorithm>

#include "platform/memory/ascii.h"
#include "platform/memory/little_endian.h"

namespace kesto {
namespace {

// Indexed by n - 1. The bytes lie in three separate runs (1-4, 5-7 and 8), so byte n cannot be
// found by adding n to a base.
constexpr std::array<uint16_t, 8> kBoardFlagByteOffsets{0x07C, 0x07D, 0x07E, 0x07F, 0x09F, 0x0A0, 0x0A1, 0x0F1};
constexpr uint8_t kBlank = 0x20;
// Two 3-byte times, authorized then used.
constexpr size_t kClassEntrySize = 6;
// Three date bytes followed by two time bytes.
constexpr size_t kStampSize = 5;

// Where CLS value n (1-6) lives: three at 0x040, three at 0x082.
int ClsOffset(int n) {
    // For example, n = 5 gives 0x082 + 1 = 0x083. The -1 for other numbers must be tested before
    // the result is used as an index.
    if (n >= 1 && n <= 3) return userfield::kCls1To3.offset + n - 1;
    if (n >= 4 && n <= 6) return userfield::kCls4To6.offset + n - 4;
    return -1;
}

// Numbers 1 and 2 sit side by side, while 3 and 4 are in a later part of the record; -1 means
// there is no such byte.
int AuthFlagsOffset(int n) {
    switch (n) {
        case 1: return userfield::kA1.offset;
        case 2: return userfield::kA2.offset;
        case 3: return userfield::kA3.offset;
        case 4: return userfield::kA4.offset;
        default: return -1;
    }
}

// Does no range check, so callers must first limit n to 1-9. Class 3 starts at 0x182 + 12 = 0x18E;
// class 9 ends at 0x1B7, right before the expiration date.
uint16_t ClassOffset(int n) {
    return static_cast<uint16_t>(userfield::kClassTimes.offset + kClassEntrySize * size_t(n - 1));
}

// The first board of a byte is its highest bit: board 1 gives 0x80, board 8 gives 0x01, and board
// 9 starts again at 0x80.
uint8_t BoardMask(int b) { return static_cast<uint8_t>(0x80 >> ((b - 1) % 8)); }

// The 0-terminated text within [start, start + capacity) of bytes.
std::string_view TextAt(std::span<const uint8_t> bytes, size_t start, size_t capacity) {
    if (start >= bytes.size()) return {};
    // The capacity is clipped to the bytes that exist, so a text without a terminator stops at the
    // end of its field or of the record, whichever comes first.
    const size_t n = TextLength(bytes.subspan(start, std::min(capacity, bytes.size() - start)));
    return {reinterpret_cast<const char*>(bytes.data() + start), n};
}

}  // namespace

// The 0 returned for a bad n is also a real offset, that of the record's first byte, so callers
// check n themselves before they read or write.
uint16_t BoardFlagByteOffset(int n) { return (n >= 1 && n <= 8) ? kBoardFlagByteOffsets[size_t(n - 1)] : 0; }

// ---- reading ----

std::span<const uint8_t> ConstUserRecordView::Field(UserField field) const {
    return bytes_.subspan(field.offset, field.size);
}

uint16_t ConstUserRecordView::WordAt(uint16_t offset) const { return LoadLe16(bytes_, offset); }

uint32_t ConstUserRecordView::Dword(UserField field) const { return LoadLe32(bytes_, field.offset); }

// Hours take the two bytes at offset, and minutes the byte after them.
TimeAmount ConstUserRecordView::Time(uint16_t offset) const { return {WordAt(offset), bytes_[offset + 2u]}; }

RecordDate ConstUserRecordView::Date(uint16_t offset) const {
    return {bytes_[offset], bytes_[offset + 1u], bytes_[offset + 2u]};
}

LogonStamp ConstUserRecordView::Stamp(uint16_t offset) const {
    return {Date(offset), bytes_[offset + 3u], bytes_[offset + 4u]};
}

std::string_view ConstUserRecordView::Name() const {
    return TextAt(bytes_, userfield::kNameFrom.offset, userfield::kNameFrom.size);
}

std::string_view ConstUserRecordView::From() const {
    const size_t start = Name().size() + 1;
    // A Name that fills the area, or all but its last byte, leaves no start for From. Otherwise
    // start also serves as a record offset, because the area is at the front of the record.
    if (start >= userfield::kNameFrom.size) return {};
    return TextAt(bytes_, start, userfield::kNameFrom.size - start);
}

std::span<const uint8_t, kPasswordLength> ConstUserRecordView::PasswordField() const {
    return bytes_.subspan<userfield::kPassword.offset, kPasswordLength>();
}

// Blanks are 0x20 bytes, so a field of eight zeros does not count as blank.
bool ConstUserRecordView::IsPasswordBlank() const {
    const auto field = PasswordField();
    return std::all_of(field.begin(), field.end(), [](uint8_t c) { return c == kBlank; });
}

uint8_t ConstUserRecordView::AuthFlags(int n) const {
    const int at = AuthFlagsOffset(n);
    return at < 0 ? 0 : bytes_[size_t(at)];
}

bool ConstUserRecordView::Has(TerminalFlag flag) const { return (TerminalFlags() & static_cast<uint8_t>(flag)) != 0; }

uint8_t ConstUserRecordView::Cls(int n) const {
    const int at = ClsOffset(n);
    return at < 0 ? 0 : bytes_[size_t(at)];
}

bool ConstUserRecordView::Has(StatusFlag flag) const { return (StatusFlags() & static_cast<uint8_t>(flag)) != 0; }

LogonStamp ConstUserRecordView::LastOn() const { return Stamp(userfield::kLastOn.offset); }

LogonStamp ConstUserRecordView::PreviousLogon(int i) const {
    if (i < 0 || i >= kPreviousLogonCount) return {};
    // Entry 8 starts at 0x04F + 40 = 0x077 and ends right before the first board-flag byte at
    // 0x07C.
    return Stamp(static_cast<uint16_t>(userfield::kPreviousLogons.offset + kStampSize * size_t(i)));
}

bool ConstUserRecordView::Board(int b) const {
    if (b < 1 || b > kBoardCount) return false;
    // Board 42 is in byte 41 / 8 + 1 = 6, at 0x0A0, under mask 0x80 >> 1 = 0x40.
    return (BoardFlagByte((b - 1) / 8 + 1) & BoardMask(b)) != 0;
}

uint8_t ConstUserRecordView::BoardFlagByte(int n) const {
    return (n >= 1 && n <= 8) ? bytes_[BoardFlagByteOffset(n)] : 0;
}

// These words share their bytes with the flags of boards 17-48, so the result is meaningful only
// for the record that stores the number there. The high word is widened before the shift to keep
// the arithmetic unsigned.
uint32_t ConstUserRecordView::TotalCallerNumber() const {
    return uint32_t{WordAt(userfield::kCallerNumberLow)} | (uint32_t{WordAt(userfield::kCallerNumberHigh)} << 16);
}

TimeAmount ConstUserRecordView::Class0Used() const {
    const TimeAmount authorized = Class0Authorized();
    const TimeAmount remaining = Class0Remaining();
    int minutes = int{authorized.minutes} - int{remaining.minutes};
    int borrow = 0;
    // With 2:10 authorized and 0:45 remaining, the minutes are -35, which becomes 25 with one hour
    // borrowed, giving 1:25 used. If more remains than was authorized, the hours wrap: 0:00 minus
    // 0:30 gives 65535:30.
    if (minutes < 0) {
        minutes += 60;
        borrow = 1;
    }
    return {static_cast<uint16_t>(authorized.hours - remaining.hours - borrow), static_cast<uint8_t>(minutes)};
}

uint8_t ConstUserRecordView::PagingLines() const { return More() == 0 ? kDefaultPagingLines : More(); }

std::string_view ConstUserRecordView::Note() const {
    return TextAt(bytes_, userfield::kNote.offset, userfield::kNote.size);
}

bool ConstUserRecordView::Has(ListFlag flag) const { return (ListFlags() & static_cast<uint8_t>(flag)) != 0; }

AddressTexts ConstUserRecordView::Address() const {
    AddressTexts texts;
    const size_t end = size_t{userfield::kAddressBlock.offset} + userfield::kAddressBlock.size;
    size_t at = userfield::kAddressBlock.offset;
    // An empty text still takes up its terminator, which keeps the later ones in their places: the
    // bytes A, 0, 0, C, 0 read as "A", an empty second text, then "C".
    for (std::string_view& text : texts) {
        if (at >= end) break;
        text = TextAt(bytes_, at, end - at);
        // A text that runs to the end of the block without a terminator moves this one past the
        // end, so the test above uses >= and the remaining texts stay empty.
        at += text.size() + 1;
    }
    return texts;
}

ClassTime ConstUserRecordView::Class(int n) const {
    if (n < 1 || n > 9) return {};
    const uint16_t at = ClassOffset(n);
    return {Time(at), Time(static_cast<uint16_t>(at + 3))};
}

// ---- writing ----

void UserRecordView::SetWordAt(uint16_t offset, uint16_t value) const { StoreLe16(bytes_, offset, value); }

void UserRecordView::SetDword(UserField field, uint32_t value) const { StoreLe32(bytes_, field.offset, value); }

// Rewrites the whole byte but changes only the bits in mask, so neighbouring flags keep their
// values.
void UserRecordView::SetBit(uint16_t offset, uint8_t mask, bool on) const {
    bytes_[offset] = static_cast<uint8_t>(on ? (bytes_[offset] | mask) : (bytes_[offset] & ~mask));
}

void UserRecordView::SetTime(uint16_t offset, TimeAmount t) const {
    SetWordAt(offset, t.hours);
    bytes_[offset + 2u] = t.minutes;
}

void UserRecordView::SetDate(uint16_t offset, RecordDate d) const {
    bytes_[offset] = d.month;
    bytes_[offset + 1u] = d.day;
    bytes_[offset + 2u] = d.yearSince1900;
}

void UserRecordView::SetStamp(uint16_t offset, LogonStamp s) const {
    SetDate(offset, s.date);
    bytes_[offset + 3u] = s.time1;
    bytes_[offset + 4u] = s.time2;
}

void UserRecordView::SetNameAndFrom(std::string_view name, std::string_view from) const {
    // Both texts may be views into this area: take copies before rebuilding it.
    std::array<uint8_t, userfield::kNameFrom.size> nameCopy{};
    std::array<uint8_t, userfield::kNameFrom.size> fromCopy{};
    const size_t nameLength = std::min(name.size(), kNameMaxLength);
    const size_t fromLength = std::min(from.size(), fromCopy.size());
    std::copy_n(name.begin(), nameLength, nameCopy.begin());
    std::copy_n(from.begin(), fromLength, fromCopy.begin());

    auto area = bytes_.subspan(userfield::kNameFrom.offset, userfield::kNameFrom.size);
    std::fill(area.begin(), area.end(), uint8_t{0});
    // Name has to be in place before SetFrom runs, since SetFrom measures it to find where From
    // begins. The zero fill supplies its terminator, and the 31-character cut guarantees that
    // SetFrom has room.
    for (size_t i = 0; i < nameLength; ++i) area[i] = AsciiUpper(nameCopy[i]);
    SetFrom({reinterpret_cast<const char*>(fromCopy.data()), fromLength});
}

bool UserRecordView::SetFrom(std::string_view from) const {
    auto area = bytes_.subspan(userfield::kNameFrom.offset, userfield::kNameFrom.size);
    const size_t nameLength = Name().size();
    // Name, From and both terminators must lie within the area; a Name of
    // 48 or more characters leaves no room for any From text.
    if (nameLength + 2 >= area.size()) return false;
    // The 2 stands for both terminators: a 31-character Name leaves 50 - 31 - 2 = 17 characters
    // for From.
    const size_t length = std::min(from.size(), area.size() - nameLength - 2);
    std::array<uint8_t, userfield::kNameFrom.size> copy{};
    // Copied before the fill below, because from may be a view into the very bytes being cleared.
    std::copy_n(from.begin(), length, copy.begin());

    const size_t start = nameLength + 1;
    std::fill(area.begin() + static_cast<std::ptrdiff_t>(start), area.end(), uint8_t{0});
    for (size_t i = 0; i < length; ++i) area[start + i] = AsciiUpper(copy[i]);
    return true;
}

// Characters are stored without a change of case. An empty text writes eight blanks, the state
// IsPasswordBlank looks for.
void UserRecordView::SetPasswordField(std::string_view text) const {
    auto field = bytes_.subspan<userfield::kPassword.offset, kPasswordLength>();
    for (size_t i = 0; i < kPasswordLength; ++i) {
        field[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : kBlank;
    }
}

void UserRecordView::SetAuthFlags(int n, uint8_t value) const {
    const int at = AuthFlagsOffset(n);
    if (at >= 0) bytes_[size_t(at)] = value;
}

void UserRecordView::Set(TerminalFlag flag, bool on) const {
    SetBit(userfield::kTerminalFlags.offset, static_cast<uint8_t>(flag), on);
}

void UserRecordView::SetCls(int n, uint8_t value) const {
    const int at = ClsOffset(n);
    if (at >= 0) bytes_[size_t(at)] = value;
}

void UserRecordView::Set(StatusFlag flag, bool on) const {
    SetBit(userfield::kStatusFlags.offset, static_cast<uint8_t>(flag), on);
}

void UserRecordView::SetLastOn(LogonStamp stamp) const { SetStamp(userfield::kLastOn.offset, stamp); }

void UserRecordView::SetPreviousLogon(int i, LogonStamp stamp) const {
    if (i < 0 || i >= kPreviousLogonCount) return;
    SetStamp(static_cast<uint16_t>(userfield::kPreviousLogons.offset + kStampSize * size_t(i)), stamp);
}

// On a record that holds the total caller number, changing any of boards 17-48 alters that number
// too.
void UserRecordView::SetBoard(int b, bool on) const {
    if (b < 1 || b > kBoardCount) return;
    SetBit(BoardFlagByteOffset((b - 1) / 8 + 1), BoardMask(b), on);
}

void UserRecordView::SetBoardFlagByte(int n, uint8_t value) const {
    if (n >= 1 && n <= 8) bytes_[BoardFlagByteOffset(n)] = value;
}

// 70000 is stored as low word 4464 and high word 1. The write replaces the flags of boards 17-48
// in the same record.
void UserRecordView::SetTotalCallerNumber(uint32_t value) const {
    SetWordAt(userfield::kCallerNumberLow, static_cast<uint16_t>(value));
    SetWordAt(userfield::kCallerNumberHigh, static_cast<uint16_t>(value >> 16));
}

void UserRecordView::SetNote(std::string_view text) const {
    auto field = bytes_.subspan(userfield::kNote.offset, userfield::kNote.size);
    // Clearing first supplies the terminator and removes the tail of a longer old note. It also
    // means text must not be a view into this field.
    std::fill(field.begin(), field.end(), uint8_t{0});
    const size_t length = std::min(text.size(), kNoteMaxLength);
    for (size_t i = 0; i < length; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

void UserRecordView::Set(ListFlag flag, bool on) const {
    SetBit(userfield::kListFlags.offset, static_cast<uint8_t>(flag), on);
}

void UserRecordView::SetAddress(const AddressTexts& texts) const {
    // Built aside first: the texts may point into the block being rewritten.
    std::array<uint8_t, userfield::kAddressBlock.size> packed{};
    size_t at = 0;
    for (const std::string_view text : texts) {
        for (const char c : text) {
            // Leaves only the character loop; the same test after it ends the loop over the texts
            // once the block is full.
            if (at == packed.size()) break;
            packed[at++] = static_cast<uint8_t>(c);
        }
        if (at == packed.size()) break;
        // Written for empty texts as well, so that Address finds each later text at its own index.
        packed[at++] = 0;
    }
    std::copy(packed.begin(), packed.end(), bytes_.begin() + userfield::kAddressBlock.offset);
}

void UserRecordView::SetClass(int n, ClassTime time) const {
    if (n < 1 || n > 9) return;
    const uint16_t at = ClassOffset(n);
    SetTime(at, time.authorized);
    SetTime(static_cast<uint16_t>(at + 3), time.used);
}

UserRecord NewUserRecord(std::string_view name) {
    constexpr uint8_t kNewUserWidth = 80;
    constexpr uint8_t kNewUserCls = 13;
    UserRecord record;
    const UserRecordView v = record.View();
    // From becomes a single blank, not an empty text.
    v.SetNameAndFrom(name, " ");
    // Needed even though the record starts as zeros, because a password field of zeros would not
    // read as blank.
    v.SetPasswordField("");
    v.Set(TerminalFlag::LineFeed, true);
    v.SetWidth(kNewUserWidth);
    v.SetCls(1, kNewUserCls);
    v.SetCls(2, kNewUserCls);
    return record;
}

}  // namespace kesto
