// One 512-byte userlog record, the layout of both the host's userlog file and
// each line's in-memory caller record: named field offsets and typed,
// little-endian accessors over the record's bytes. Bytes the host owns and
// flag bits not named here are never touched, so a record read, edited and
// written back keeps them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/caller_record.h"

namespace kesto {

// The caller record (frame/caller_record.h) is this record.
inline constexpr size_t kUserRecordSize = caller::kRecordSize;

struct UserField {
    uint16_t offset = 0;
    uint16_t size = 0;
};

// Field offsets and sizes within the record.
namespace userfield {
inline constexpr UserField kNameFrom{caller::kName, 50};
inline constexpr UserField kPassword{0x032, 8};
inline constexpr UserField kPriv{caller::kPriv, 1};
inline constexpr UserField kA1{0x03B, 1};
inline constexpr UserField kA2{0x03C, 1};
inline constexpr UserField kNulls{0x03D, 1};
inline constexpr UserField kTerminalFlags{caller::kTerminalFlags, 1};
inline constexpr UserField kWidth{caller::kWidth, 1};
inline constexpr UserField kCls1To3{0x040, 3};
inline constexpr UserField kCallsTotal{0x043, 2};
inline constexpr UserField kExpert{0x045, 1};
inline constexpr UserField kLastMsgRead{0x046, 2};
inline constexpr UserField kStatusFlags{0x048, 1};
inline constexpr UserField kMinPerCall{0x049, 1};
inline constexpr UserField kLastOn{0x04A, 5};
inline constexpr UserField kPreviousLogons{0x04F, 45};
inline constexpr UserField kBoardFlags1To4{0x07C, 4};
inline constexpr UserField kA3{0x080, 1};
inline constexpr UserField kA4{0x081, 1};
inline constexpr UserField kCls4To6{0x082, 3};
inline constexpr UserField kHost085{0x085, 2};
inline constexpr UserField kDownloadedTotal{0x087, 4};
inline constexpr UserField kUploadedTotal{0x08B, 4};
inline constexpr UserField kBytesPer24h{0x08F, 4};
inline constexpr UserField kCallsPer24h{0x093, 1};
inline constexpr UserField kCalls24h{0x094, 1};
inline constexpr UserField kMinPer24h{0x095, 2};
inline constexpr UserField kConnectMinutes24h{0x097, 2};
inline constexpr UserField kClass0Authorized{0x099, 3};
inline constexpr UserField kConnectTimeTotal{0x09C, 3};
inline constexpr UserField kBoardFlags5To7{0x09F, 3};
inline constexpr UserField kClass0Remaining{0x0A2, 3};
inline constexpr UserField kDownloaded24h{0x0A5, 4};
inline constexpr UserField kMore{caller::kMore, 1};
inline constexpr UserField kNote{0x0AA, 64};
inline constexpr UserField kNetMailCredit{0x0EA, 2};
inline constexpr UserField kNetMailDebit{0x0EC, 2};
inline constexpr UserField kListFlags{0x0EE, 1};
inline constexpr UserField kHost0EF{0x0EF, 2};
inline constexpr UserField kBoardFlags8{0x0F1, 1};
inline constexpr UserField kHost0F2{0x0F2, 14};
inline constexpr UserField kAddressBlock{0x100, 128};
inline constexpr UserField kHost180{0x180, 2};
inline constexpr UserField kClassTimes{0x182, 54};
inline constexpr UserField kExpiration{0x1B8, 3};
inline constexpr UserField kHost1BB{0x1BB, 69};

// The SYSOP record keeps the system's total caller number in two of its
// board-flag words.
inline constexpr uint16_t kCallerNumberLow = 0x07E;
inline constexpr uint16_t kCallerNumberHigh = 0x09F;

// Every field and host span in record order; together they cover the record.
inline constexpr std::array<UserField, 46> kAll{kNameFrom,
                                                kPassword,
                                                kPriv,
                                                kA1,
                                                kA2,
                                                kNulls,
                                                kTerminalFlags,
                                                kWidth,
                                                kCls1To3,
                                                kCallsTotal,
                                                kExpert,
                                                kLastMsgRead,
                                                kStatusFlags,
                                                kMinPerCall,
                                                kLastOn,
                                                kPreviousLogons,
                                                kBoardFlags1To4,
                                                kA3,
                                                kA4,
                                                kCls4To6,
                                                kHost085,
                                                kDownloadedTotal,
                                                kUploadedTotal,
                                                kBytesPer24h,
                                                kCallsPer24h,
                                                kCalls24h,
                                                kMinPer24h,
                                                kConnectMinutes24h,
                                                kClass0Authorized,
                                                kConnectTimeTotal,
                                                kBoardFlags5To7,
                                                kClass0Remaining,
                                                kDownloaded24h,
                                                kMore,
                                                kNote,
                                                kNetMailCredit,
                                                kNetMailDebit,
                                                kListFlags,
                                                kHost0EF,
                                                kBoardFlags8,
                                                kHost0F2,
                                                kAddressBlock,
                                                kHost180,
                                                kClassTimes,
                                                kExpiration,
                                                kHost1BB};
}  // namespace userfield

inline constexpr size_t kNameMaxLength = 31;
inline constexpr size_t kNoteMaxLength = 63;
inline constexpr size_t kAddressTextMaxLength = 70;
inline constexpr size_t kPasswordLength = 8;
inline constexpr int kBoardCount = 64;
inline constexpr int kPreviousLogonCount = 9;
// More = 0 means "not set"; paging then uses this many lines.
inline constexpr uint8_t kDefaultPagingLines = caller::kDefaultPagingLines;

// Terminal flags (byte 0x03E); bits 2, 4, 5 and 7 are the host's.
enum class TerminalFlag : uint8_t {
    Graphics = caller::kGraphicsBit,
    Ansi = caller::kAnsiBit,
    UpperCase = caller::kUpperCaseBit,
    LineFeed = caller::kLineFeedBit,
};

// Status flags (byte 0x048); bit 7 is the host's.
enum class StatusFlag : uint8_t {
    FullAccess = 0x01,
    CrashMail = 0x02,
    FreeMail = 0x04,
    NewsRead = 0x08,
    Reviewed = 0x10,
    Keep = 0x20,
    Deleted = 0x40,
};

// List flags (byte 0x0EE); bits 0-5 are the host's.
enum class ListFlag : uint8_t {
    PublicAccount = 0x40,
    Invisible = 0x80,
};

// The seven texts of the address block, in the order they are stored. Read
// back, they are views into the record's bytes.
enum class AddressText : uint8_t { Addr1, Addr2, City, State, Zip, Phone, Cntry };
inline constexpr size_t kAddressTextCount = 7;
using AddressTexts = std::array<std::string_view, kAddressTextCount>;

// Hours as a 16-bit number, then minutes (0-59) as a byte.
struct TimeAmount {
    uint16_t hours = 0;
    uint8_t minutes = 0;
    friend constexpr bool operator==(TimeAmount, TimeAmount) = default;
};

// Month (1-12), day (1-31), year − 1900.
struct RecordDate {
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t yearSince1900 = 0;

    constexpr unsigned FullYear() const { return 1900u + yearSince1900; }
    // The two digits the screens show: 105 is 2005, shown as 05.
    constexpr uint8_t TwoDigitYear() const { return static_cast<uint8_t>(yearSince1900 % 100); }
    friend constexpr bool operator==(RecordDate, RecordDate) = default;
};

// A date, then two time-of-day bytes shown as two 2-digit numbers.
struct LogonStamp {
    RecordDate date;
    uint8_t time1 = 0;
    uint8_t time2 = 0;
    friend constexpr bool operator==(LogonStamp, LogonStamp) = default;
};

// One class 1-9 entry: time authorized and time used.
struct ClassTime {
    TimeAmount authorized;
    TimeAmount used;
    friend constexpr bool operator==(ClassTime, ClassTime) = default;
};

// Read access to a record's bytes. Indexes out of their range (a class 10,
// a board 0) read as 0 and are not written.
class ConstUserRecordView {
public:
    explicit ConstUserRecordView(std::span<const uint8_t, kUserRecordSize> bytes) : bytes_(bytes) {}

    std::span<const uint8_t, kUserRecordSize> Bytes() const { return bytes_; }
    std::span<const uint8_t> Field(UserField field) const;

    // Name and From: 0-terminated texts within the 50-byte area. A text
    // without its terminator ends at the area's end.
    std::string_view Name() const;
    std::string_view From() const;

    std::span<const uint8_t, kPasswordLength> PasswordField() const;
    // Eight blanks: no password.
    bool IsPasswordBlank() const;

    uint8_t Priv() const { return Byte(userfield::kPriv); }
    // Authorization flag byte n, 1-4.
    uint8_t AuthFlags(int n) const;
    uint8_t Nulls() const { return Byte(userfield::kNulls); }
    uint8_t TerminalFlags() const { return Byte(userfield::kTerminalFlags); }
    bool Has(TerminalFlag flag) const;
    uint8_t Width() const { return Byte(userfield::kWidth); }
    // Clear-screen value n, 1-6.
    uint8_t Cls(int n) const;
    uint16_t CallsTotal() const { return Word(userfield::kCallsTotal); }
    uint8_t ExpertByte() const { return Byte(userfield::kExpert); }
    uint8_t ExpertLevel() const { return static_cast<uint8_t>(ExpertByte() & 0x0F); }
    uint16_t LastMsgRead() const { return Word(userfield::kLastMsgRead); }
    uint8_t StatusFlags() const { return Byte(userfield::kStatusFlags); }
    bool Has(StatusFlag flag) const;
    uint8_t MinPerCall() const { return Byte(userfield::kMinPerCall); }
    LogonStamp LastOn() const;
    // Previous logon i, 0 = the most recent, up to 8.
    LogonStamp PreviousLogon(int i) const;

    // Board b, 1-64.
    bool Board(int b) const;
    // Board-flag byte n, 1-8, boards 8n−7 to 8n with the first at bit 7.
    uint8_t BoardFlagByte(int n) const;
    // SYSOP record only.
    uint32_t TotalCallerNumber() const;

    uint32_t DownloadedTotal() const { return Dword(userfield::kDownloadedTotal); }
    uint32_t UploadedTotal() const { return Dword(userfield::kUploadedTotal); }
    uint32_t BytesPer24h() const { return Dword(userfield::kBytesPer24h); }
    uint8_t CallsPer24h() const { return Byte(userfield::kCallsPer24h); }
    uint8_t Calls24h() const { return Byte(userfield::kCalls24h); }
    uint16_t MinPer24h() const { return Word(userfield::kMinPer24h); }
    uint16_t ConnectMinutes24h() const { return Word(userfield::kConnectMinutes24h); }
    TimeAmount Class0Authorized() const { return Time(userfield::kClass0Authorized.offset); }
    TimeAmount Class0Remaining() const { return Time(userfield::kClass0Remaining.offset); }
    // Authorized minus remaining, borrowing an hour when the minutes go
    // negative; 16-bit hours wrap as the screens compute them.
    TimeAmount Class0Used() const;
    TimeAmount ConnectTimeTotal() const { return Time(userfield::kConnectTimeTotal.offset); }
    uint32_t Downloaded24h() const { return Dword(userfield::kDownloaded24h); }

    uint8_t More() const { return Byte(userfield::kMore); }
    // Lines per page for "-more-" paging: More, or 23 when More is not set.
    uint8_t PagingLines() const;

    std::string_view Note() const;
    uint16_t NetMailCredit() const { return Word(userfield::kNetMailCredit); }
    uint16_t NetMailDebit() const { return Word(userfield::kNetMailDebit); }
    uint8_t ListFlags() const { return Byte(userfield::kListFlags); }
    bool Has(ListFlag flag) const;

    // Reading stops after 128 bytes or the seventh terminator; texts not
    // present are empty.
    AddressTexts Address() const;
    // Class n, 1-9.
    ClassTime Class(int n) const;
    RecordDate Expiration() const { return Date(userfield::kExpiration.offset); }

protected:
    uint8_t Byte(UserField field) const { return bytes_[field.offset]; }
    uint16_t Word(UserField field) const { return WordAt(field.offset); }
    uint32_t Dword(UserField field) const;
    uint16_t WordAt(uint16_t offset) const;
    TimeAmount Time(uint16_t offset) const;
    RecordDate Date(uint16_t offset) const;
    LogonStamp Stamp(uint16_t offset) const;

private:
    std::span<const uint8_t, kUserRecordSize> bytes_;
};

// Read and write access. Setters touch only their own field's bytes or bits.
class UserRecordView : public ConstUserRecordView {
public:
    explicit UserRecordView(std::span<uint8_t, kUserRecordSize> bytes) : ConstUserRecordView(bytes), bytes_(bytes) {}

    std::span<uint8_t, kUserRecordSize> MutableBytes() const { return bytes_; }

    // Rebuilds the 50-byte area: Name upper-cased and cut to 31 characters,
    // From upper-cased right after Name's terminator and cut to the room
    // left; the bytes after From's terminator become 0.
    void SetNameAndFrom(std::string_view name, std::string_view from) const;
    // Keeps Name. False, and nothing changed, when Name leaves no room.
    bool SetFrom(std::string_view from) const;

    // Padded on the right with blanks; cut to 8 characters.
    void SetPasswordField(std::string_view text) const;

    void SetPriv(uint8_t value) const { SetByte(userfield::kPriv, value); }
    void SetAuthFlags(int n, uint8_t value) const;
    void SetNulls(uint8_t value) const { SetByte(userfield::kNulls, value); }
    void Set(TerminalFlag flag, bool on) const;
    void SetWidth(uint8_t value) const { SetByte(userfield::kWidth, value); }
    void SetCls(int n, uint8_t value) const;
    void SetCallsTotal(uint16_t value) const { SetWord(userfield::kCallsTotal, value); }
    void SetExpertByte(uint8_t value) const { SetByte(userfield::kExpert, value); }
    void SetLastMsgRead(uint16_t value) const { SetWord(userfield::kLastMsgRead, value); }
    void Set(StatusFlag flag, bool on) const;
    void SetMinPerCall(uint8_t value) const { SetByte(userfield::kMinPerCall, value); }
    void SetLastOn(LogonStamp stamp) const;
    void SetPreviousLogon(int i, LogonStamp stamp) const;

    void SetBoard(int b, bool on) const;
    void SetBoardFlagByte(int n, uint8_t value) const;
    void SetTotalCallerNumber(uint32_t value) const;

    void SetDownloadedTotal(uint32_t value) const { SetDword(userfield::kDownloadedTotal, value); }
    void SetUploadedTotal(uint32_t value) const { SetDword(userfield::kUploadedTotal, value); }
    void SetBytesPer24h(uint32_t value) const { SetDword(userfield::kBytesPer24h, value); }
    void SetCallsPer24h(uint8_t value) const { SetByte(userfield::kCallsPer24h, value); }
    void SetCalls24h(uint8_t value) const { SetByte(userfield::kCalls24h, value); }
    void SetMinPer24h(uint16_t value) const { SetWord(userfield::kMinPer24h, value); }
    void SetConnectMinutes24h(uint16_t value) const { SetWord(userfield::kConnectMinutes24h, value); }
    void SetClass0Authorized(TimeAmount t) const { SetTime(userfield::kClass0Authorized.offset, t); }
    void SetClass0Remaining(TimeAmount t) const { SetTime(userfield::kClass0Remaining.offset, t); }
    void SetConnectTimeTotal(TimeAmount t) const { SetTime(userfield::kConnectTimeTotal.offset, t); }
    void SetDownloaded24h(uint32_t value) const { SetDword(userfield::kDownloaded24h, value); }

    void SetMore(uint8_t value) const { SetByte(userfield::kMore, value); }
    // Kept as typed, cut to 63 characters, 0-terminated; the rest of the
    // field becomes 0.
    void SetNote(std::string_view text) const;
    void SetNetMailCredit(uint16_t value) const { SetWord(userfield::kNetMailCredit, value); }
    void SetNetMailDebit(uint16_t value) const { SetWord(userfield::kNetMailDebit, value); }
    void Set(ListFlag flag, bool on) const;

    // Packs the seven texts back to back, each 0-terminated; writing stops
    // after 128 bytes, so a text that does not fit is cut (the last one may
    // lose its terminator). The rest of the block becomes 0. The texts may
    // be views into this record's own block.
    void SetAddress(const AddressTexts& texts) const;
    void SetClass(int n, ClassTime time) const;
    void SetExpiration(RecordDate date) const { SetDate(userfield::kExpiration.offset, date); }

private:
    void SetByte(UserField field, uint8_t value) const { bytes_[field.offset] = value; }
    void SetWord(UserField field, uint16_t value) const { SetWordAt(field.offset, value); }
    void SetDword(UserField field, uint32_t value) const;
    void SetWordAt(uint16_t offset, uint16_t value) const;
    void SetBit(uint16_t offset, uint8_t mask, bool on) const;
    void SetTime(uint16_t offset, TimeAmount t) const;
    void SetDate(uint16_t offset, RecordDate d) const;
    void SetStamp(uint16_t offset, LogonStamp s) const;

    std::span<uint8_t, kUserRecordSize> bytes_;
};

// A record held by value, e.g. a record buffer or a copy of one read from the
// userlog.
struct UserRecord {
    std::array<uint8_t, kUserRecordSize> bytes{};

    ConstUserRecordView View() const { return ConstUserRecordView{bytes}; }
    UserRecordView View() { return UserRecordView{bytes}; }
    friend bool operator==(const UserRecord&, const UserRecord&) = default;
};
static_assert(sizeof(UserRecord) == kUserRecordSize);

// Byte n (1-8) of the board flags, scattered over the record.
uint16_t BoardFlagByteOffset(int n);

// A new user's record: Name, a blank From, a blank password, LF on and the
// other terminal flags off, width 80, the first two clear-screen values 13,
// every other byte 0.
UserRecord NewUserRecord(std::string_view name);

}  // namespace kesto
