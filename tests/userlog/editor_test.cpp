// The userlog editor's command loop: navigation, toggles, undo, quit, the
// lock, live copies and a userlog that is damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "frame/module_header.h"
#include "userlog/editor_host.h"

namespace kesto::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The record number of the last record screen sent.
int LastRecordShown(const std::string& screen) {
    // The screen text holds what was sent from the start, so the search runs from the end to reach
    // the latest record. The label with its space is 11 characters long, and the number is
    // right-aligned in the 8 after it; stoi skips the leading blanks.
    size_t at = screen.rfind("UserNumber ");
    if (at == std::string::npos) return -1;
    return std::stoi(screen.substr(at + 11, 8));
}

constexpr const char* kMenuEnd = "Which one? ";

TEST(UserlogEditor, NavigationWrapsAndStops) {
    struct Row {
        const char* name;
        const char* keys;
        int shown;
    };
    // A default host holds records 0 to 3 and the editor starts on record 0. Four times ;
    // therefore goes 1, 2, 3 and back to 0, and G with too high a number stops at 3. The backspace
    // row has its literal split because \x08 would otherwise take the digit 1 into the escape.
    const Row rows[] = {
        {"forward from the last record shows record 0", ";;;;", 0},
        {"backward from record 0 shows the last", "-", 3},
        {"G past the end shows the last record", "G99999999\r", 3},
        {"G to a record", "G2\r", 2},
        {"G erases with backspace",
         "G3\x08"
         "1\r",
         1},
        {"N finds the next unreviewed", "N", 1},
        {"CR shows the current record", "\r", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h;
        std::string screen = h.Edit(std::string(row.keys) + "Q");
        EXPECT_EQ(LastRecordShown(screen), row.shown);
        EXPECT_EQ(h.Lock(), 0);
    }
}

TEST(UserlogEditor, GoToWithCrAloneGoesBackToThePrompt) {
    EditorHost h;
    std::string screen = h.Edit("G\rQ");
    EXPECT_THAT(screen, HasSubstr("---> Go to Record #? \r? for menu Q"));
}

TEST(UserlogEditor, NextPastTheLastReviewedEndsAtTheMenuOnRecordZero) {
    EditorHost h(0);
    // 0x10 is the bit that R toggles, so these three count as reviewed and N finds nothing to stop
    // at. It then sends the menu and no record, hence the -1 below.
    for (int i = 1; i <= 3; ++i) h.Add(MakeUser("R" + std::to_string(i), "X", 0x10));
    std::string screen = h.Edit("NQ");
    EXPECT_THAT(screen, EndsWith(std::string(kMenuEnd) + "Q"));
    EXPECT_EQ(LastRecordShown(screen), -1);
}

TEST(UserlogEditor, TogglesFlipTheirBitAndAreCommittedOnMoving) {
    struct Row {
        const char* key;
        uint16_t offset;
        uint8_t mask;
    };
    const Row rows[] = {
        {"R", userfield::kStatusFlags.offset, 0x10}, {"D", userfield::kStatusFlags.offset, 0x40},
        {"K", userfield::kStatusFlags.offset, 0x20}, {"F", userfield::kStatusFlags.offset, 0x01},
        {"I", userfield::kListFlags.offset, 0x80},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EditorHost h;
        UserRecord before = h.Record(1);
        h.Edit(std::string(";") + row.key + ";Q");
        UserRecord after = h.Record(1);
        EXPECT_EQ(after.bytes[row.offset], before.bytes[row.offset] ^ row.mask);
        // With the toggled byte put back the two records must be equal, which proves that no other
        // byte was touched.
        after.bytes[row.offset] = before.bytes[row.offset];
        EXPECT_EQ(after, before);
    }
}

TEST(UserlogEditor, DeletedIsRefusedOnTheSysopRecordReviewedIsNot) {
    EditorHost h;
    UserRecord sysop = h.Record(0);
    std::string screen = h.Edit("DRQ");
    EXPECT_THAT(screen, HasSubstr("*** This command illegal on SYSOP record ***\r\r? for menu "));
    // D is turned away, yet the session goes on and R is stored for the same record. A difference
    // of 0x40 would mean that D got through.
    EXPECT_EQ(h.Record(0).bytes[userfield::kStatusFlags.offset], sysop.bytes[userfield::kStatusFlags.offset] ^ 0x10);
}

TEST(UserlogEditor, UndoDropsTheChangesAndQuitCommits) {
    EditorHost h;
    UserRecord before = h.Record(1);
    h.Edit(";RKUQ");
    EXPECT_EQ(h.Record(1), before);
    // The second session starts again from record 0 with the flags still 0. Q commits without a
    // move: 0x10 from R and 0x20 from K make 0x30.
    h.Edit(";RKQ");
    EXPECT_EQ(h.Record(1).bytes[userfield::kStatusFlags.offset], 0x30);
}

TEST(UserlogEditor, PublicAccountOnlyWithTheNewestLayout) {
    for (uint8_t version : {uint8_t{0xC1}, uint8_t{0xC3}}) {
        SCOPED_TRACE(version);
        ScriptedHostOptions options;
        options.settings.hostVersion = version;
        EditorHost h(3, options);
        std::string screen = h.Edit("?;PQ");
        // Of the two versions 0xC3 has the P command. Under 0xC1 the menu lacks its line and the
        // key must leave bit 0x40 clear.
        bool variant2 = version == 0xC3;
        EXPECT_EQ(screen.find("P = Toggle \"Public Account\" (P)") != std::string::npos, variant2);
        EXPECT_EQ((h.Record(1).bytes[userfield::kListFlags.offset] & 0x40) != 0, variant2);
    }
}

TEST(UserlogEditor, LevelsCycleThroughTheFourLayouts) {
    EditorHost h;
    // CR draws the record at level 0, then the four L go to 1, 2, 3 and back to 0. The three texts
    // in the loop stand for levels 1, 2 and 3. The Authorization heading would be missing if the
    // cycle had stayed at level 3.
    std::string screen = h.Edit("\rLLLLQ");
    for (const char* block : {"SYFGS(Q)=", "Cls Time Authorized", "Addr1(!):"}) EXPECT_THAT(screen, HasSubstr(block));
    EXPECT_THAT(screen.substr(screen.rfind("UserNumber")), HasSubstr("Authorization"));
}

TEST(UserlogEditor, ASecondLineIsRefusedWithTheHoldersNumber) {
    EditorHost h;
    h.Type(12, "Q", 50);
    h.Scripted().RunModule(12, "/U");
    h.Scripted().StartLine(3, [&h](host::LineServices& line) {
        line.WaitUntil([] { return false; }, 10);
        h.Host().RunModule(line, "/U");
        uint8_t flags = h.Host().Memory().Byte(FarPtr{header::kStatusFlags, h.Host().Map().ModuleSegment()});
        EXPECT_NE(flags & header::kStatusRefused, 0);
    });
    h.Scripted().Run();
    EXPECT_THAT(h.Scripted().Screen(3),
                EndsWith("*** Only One line at a time may Edit Userlog. Line  12 is now Editing it...\r"));
    EXPECT_EQ(h.Lock(), 0);
}

// A scripted session dropped at each of its keys: the lock is free and the
// file holds exactly what was committed before the drop.
TEST(UserlogEditor, ADropAtAnyKeyFreesTheLockAndKeepsTheCommits) {
    // Toggles and a field change, each committed only when the editor moves on.
    const std::string keys = ";R;KU-FD;MP9\r-Q";
    struct Row {
        size_t keysBeforeDrop;
        uint8_t record1Flags;
        uint8_t record2Priv;
    };
    std::vector<Row> rows;
    for (size_t k = 0; k < keys.size(); ++k) {
        // Keys are counted from 0. The ; at 2 commits R, so from three keys on record 1 holds
        // 0x10. K on record 2 is undone by U. F and D on record 1 add 0x01 and 0x40, committed by
        // the ; at 8, which gives 0x51 from nine keys on. Priv 9 reaches the file with the - at
        // 13, so it needs 14 keys.
        const uint8_t flags = k < 3 ? 0x00 : k < 9 ? 0x10 : 0x51;
        rows.push_back({k, flags, static_cast<uint8_t>(k < 14 ? 0 : 9)});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keysBeforeDrop);
        EditorHost h;
        for (size_t i = 0; i < row.keysBeforeDrop; ++i) h.Scripted().Type(1, keys.substr(i, 1), 10 * (i + 1));
        // The drop comes 15 after the last key typed, which leaves the editor time to handle that
        // key: three keys arrive at 10, 20 and 30 and the drop is at 45.
        h.Scripted().DropAt(1, 10 * (row.keysBeforeDrop + 1) + 5);
        h.Scripted().RunModule(1, "/U");
        h.Scripted().Run();
        EXPECT_TRUE(h.Scripted().Aborted(1));
        EXPECT_EQ(h.Lock(), 0);
        EXPECT_EQ(h.Record(1).bytes[userfield::kStatusFlags.offset], row.record1Flags);
        EXPECT_EQ(h.Record(2).bytes[userfield::kStatusFlags.offset], 0x00);
        EXPECT_EQ(h.Record(2).View().Priv(), row.record2Priv);
    }
}

TEST(UserlogEditor, ToggleOnALoggedOnUserReachesTheLiveCopyAndTheFileAtOnce) {
    // Under every host layout: the older ones keep the caller contexts at
    // fixed places.
    for (uint8_t version : {uint8_t{0xC3}, uint8_t{0xC1}}) {
        SCOPED_TRACE(version);
        ScriptedHostOptions options;
        options.settings.hostVersion = version;
        EditorHost h(3, options);
        h.LogOn(5, 2);
        h.Scripted().StartLine(5, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
        // The editor stays on the record: nothing after the toggle commits.
        h.Type(1, ";;RU");
        h.Scripted().RunModule(1, "/U");
        h.Scripted().Run();
        std::string screen = h.Scripted().Screen(1);
        EXPECT_THAT(screen, HasSubstr("    ---> User Now Logged on to Line 05!"));
        EXPECT_THAT(screen, HasSubstr("*** Can't Undo when user is logged on..."));
        EXPECT_EQ(h.LiveCopy(5).bytes[userfield::kStatusFlags.offset], 0x10);
        EXPECT_EQ(h.Record(2).bytes[userfield::kStatusFlags.offset], 0x10);
    }
}

TEST(UserlogEditor, ACallerWithoutAnsiGetsAFormFeedBeforeTheRecord) {
    ScriptedHostOptions options;
    options.terminalFlags = 0;
    EditorHost h(3, options);
    EXPECT_THAT(h.Edit(";Q"), HasSubstr(";\fName(A): USER1"));
}

TEST(UserlogEditor, CommitsReachTheSecurityBlockOfTheLoggedOnUser) {
    EditorHost h;
    h.LogOn(4, 1);
    h.Scripted().StartLine(4, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
    h.Type(1, ";MP300\rM1XX......Q");
    h.Scripted().RunModule(1, "/U");
    h.Scripted().Run();
    EXPECT_EQ(h.LiveCopy(4).View().Priv(), 44);
    // Priv is one byte, so 300 becomes 300 - 256 = 44, and XX...... sets the two top bits of A1,
    // 0xC0. The block starts with Priv and A1; its other three bytes stay 0.
    EXPECT_EQ(h.SecurityBlock(4), (std::array<uint8_t, 5>{44, 0xC0, 0, 0, 0}));
    EXPECT_EQ(h.Record(1).View().Priv(), 44);
}

TEST(UserlogEditor, TheLastOfTwoLinesOnOneUserCounts) {
    EditorHost h;
    h.LogOn(3, 1);
    h.LogOn(6, 1);
    UserRecord later = h.LiveCopy(6);
    later.View().SetNote("line six");
    h.Host().Memory().Write(h.Host().Map().CallerRecord(6), later.bytes);
    for (int line : {3, 6})
        h.Scripted().StartLine(line, [](host::LineServices& l) { l.WaitUntil([] { return false; }, 1000); });
    std::string screen = h.Edit(";Q");
    EXPECT_THAT(screen, HasSubstr("Note(*): line six"));
    EXPECT_THAT(screen, HasSubstr("Logged on to Line 06!"));
}

TEST(UserlogEditor, ARecordWithoutANameIsNoCallersLiveCopy) {
    EditorHost h(0);
    h.Add(MakeUser("", ""));
    // Record 1 has an empty name, so this logon must not count as a match. The edit is handled
    // like that of an idle user and reaches the file.
    h.LogOn(3, 1);
    h.Scripted().StartLine(3, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
    std::string screen = h.Edit(";MP7\rQ");
    EXPECT_THAT(screen, Not(HasSubstr("Logged on to Line")));
    EXPECT_EQ(h.Record(1).View().Priv(), 7);
}

TEST(UserlogEditor, AUserWhoLogsOnWhileChangesWaitWinsWithTheLiveCopy) {
    EditorHost h;
    h.Type(1, ";R");
    h.Type(1, "\rQ", 100);
    h.Scripted().StartLine(7, [&h](host::LineServices& line) {
        line.WaitUntil([] { return false; }, 50);
        // R is waiting uncommitted on record 1 at this point. The logon makes a live copy without
        // that bit, and when the keys at 100 arrive the live copy replaces the waiting change, so
        // the file keeps 0x00.
        h.LogOn(7, 1);
        line.WaitUntil([] { return false; }, 1000);
    });
    h.Scripted().RunModule(1, "/U");
    h.Scripted().Run();
    EXPECT_EQ(h.Record(1).bytes[userfield::kStatusFlags.offset], 0x00);
}

TEST(UserlogEditor, DamagedUserlogsShowAndEditWithoutACrash) {
    EditorHost h;
    {
        std::ofstream file(h.UserlogPath(), std::ios::binary | std::ios::app);
        std::mt19937 random(7);
        // Two whole records of noise and a tail of 100 bytes. The inner scope closes the file
        // before the store reads it.
        for (int i = 0; i < 2 * 512 + 100; ++i) file.put(static_cast<char>(random()));
    }
    EXPECT_EQ(h.Store().RecordCount(), 6u);
    // The records are now 0 to 5. The first - wraps to 5 and the second goes to 4; four times ;
    // then leads over 5, 0 and 1 to record 2, which gets the new From. The tail is not counted as
    // a record and stays in the file.
    std::string screen = h.Edit("-LLLL-\rLLL;;;;MBNEW\rQ");
    EXPECT_EQ(LastRecordShown(screen), 2);
    EXPECT_EQ(h.Lock(), 0);
    EXPECT_EQ(h.Store().SizeBytes(), 6u * 512 + 100);
}

TEST(UserlogEditor, AFailedWriteEndsTheEditorWithItsReportAndFreesTheLock) {
    EditorHost h;
    // Record 3 is changed; then the userlog shrinks under it, so the commit
    // cannot be written.
    h.Type(1, ";;;R");
    h.Type(1, ";xQ", 100);
    h.Scripted().StartLine(2, [&h](host::LineServices& line) {
        line.WaitUntil([] { return false; }, 50);
        // Records 0 and 1 are left while the change to record 3 still waits. The ; at 100 tries to
        // commit it, and the x answers the key prompt after the report.
        std::filesystem::resize_file(h.UserlogPath(), 2 * 512);
    });
    h.Scripted().RunModule(1, "/U");
    h.Scripted().Run();
    std::string screen = h.Scripted().Screen(1);
    EXPECT_THAT(screen, EndsWith(";\r\r*** Access Denied\r\r- Press Any Key -"));
    EXPECT_FALSE(h.Scripted().Aborted(1));
    EXPECT_EQ(h.Lock(), 0);
}

TEST(UserlogEditor, TheWhoIsOnKeyRunsTheHostsListThenThePrompt) {
    EditorHost h;
    int runs = 0;
    h.Host().hostFunctions = [&runs](host::LineServices&, uint16_t function, std::string_view parameter) {
        runs += function == 50 && parameter == "/0";
        return true;
    };
    EXPECT_THAT(h.Edit("*Q"), HasSubstr("*\r\r? for menu Q"));
    EXPECT_EQ(runs, 1);
}

TEST(UserlogEditor, AnEmptyUserlogEndsTheEditorWithTheReadError) {
    EditorHost h;
    std::filesystem::resize_file(h.UserlogPath(), 0);
    std::string screen = h.Edit("x");
    EXPECT_THAT(screen, HasSubstr("*** Read Fault\r\r- Press Any Key -"));
    EXPECT_EQ(h.Lock(), 0);
}

TEST(UserlogEditor, KeysTypedDuringOutputAreTakenInOrder) {
    // A lower-case letter does not cut the menu short, and the command key
    // after it is not taken before it: the menu is sent whole, then both.
    EditorHost h;
    h.Scripted().Type(1, "xL");
    h.Type(1, "Q", 10);
    h.Scripted().RunModule(1, "/U");
    h.Scripted().Run();
    std::string screen = h.Scripted().Screen(1);
    EXPECT_THAT(screen, HasSubstr(kMenuEnd));
    // Searching from the end of the menu on proves the order: L is echoed and the screen cleared
    // after the menu is complete.
    EXPECT_THAT(screen.substr(screen.find(kMenuEnd)), HasSubstr("L\x1b[2J"));
    // The capital letter alone does cut it short.
    EditorHost cut;
    cut.Scripted().Type(1, "L");
    cut.Type(1, "Q", 10);
    cut.Scripted().RunModule(1, "/U");
    cut.Scripted().Run();
    EXPECT_THAT(cut.Scripted().Screen(1), Not(HasSubstr(kMenuEnd)));
}

}  // namespace
}  // namespace kesto::testing
