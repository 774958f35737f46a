// The "M" command's field keys: what each stores, the limits and refusals,
// and the flag entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "userlog/editor_host.h"

namespace kesto::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(FieldKeys, EachFormStoresWhatWasTyped) {
    using Check = std::function<void(ConstUserRecordView)>;
    struct Row {
        const char* name;
        const char* keys;  // on record 1, then Q
        Check check;
    };
    const std::string from40(40, 'f');
    // Numbers too large for their field wrap: 300 becomes 44 in one byte and 70000 becomes 4464 in
    // two, while More is held at 23. In a flag entry the first key is the top bit; X or x sets a
    // bit and . or - clears it, so .X-x.-.X is 01010001, 0x51. Class 0 gets its remaining time
    // along with the authorized time, whereas classes 1 and 7 end with none used. The key 1 means
    // A1 at level 0 and class 1 at level 2.
    const Row rows[] = {
        {"Priv 300 stores 44", "MP300\r", [](auto r) { EXPECT_EQ(r.Priv(), 44); }},
        {"More 0 stores 0", "MM0\r", [](auto r) { EXPECT_EQ(r.More(), 0); }},
        {"More 24 stores 23", "MM24\r", [](auto r) { EXPECT_EQ(r.More(), 23); }},
        {"Width", "MW132\r", [](auto r) { EXPECT_EQ(r.Width(), 132); }},
        {"Nulls", "MN5\r", [](auto r) { EXPECT_EQ(r.Nulls(), 5); }},
        {"Min Per Call", "ME90\r", [](auto r) { EXPECT_EQ(r.MinPerCall(), 90); }},
        {"Expert takes the whole byte", "MX243\r", [](auto r) { EXPECT_EQ(r.ExpertByte(), 243); }},
        {"Min Per 24hr has no limit of 1440", "MF2000\r", [](auto r) { EXPECT_EQ(r.MinPer24h(), 2000); }},
        {"Calls/24hr", "MJ7\r", [](auto r) { EXPECT_EQ(r.CallsPer24h(), 7); }},
        {"Bytes/24hr in 32 bits", "MH99999999\r", [](auto r) { EXPECT_EQ(r.BytesPer24h(), 99999999u); }},
        {"Last Msg Read", "MR1234\r", [](auto r) { EXPECT_EQ(r.LastMsgRead(), 1234); }},
        {"Net Mail Credit and Debit", "MY250\rMZ70000\r",
         [](auto r) {
             EXPECT_EQ(r.NetMailCredit(), 250);
             EXPECT_EQ(r.NetMailDebit(), 70000 % 65536);
         }},
        {"toggles", "MLMUMGMIMVMK",
         [](auto r) {
             EXPECT_EQ(r.TerminalFlags(), 0x4B);
             EXPECT_EQ(r.StatusFlags(), 0x06);
         }},
        {"A1 from flag keys", "M1XX......", [](auto r) { EXPECT_EQ(r.AuthFlags(1), 0xC0); }},
        {"A4 with backspace", "M4X\x08.X-x.-.X", [](auto r) { EXPECT_EQ(r.AuthFlags(4), 0x51); }},
        {"a flag entry ended by CR stores nothing", "M2X.-X\r", [](auto r) { EXPECT_EQ(r.AuthFlags(2), 0); }},
        {"CLS, six values", "MS1\r2\r3\r4\r5\r300\r",
         [](auto r) {
             for (int n = 1; n <= 5; ++n) EXPECT_EQ(r.Cls(n), n);
             EXPECT_EQ(r.Cls(6), 44);
         }},
        {"board flags, eight groups", "MQX.......................................................X......X",
         [](auto r) {
             EXPECT_TRUE(r.Board(1));
             EXPECT_TRUE(r.Board(57));
             EXPECT_TRUE(r.Board(64));
             EXPECT_FALSE(r.Board(33));
         }},
        {"From upper-cased", "MBnew town\r", [](auto r) { EXPECT_EQ(r.From(), "NEW TOWN"); }},
        {"Note kept as typed", "M*Pays in Cash\r", [](auto r) { EXPECT_EQ(r.Note(), "Pays in Cash"); }},
        {"an address text", "M#Springfield\rM&555\r",
         [](auto r) {
             EXPECT_EQ(r.Address()[size_t(AddressText::City)], "Springfield");
             EXPECT_EQ(r.Address()[size_t(AddressText::Phone)], "555");
         }},
        {"class 0: authorized and remaining", "M010\r15\r",
         [](auto r) {
             EXPECT_EQ(r.Class0Authorized(), (TimeAmount{10, 15}));
             EXPECT_EQ(r.Class0Remaining(), (TimeAmount{10, 15}));
         }},
        {"class 7: authorized, used back to 0", "M75\r30\r",
         [](auto r) {
             EXPECT_EQ(r.Class(7), (ClassTime{{5, 30}, {0, 0}}));
         }},
        {"key 1 at level 2 is class 1", "LLM12\r3\r",
         [](auto r) {
             EXPECT_EQ(r.Class(1), (ClassTime{{2, 3}, {0, 0}}));
             EXPECT_EQ(r.AuthFlags(1), 0);
         }},
        {"expiration date", "MD12\r31\r105\r",
         [](auto r) {
             EXPECT_EQ(r.Expiration(), (RecordDate{12, 31, 105}));
         }},
        {"empty text entries change nothing", "MB\rM*\rM!\r", [](auto r) { EXPECT_EQ(r.From(), "TOWN1"); }},
        {"lower-case keys select fields", "mp9\r", [](auto r) { EXPECT_EQ(r.Priv(), 9); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h;
        // The ; goes to record 1 and Q commits what the keys changed there, so the check can read
        // it back from the file.
        h.Edit(std::string(";") + row.keys + "Q");
        const UserRecord after = h.Record(1);
        row.check(after.View());
        EXPECT_EQ(h.Lock(), 0);
    }
}

TEST(FieldKeys, FromIsCutToTheRoomNameLeaves) {
    EditorHost h(0);
    h.Add(MakeUser("TWENTY CHARACTERS AB", "X"));
    // Name and From share 48 characters: a Name of 20 leaves 28, so 28 of the 40 typed are stored,
    // in upper case.
    h.Edit(";MB" + std::string(40, 'q') + "\rQ");
    EXPECT_EQ(h.Record(1).View().From(), std::string(28, 'Q'));
}

TEST(FieldKeys, RefusalsChangeNothing) {
    struct Row {
        const char* name;
        const char* keys;
        const char* text;
    };
    const Row rows[] = {
        {"the Name", ";MA", "\r*** Cannot Change Name while system is running...\r\r? for menu "},
        {"board flags on the SYSOP record", "MQ", "\r*** This command illegal on SYSOP record ***\r\r? for menu "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h;
        UserRecord before[2] = {h.Record(0), h.Record(1)};
        // The X would be the first flag if the board form had opened. After a refusal it must
        // change nothing either.
        std::string screen = h.Edit(std::string(row.keys) + "XQ");
        EXPECT_THAT(screen, HasSubstr(row.text));
        EXPECT_EQ(h.Record(0), before[0]);
        EXPECT_EQ(h.Record(1), before[1]);
    }
}

TEST(FieldKeys, ValuesOfALoggedOnUserAreRefusedWhereTheyMustBe) {
    // These are Last Msg Read, the class 0 times, the board flags and, at level 2, the class 1
    // times. The file is compared with a copy taken before the session, so no part of a refused
    // entry may reach it.
    for (const char* keys : {"MR5\r", "M05\r5\r", "MQX", "LLM15\r"}) {
        SCOPED_TRACE(keys);
        EditorHost h;
        h.LogOn(2, 1);
        h.Scripted().StartLine(2, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
        UserRecord before = h.Record(1);
        std::string screen = h.Edit(std::string(";") + keys + "Q");
        EXPECT_THAT(screen, HasSubstr("\r*** Cannot Modify this value while user logged on...\r? for menu "));
        EXPECT_EQ(h.Record(1), before);
    }
}

TEST(FieldKeys, CrAtTheMinutesKeepsTheHoursOnScreenUnmarked) {
    EditorHost h;
    UserRecord before = h.Record(1);
    // At level 2 the key 1 means class 1. The 6 and its CR give the hours, the next CR ends the
    // form at the minutes, and the last one draws the record again. The working copy then shows 6
    // hr, but the change was not marked for writing, so Q leaves the file alone.
    std::string screen = h.Edit(";LLM16\r\r\rQ");
    EXPECT_THAT(screen.substr(screen.rfind("UserNumber")), HasSubstr("(1)     6 hr  0 min"));
    EXPECT_EQ(h.Record(1), before);
}

TEST(FieldKeys, PasswordsAreMaskedAndNeverReachTheFileInTheClear) {
    EditorHost h;
    // Three entries in one session: the first finds no password, the second shows eight asterisks
    // for the six characters and blanks the password with CR, and the third stores ab.
    std::string screen = h.Edit(";MCsEcr3t\rMC\rMCab\rQ");
    EXPECT_THAT(screen, HasSubstr("\rCurrently = \rNew value = "));
    EXPECT_THAT(screen, HasSubstr("\rCurrently = ********\rNew value = "));
    EXPECT_EQ(h.Store().CheckPassword(1, "ab"), host::PasswordCheck::Match);
    const UserRecord stored = h.Record(1);
    const auto field = stored.View().PasswordField();
    // The record holds a marker of eight asterisks in place of the password; matching a password
    // goes through the store, as above.
    EXPECT_EQ(std::string(field.begin(), field.end()), "********");
    std::ifstream file(h.UserlogPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(bytes, Not(HasSubstr("sEcr3t")));
    // Filled up to eight characters is how the field would hold ab in the clear. The two letters
    // alone could turn up in the file by chance.
    EXPECT_THAT(bytes, Not(HasSubstr("ab      ")));
}

TEST(FieldKeys, AnEmptyPasswordEntryBlanksThePassword) {
    EditorHost h;
    h.Edit(";MCab\r;Q");
    // ASSERT ends the test here if no password was stored, since blanking one that is not there
    // would prove nothing.
    ASSERT_TRUE(h.Store().HasPassword(1));
    h.Edit(";MC\r;Q");
    EXPECT_FALSE(h.Store().HasPassword(1));
    const UserRecord stored = h.Record(1);
    EXPECT_TRUE(stored.View().IsPasswordBlank());
}

TEST(FieldKeys, APasswordSetForALoggedOnUserLeavesOnlyTheMarkerInTheLiveCopy) {
    EditorHost h;
    h.LogOn(3, 2);
    h.Scripted().StartLine(3, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
    h.Edit(";;MCnewpass\rQ");
    const UserRecord live = h.LiveCopy(3);
    const auto field = live.View().PasswordField();
    // The live copy lies in host memory, so it too gets just the marker, while the store can still
    // check the new password.
    EXPECT_EQ(std::string(field.begin(), field.end()), "********");
    EXPECT_EQ(h.Store().CheckPassword(2, "newpass"), host::PasswordCheck::Match);
}

// A record of random bytes, one field changed through the editor: every
// other byte stays as it was.
TEST(FieldKeys, HostOwnedBytesAreCarriedThrough) {
    std::mt19937 random(2024);
    for (const char* keys : {"MP5\r", "MLMV", "M*x\r", "M!9\r", "LLM35\r6\r"}) {
        SCOPED_TRACE(keys);
        EditorHost h(0);
        UserRecord r;
        // The generator runs on from row to row, so the key sequences meet different bytes, and
        // the fixed seed repeats them in the next run.
        for (uint8_t& b : r.bytes) b = static_cast<uint8_t>(random());
        // The password field is the one part not left random: it holds the marker, as a stored
        // record with a password does.
        r.View().SetPasswordField(host::kPasswordSetMarker);
        h.Add(r);
        h.Edit(std::string(";") + keys + "Q");
        UserRecord after = h.Record(1);
        size_t differing = 0;
        for (size_t i = 0; i < kUserRecordSize; ++i) differing += after.bytes[i] != r.bytes[i];
        // At least one byte must differ, or the loop below would pass for an edit that never took
        // place.
        EXPECT_GE(differing, 1u);
        // Each change stays inside its own field.
        for (const UserField& f : userfield::kAll) {
            bool touched = false;
            for (size_t i = f.offset; i < size_t{f.offset} + f.size; ++i) touched |= after.bytes[i] != r.bytes[i];
            // The list serves the five rows together: Priv for MP, terminal and status flags for
            // ML and MV, Note for M*, the address block for M! and the class times for key 3 at
            // level 2. A field outside it must be unchanged.
            bool allowed = f.offset == userfield::kPriv.offset || f.offset == userfield::kTerminalFlags.offset ||
                           f.offset == userfield::kStatusFlags.offset || f.offset == userfield::kNote.offset ||
                           f.offset == userfield::kAddressBlock.offset || f.offset == userfield::kClassTimes.offset;
            EXPECT_TRUE(allowed || !touched) << "field at " << f.offset;
        }
    }
}

TEST(FieldKeys, ReadFlagByteOnlyTakesItsKeys) {
    EditorHost h;
    // The q, ESC and ? are passed over, and ESC does not end the entry. What counts is X, X and
    // six dots: 11000000, 0xC0.
    h.Edit(";M1qX\x1bX?.......Q");
    EXPECT_EQ(h.Record(1).View().AuthFlags(1), 0xC0);
}

}  // namespace
}  // namespace kesto::testing
