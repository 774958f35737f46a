/*
 * Pins down where each part of a user record lies in its bytes and how the accessors read, cut and
 * pad values. Most tests write through a view and then inspect the raw bytes, or fill the bytes
 * first and look for what an edit disturbed. A view works directly on the record it came from, so
 * a test can keep one view while changing the bytes underneath it. The tests share no state; a
 * default record starts as all zeros, and many expectations rest on that.
 */
#include "userlog/user_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kesto {
namespace {

// Words are stored low byte first. Both at and at + 1 must lie inside the record.
uint16_t WordAt(const UserRecord& r, size_t at) { return static_cast<uint16_t>(r.bytes[at] | (r.bytes[at + 1] << 8)); }

// Each field has to start where the previous one ended, beginning at 0 and ending at the record
// size. A new field therefore has to be carved out of an existing one and listed in kAll in offset
// order.
TEST(UserRecordLayout, FieldsCoverTheRecordInOrderWithoutGaps) {
    size_t next = 0;
    for (const UserField f : userfield::kAll) {
        SCOPED_TRACE(testing::Message() << "field at 0x" << std::hex << f.offset);
        EXPECT_EQ(f.offset, next);
        EXPECT_GT(f.size, 0u);
        next = size_t{f.offset} + f.size;
    }
    EXPECT_EQ(next, kUserRecordSize);
}

// A record filled through the accessors, then checked byte by byte where the
// file keeps each field.
TEST(UserRecordLayout, AccessorsWriteTheFieldsWhereTheFileHoldsThem) {
    UserRecord r;
    // The const belongs to the view, not to the record, so the setters still work.
    const UserRecordView v = r.View();
    v.SetNameAndFrom("John Smith", "Oslo");
    v.SetPasswordField("Ab");
    v.SetPriv(0x5A);
    v.SetAuthFlags(1, 0x11);
    v.SetAuthFlags(2, 0x22);
    v.SetAuthFlags(3, 0x33);
    v.SetAuthFlags(4, 0x44);
    v.SetNulls(7);
    v.Set(TerminalFlag::Ansi, true);
    v.Set(TerminalFlag::LineFeed, true);
    v.SetWidth(80);
    // Six different values, because CLS 1-3 and CLS 4-6 lie in separate places and a swap has to
    // show.
    for (int n = 1; n <= 6; ++n) v.SetCls(n, static_cast<uint8_t>(0xC0 + n));
    // The two bytes differ so that a wrong byte order shows; the other multi-byte values are
    // chosen likewise.
    v.SetCallsTotal(0x1234);
    v.SetExpertByte(0x93);
    v.SetLastMsgRead(0xBEEF);
    v.Set(StatusFlag::Keep, true);
    v.Set(StatusFlag::Deleted, true);
    v.SetMinPerCall(60);
    v.SetLastOn({{12, 31, 105}, 23, 59});
    v.SetPreviousLogon(0, {{1, 2, 95}, 3, 4});
    // Previous logons count from 0, five bytes apiece: index 8 is at 0x04F + 8 * 5 = 0x077.
    v.SetPreviousLogon(8, {{5, 6, 99}, 7, 8});
    v.SetDownloadedTotal(0x01020304);
    v.SetUploadedTotal(0x0A0B0C0D);
    v.SetBytesPer24h(1000000);
    v.SetCallsPer24h(9);
    v.SetCalls24h(3);
    v.SetMinPer24h(1440);
    v.SetConnectMinutes24h(0x0102);
    v.SetClass0Authorized({10, 15});
    v.SetConnectTimeTotal({0x0203, 45});
    v.SetClass0Remaining({2, 30});
    v.SetDownloaded24h(0xFFEEDDCC);
    v.SetMore(23);
    v.SetNote("Likes ANSI art");
    v.SetNetMailCredit(250);
    v.SetNetMailDebit(0x0304);
    v.Set(ListFlag::Invisible, true);
    v.SetClass(1, {{1, 2}, {3, 4}});
    // A class takes six bytes, two amounts of a word of hours and a byte of minutes. Class 9 thus
    // starts at 0x182 + 8 * 6 = 0x1B2.
    v.SetClass(9, {{0x0100, 5}, {0x0200, 6}});
    v.SetExpiration({6, 30, 125});
    v.SetBoard(1, true);
    v.SetBoard(64, true);

    struct Row {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // From has no fixed offset: it follows Name's terminator, so a ten-character name puts it at
    // 0x00B. The password is padded with blanks to eight bytes and has no terminator. Numbers are
    // low byte first: 1000000 is 0x000F4240, stored as 40 42 0F 00, and 1440 is 0x05A0, stored as
    // A0 05.
    const Row rows[] = {
        {"name", 0x000, {'J', 'O', 'H', 'N', ' ', 'S', 'M', 'I', 'T', 'H', 0}},
        {"from after name's terminator", 0x00B, {'O', 'S', 'L', 'O', 0, 0}},
        {"password padded with blanks", 0x032, {'A', 'b', ' ', ' ', ' ', ' ', ' ', ' '}},
        {"priv, A1, A2, nulls", 0x03A, {0x5A, 0x11, 0x22, 7}},
        {"terminal flags, width", 0x03E, {0x42, 80}},
        {"CLS 1-3", 0x040, {0xC1, 0xC2, 0xC3}},
        {"calls total", 0x043, {0x34, 0x12}},
        {"expert, last msg read", 0x045, {0x93, 0xEF, 0xBE}},
        {"status flags, min per call", 0x048, {0x60, 60}},
        {"last on", 0x04A, {12, 31, 105, 23, 59}},
        {"most recent previous logon", 0x04F, {1, 2, 95, 3, 4}},
        {"ninth previous logon", 0x077, {5, 6, 99, 7, 8}},
        {"boards 1-8", 0x07C, {0x80}},
        {"A3, A4, CLS 4-6", 0x080, {0x33, 0x44, 0xC4, 0xC5, 0xC6}},
        {"downloaded total", 0x087, {4, 3, 2, 1}},
        {"uploaded total", 0x08B, {0x0D, 0x0C, 0x0B, 0x0A}},
        {"bytes per 24 hours", 0x08F, {0x40, 0x42, 0x0F, 0x00}},
        {"calls per 24 hours, calls today", 0x093, {9, 3}},
        {"min per 24 hours", 0x095, {0xA0, 0x05}},
        {"connect minutes today", 0x097, {0x02, 0x01}},
        {"class 0 authorized", 0x099, {10, 0, 15}},
        {"connect time total", 0x09C, {0x03, 0x02, 45}},
        {"class 0 remaining", 0x0A2, {2, 0, 30}},
        {"downloaded today", 0x0A5, {0xCC, 0xDD, 0xEE, 0xFF}},
        {"more", 0x0A9, {23}},
        {"note", 0x0AA, {'L', 'i', 'k', 'e', 's', ' ', 'A', 'N', 'S', 'I', ' ', 'a', 'r', 't', 0}},
        {"net mail credit, debit, list flags", 0x0EA, {250, 0, 0x04, 0x03, 0x80}},
        {"boards 57-64", 0x0F1, {0x01}},
        {"class 1", 0x182, {1, 0, 2, 3, 0, 4}},
        {"class 9", 0x1B2, {0x00, 0x01, 5, 0x00, 0x02, 6}},
        {"expiration", 0x1B8, {6, 30, 125}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> got(r.bytes.begin() + static_cast<std::ptrdiff_t>(row.offset),
                                       r.bytes.begin() + static_cast<std::ptrdiff_t>(row.offset + row.bytes.size()));
        EXPECT_EQ(got, row.bytes);
    }

    // The same values read back through the accessors, so that reading and writing agree on the
    // places just checked.
    const ConstUserRecordView c = std::as_const(r).View();
    EXPECT_EQ(c.Name(), "JOHN SMITH");
    EXPECT_EQ(c.From(), "OSLO");
    EXPECT_EQ(c.AuthFlags(3), 0x33);
    EXPECT_EQ(c.Cls(5), 0xC5);
    // The byte 0x93 was stored whole; the level is just its low part.
    EXPECT_EQ(c.ExpertLevel(), 3);
    EXPECT_TRUE(c.Has(StatusFlag::Deleted));
    EXPECT_FALSE(c.Has(StatusFlag::Reviewed));
    EXPECT_EQ(c.PreviousLogon(8), (LogonStamp{{5, 6, 99}, 7, 8}));
    EXPECT_EQ(c.Class(9), (ClassTime{{0x0100, 5}, {0x0200, 6}}));
    EXPECT_EQ(c.Class0Used(), (TimeAmount{7, 45}));
    EXPECT_EQ(c.Note(), "Likes ANSI art");
    EXPECT_EQ(c.Downloaded24h(), 0xFFEEDDCCu);
    EXPECT_TRUE(c.Board(1));
    EXPECT_TRUE(c.Board(64));
    EXPECT_FALSE(c.Board(2));
}

// Each setter changes only the bytes (or bits) of its own field, so the
// host's bytes and unnamed bits survive an edit.
TEST(UserRecordLayout, SettersLeaveEveryOtherByteAlone) {
    struct Row {
        const char* name;
        std::function<void(const UserRecordView&)> edit;
        // The bytes the edit may change; an edit that must change nothing has size 0.
        UserField field;
        uint8_t untouchedBits;  // within the field's first byte
    };
    // The edits write zeros or clear flags, and what remains of a flag byte shows which bits have
    // names. The four terminal flags cover 0x4B, leaving 0xB4; the seven status flags leave 0x80;
    // the two list flags leave 0x3F.
    const Row rows[] = {
        {"terminal flags",
         [](auto& v) {
             for (auto f :
                  {TerminalFlag::Graphics, TerminalFlag::Ansi, TerminalFlag::UpperCase, TerminalFlag::LineFeed})
                 v.Set(f, false);
         },
         userfield::kTerminalFlags, 0xB4},
        {"status flags",
         [](auto& v) {
             for (auto f : {StatusFlag::FullAccess, StatusFlag::CrashMail, StatusFlag::FreeMail, StatusFlag::NewsRead,
                            StatusFlag::Reviewed, StatusFlag::Keep, StatusFlag::Deleted})
                 v.Set(f, false);
         },
         userfield::kStatusFlags, 0x80},
        {"list flags",
         [](auto& v) {
             v.Set(ListFlag::Invisible, false);
             v.Set(ListFlag::PublicAccount, false);
         },
         userfield::kListFlags, 0x3F},
        {"board 33", [](auto& v) { v.SetBoard(33, false); }, {0x09F, 1}, 0x7F},
        {"name and from", [](auto& v) { v.SetNameAndFrom("A", "B"); }, userfield::kNameFrom, 0},
        {"note", [](auto& v) { v.SetNote("x"); }, userfield::kNote, 0},
        {"address",
         [](auto& v) {
             v.SetAddress({"1", "2", "3", "4", "5", "6", "7"});
         },
         userfield::kAddressBlock, 0},
        {"class 5", [](auto& v) { v.SetClass(5, {}); }, {0x19A, 6}, 0},
        {"expiration", [](auto& v) { v.SetExpiration({}); }, userfield::kExpiration, 0},
        {"caller number", [](auto& v) { v.SetTotalCallerNumber(0); }, {0x07E, 2}, 0},
        {"out-of-range indexes",
         [](auto& v) {
             // Each index is one past the last valid one. Previous logons count from 0, so 9 is
             // already outside. The setters must ignore such calls, or they would write into a
             // neighbouring field.
             v.SetClass(10, {});
             v.SetBoard(65, false);
             v.SetCls(7, 0);
             v.SetAuthFlags(5, 0);
             v.SetPreviousLogon(9, {});
         },
         {0, 0},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserRecord r;
        // All bits start set, so a cleared bit or a written zero stands out anywhere in the
        // record.
        r.bytes.fill(0xFF);
        row.edit(r.View());
        for (size_t i = 0; i < kUserRecordSize; ++i) {
            const bool inField = i >= row.field.offset && i < size_t{row.field.offset} + row.field.size;
            if (!inField) {
                // The caller number spans two separate words.
                if (row.field.offset == 0x07E && row.field.size == 2 && (i == 0x9F || i == 0xA0)) {
                    // These two bytes hold the high word of the caller number, which one offset
                    // and size can't describe together with the low word at 0x07E.
                    continue;
                }
                ASSERT_EQ(r.bytes[i], 0xFF) << "byte 0x" << std::hex << i;
            } else if (i == row.field.offset && row.untouchedBits != 0) {
                // Checked for the flag rows only; for a row with 0 here the test looks solely at
                // the bytes outside the field.
                EXPECT_EQ(r.bytes[i], row.untouchedBits);
            }
        }
    }
}

// Boards 1-32 are at 0x07C-0x07F, 33-56 at 0x09F-0x0A1 and 57-64 at 0x0F1. Inside a byte the mask
// is 0x80 shifted right by (board - 1) % 8: board 56 gives a shift of 7 and so 0x01.
TEST(UserRecordBoards, BoardsMapToScatteredBytesFirstBoardAtBitSeven) {
    struct Row {
        int board;
        size_t offset;
        uint8_t mask;
    };
    const Row rows[] = {{1, 0x07C, 0x80},  {8, 0x07C, 0x01},  {9, 0x07D, 0x80},  {32, 0x07F, 0x01},
                        {33, 0x09F, 0x80}, {56, 0x0A1, 0x01}, {57, 0x0F1, 0x80}, {64, 0x0F1, 0x01}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.board);
        UserRecord r;
        r.View().SetBoard(row.board, true);
        for (size_t i = 0; i < kUserRecordSize; ++i) {
            // Going over the whole record proves that one board sets exactly one bit.
            ASSERT_EQ(r.bytes[i], i == row.offset ? row.mask : 0) << "byte 0x" << std::hex << i;
        }
        EXPECT_TRUE(std::as_const(r).View().Board(row.board));
    }
}

// Both words lie on bytes that also hold board flags: 0x07E-0x07F are boards 17-32 and 0x09F-0x0A0
// are boards 33-48. Writing one overwrites the other in the same record.
TEST(UserRecordSysop, CallerNumberIsSplitOverTwoWords) {
    UserRecord r;
    // 70000 is 0x11170, so the low word is 0x1170 and the high word 1.
    r.View().SetTotalCallerNumber(70000);
    EXPECT_EQ(WordAt(r, 0x07E), 0x1170);
    EXPECT_EQ(WordAt(r, 0x09F), 0x0001);
    EXPECT_EQ(std::as_const(r).View().TotalCallerNumber(), 70000u);
}

// Both texts and their two terminators share the 50 bytes. Name is cut to 31 first and From gets
// the rest: 50 - 31 - 2 = 17.
TEST(UserRecordNames, NameAndFromShareFiftyBytes) {
    struct Row {
        const char* name;
        std::string inName, inFrom, wantName, wantFrom;
    };
    const Row rows[] = {
        {"a-z folded, other bytes kept", "j\x94hn doe", "bergen", "J\x94HN DOE", "BERGEN"},
        {"31-character name leaves 17 for From", std::string(31, 'N'), std::string(30, 'f'), std::string(31, 'N'),
         std::string(17, 'F')},
        {"name cut to 31", std::string(40, 'N'), "X", std::string(31, 'N'), "X"},
        {"empty from", "SYSOP", "", "SYSOP", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserRecord r;
        // Stale bytes everywhere, so that the zero check below proves the setter clears the unused
        // room.
        r.bytes.fill(0xEE);
        r.View().SetNameAndFrom(row.inName, row.inFrom);
        const auto v = std::as_const(r).View();
        EXPECT_EQ(v.Name(), row.wantName);
        EXPECT_EQ(v.From(), row.wantFrom);
        // Starts at From's terminator: the two lengths plus one for Name's terminator. With 31 and
        // 17 that is 49, the last byte.
        for (size_t i = row.wantName.size() + row.wantFrom.size() + 1; i < 50; ++i) {
            ASSERT_EQ(r.bytes[i], 0) << i;
        }
    }
}

TEST(UserRecordNames, FromCutToTheRoomLeftByName) {
    UserRecord r;
    const UserRecordView v = r.View();
    v.SetNameAndFrom(std::string(20, 'N'), "");
    // The name stays as it is, and From gets 50 - 20 - 2 = 28 characters.
    EXPECT_TRUE(v.SetFrom(std::string(40, 'f')));
    EXPECT_EQ(v.From(), std::string(28, 'F'));

    // A host-written Name of 48 characters leaves no room: nothing changes.
    std::fill_n(r.bytes.begin(), 48, uint8_t{'N'});
    // These two zeros end Name and an empty From, which uses up all 50 bytes.
    r.bytes[48] = 0;
    r.bytes[49] = 0;
    const UserRecord before = r;
    EXPECT_FALSE(v.SetFrom("X"));
    EXPECT_EQ(r, before);
}

TEST(UserRecordNames, TextsMayComeFromTheRecordItself) {
    UserRecord r;
    const UserRecordView v = r.View();
    v.SetNameAndFrom("ALICE", "TROMSO");
    // Swaps the two texts with arguments taken from the same record. The setter must give the
    // right result even where an argument refers to bytes it is about to overwrite.
    v.SetNameAndFrom(v.From(), v.Name());
    EXPECT_EQ(v.Name(), "TROMSO");
    EXPECT_EQ(v.From(), "ALICE");

    v.SetAddress({"a1", "a2", "city", "st", "zip", "phone", "cntry"});
    AddressTexts texts = v.Address();
    texts[static_cast<size_t>(AddressText::City)] = "Longer city name";
    // The city grows from 4 to 16 characters, which moves the texts behind it 12 bytes on. They
    // must arrive whole although their old places are written over.
    v.SetAddress(texts);
    const AddressTexts after = v.Address();
    EXPECT_EQ(after[0], "a1");
    EXPECT_EQ(after[2], "Longer city name");
    EXPECT_EQ(after[6], "cntry");
}

TEST(UserRecordAddress, PackedBackToBackPhoneBeforeCntryCutAt128) {
    UserRecord r;
    const UserRecordView v = r.View();
    v.SetAddress({"1 Main St", "", "Oslo", "", "0150", "555-1234", "NO"});
    // Joined piece by piece because a zero inside a literal would end it early. An empty text
    // still takes its terminator, and this keeps the later texts in their positions.
    const std::string packed =
        std::string("1 Main St") + '\0' + '\0' + "Oslo" + '\0' + '\0' + "0150" + '\0' + "555-1234" + '\0' + "NO" + '\0';
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[0x100]), packed.size()), packed);
    EXPECT_EQ(r.bytes[0x100 + packed.size()], 0);

    // Seven texts of 30 characters need 217 bytes: only the first 128 are
    // kept, and the fifth text, cut, loses its terminator.
    AddressTexts longTexts;
    const std::string t[] = {std::string(30, 'a'), std::string(30, 'b'), std::string(30, 'c'), std::string(30, 'd'),
                             std::string(30, 'e'), std::string(30, 'f'), std::string(30, 'g')};
    for (size_t i = 0; i < 7; ++i) longTexts[i] = t[i];
    r.bytes.fill(0x55);
    v.SetAddress(longTexts);
    // Four texts with terminators take 4 * 31 = 124 bytes, leaving four for the fifth: it fills
    // 0x17C to 0x17F.
    EXPECT_EQ(r.bytes[0x17F], 'e');
    EXPECT_EQ(r.bytes[0x180], 0x55);  // the host's bytes after the block
    const AddressTexts back = v.Address();
    EXPECT_EQ(back[3], t[3]);
    // With the terminator cut off, reading has to stop at the end of the block instead of running
    // on into the 0x55 bytes. Texts beyond the cut read as empty.
    EXPECT_EQ(back[4], std::string(4, 'e'));
    EXPECT_EQ(back[5], "");
    EXPECT_EQ(back[6], "");
}

TEST(UserRecordValues, InterpretationHelpers) {
    UserRecord r;
    const UserRecordView v = r.View();
    EXPECT_EQ(v.PagingLines(), 23);  // More not set
    v.SetMore(40);
    EXPECT_EQ(v.PagingLines(), 40);

    v.SetExpiration({1, 2, 105});
    // Years count from 1900, so 105 is 2005 and its last two digits are 5.
    EXPECT_EQ(v.Expiration().FullYear(), 2005u);
    EXPECT_EQ(v.Expiration().TwoDigitYear(), 5);

    v.SetPasswordField("        ");
    EXPECT_TRUE(v.IsPasswordBlank());
    // An empty password is padded to eight blanks, so it is stored just like the eight blanks
    // above.
    v.SetPasswordField("");
    EXPECT_TRUE(v.IsPasswordBlank());
    v.SetPasswordField("longer than eight");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[0x32]), 8), "longer t");
    EXPECT_FALSE(v.IsPasswordBlank());

    // Class 0: authorized less remaining, an hour borrowed for the minutes.
    v.SetClass0Authorized({10, 15});
    v.SetClass0Remaining({2, 30});
    // 15 minutes less 30 borrows an hour: 75 - 30 = 45, and 10 - 1 - 2 = 7 hours.
    EXPECT_EQ(v.Class0Used(), (TimeAmount{7, 45}));
    v.SetClass0Remaining({0, 15});
    // Equal minutes need no borrowing, so the hours stay at 10.
    EXPECT_EQ(v.Class0Used(), (TimeAmount{10, 0}));
}

TEST(NewUser, TheRecordsDefaults) {
    const UserRecord r = NewUserRecord("NEW GUY");
    const ConstUserRecordView v = r.View();
    EXPECT_EQ(v.Name(), "NEW GUY");
    // From is one blank, not an empty text.
    EXPECT_EQ(v.From(), " ");
    EXPECT_TRUE(v.IsPasswordBlank());
    EXPECT_EQ(v.TerminalFlags(), 0x40);
    EXPECT_EQ(v.Width(), 80);
    EXPECT_EQ(v.Cls(1), 13);
    EXPECT_EQ(v.Cls(2), 13);
    // Clearing the fields that have defaults must leave an all-zero record, which proves that
    // nothing else was set. A new default in another field has to be added to this list.
    UserRecord zeroed = r;
    for (UserField f : {userfield::kNameFrom, userfield::kPassword, userfield::kTerminalFlags, userfield::kWidth,
                        userfield::kCls1To3}) {
        for (uint16_t i = 0; i < f.size; ++i) zeroed.bytes[f.offset + i] = 0;
    }
    EXPECT_EQ(zeroed, UserRecord{});
}

}  // namespace
}  // namespace kesto
