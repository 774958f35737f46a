// The editor's searches, passes over every record, statistics commands,
// templates and new users, through the whole host stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/memory/ascii.h"
#include "support/terminal_screen.h"
#include "userlog/editor_host.h"
#include "userlog/user_record.h"

namespace kesto::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Followed by Q at the end of the screen, this shows that the full menu was drawn last and was
// waiting when Q came.
constexpr const char* kMenuEnd = "Which one? ";

// Takes the last "UserNumber " on the screen, since earlier records stay in the output. The label
// is 11 characters and the number is right-aligned in the 8 columns after it; stoi skips the
// padding. Gives -1 when no record was shown.
int LastRecordShown(const std::string& screen) {
    size_t at = screen.rfind("UserNumber ");
    if (at == std::string::npos) return -1;
    return std::stoi(screen.substr(at + 11, 8));
}

// Overwrites record n. A failed ASSERT returns from this helper alone, so the calling test carries
// on with the failure recorded.
void Put(EditorHost& h, uint32_t n, const UserRecord& r) {
    auto written = h.Store().WriteRecord(n, r);
    ASSERT_TRUE(written) << written.error;
}

// In a1, bit 7 is the leftmost mask character: 0x80 is X....... and 0xC0 is XX.......
UserRecord User(std::string_view name, uint8_t priv, uint8_t a1) {
    UserRecord r = MakeUser(name, "TOWN");
    r.View().SetPriv(priv);
    r.View().SetAuthFlags(1, a1);
    return r;
}

// Records 1-3: AAB (priv 5, A1 X.......), BOB (priv 0, A1 ........),
// CAB (priv 10, A1 XX......).
void AddSearchUsers(EditorHost& h) {
    // Add appends, so these become records 1 to 3 only on a host made with no users, where the
    // SYSOP record alone is there before them.
    h.Add(User("AAB", 5, 0x80));
    h.Add(User("BOB", 0, 0x00));
    h.Add(User("CAB", 10, 0xC0));
}

TEST(UserlogSearch, FindsTheNextRecordThatPasses) {
    // A2, A3 and A4 at eight characters each, all "either". With the eight typed for A1 that makes
    // the 32 keys of a whole mask search, which starts without a CR.
    const std::string anyMasks = "------------------------";
    struct Row {
        const char* name;
        std::string keys;
        int shown;
    };
    // Each ";" moves on one record first. From record 0, AB is found in AAB (1) and, on
    // continuing, in CAB (3); BOB lacks it. With ";;" the search starts at record 2, so AAB is
    // passed over and CAB is shown. 300 is above the 255 a privilege can hold, so it is refused
    // and the 5 that follows finds record 1.
    const Row rows[] = {
        {"AB finds AAB, the search text folded", "S1ab\r", 1},
        {"Ctrl-L continues after the current record", "S1ab\r\x0c", 3},
        {"Ctrl-L after a later text entry keeps the search text", "S1ab\rMBNEWTOWN\r\x0c", 3},
        {"a search starts after the current record", ";;S1ab\r", 3},
        {"privilege abc searches for 0", "S3abc\r", 2},
        {"privilege 300 asks again", "S3300\r5\r", 1},
        {"a mask bit that must be set", "S2X-------" + anyMasks, 1},
        {"two bits set, A2 all clear", "S2XX------........----------------", 3},
        {"a mask bit that must be clear", "S2.-------" + anyMasks, 2},
        {"backspace takes a mask bit back", "S2X\x08.-------" + anyMasks, 2},
        {"an empty name clears the search: Ctrl-L shows the record", ";S1\r\x0c", 1},
        {"continue without a search shows the record", ";S4", 1},
        {"5 shows the record again", ";;S5", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host for each row, so that no search text, mask or current record is carried over
        // from the row before.
        EditorHost h(0);
        AddSearchUsers(h);
        std::string screen = h.Edit(row.keys + "Q");
        EXPECT_EQ(LastRecordShown(screen), row.shown);
    }
}

TEST(UserlogSearch, NoMatchEndsAtRecordZeroWithTheMenu) {
    EditorHost h(0);
    AddSearchUsers(h);
    std::string screen = h.Edit("S1ZZ\rQ");
    EXPECT_THAT(screen, HasSubstr("Enter search string: ZZ\r\rSearching Userlog ..."));
    EXPECT_THAT(screen, EndsWith(std::string(kMenuEnd) + "Q"));
    // The search only shows records after the current one: record 0 is never a match.
    EditorHost again(0);
    AddSearchUsers(again);
    // The SYSOP record has privilege 255, so it would match if it were tested. Three moves lead to
    // record 3, the last one, which leaves nothing after it to search.
    EXPECT_THAT(again.Edit(";;;S3255\rQ"), EndsWith(std::string(kMenuEnd) + "Q"));
}

TEST(UserlogSearch, TheMenusEchoesAndPrompts) {
    EditorHost h(0);
    AddSearchUsers(h);
    // Three visits to the menu: abort, a privilege search with one refused entry, and a mask
    // search given up by CR after one of its 32 characters.
    std::string screen = h.Edit("S5S3300\r5\rS2X\rQ");
    // The ESC comes straight after the prompt, so here the choice was not echoed before the screen
    // was redrawn; choice 3, checked next, is.
    EXPECT_THAT(screen, HasSubstr("4 - Continue previous search\r5 - Abort search\r\rWhich one? \x1b"));
    EXPECT_THAT(screen, HasSubstr("Which one? 3\rPRIV level to search for? 300\r\rPRIV level to search for? 5"));
    EXPECT_THAT(screen, HasSubstr("\"-\" if may be either set or reset\rA1=X\r? for menu Q"));
}

// Last on long ago or far ahead: old or not whatever today is.
UserRecord LastOn(std::string_view name, uint8_t year, uint8_t statusFlags) {
    UserRecord r = MakeUser(name, "TOWN", statusFlags);
    r.View().SetLastOn(LogonStamp{{6, 15, year}, 10, 30});
    return r;
}

constexpr uint8_t kOld = 80;   // 1980
constexpr uint8_t kNew = 199;  // 2099
// Raw bits of the status byte, because MakeUser stores its argument there unchanged. They must
// agree with StatusFlag::Deleted and StatusFlag::Keep, which the checks read.
constexpr uint8_t kDeleted = 0x40;
constexpr uint8_t kKeep = 0x20;

// Record 0 is old, 1 old, 2 recent but deleted by hand, 3 old with Keep,
// 4 old.
void AddAgingUsers(EditorHost& h) {
    // Without Keep, record 0 can be marked even when the Keep question is answered N, so the pass
    // is seen to start at the SYSOP record. The appended users get numbers 1 to 4 only if the host
    // began with none.
    UserRecord sysop = h.Record(0);
    sysop.View().Set(StatusFlag::Keep, false);
    sysop.View().SetLastOn(LogonStamp{{1, 1, kOld}, 0, 0});
    Put(h, 0, sysop);
    h.Add(LastOn("OLD ONE", kOld, 0));
    h.Add(LastOn("ACTIVE", kNew, kDeleted));
    h.Add(LastOn("KEPT", kOld, kKeep));
    h.Add(LastOn("OLD TWO", kOld, 0));
}

TEST(UserlogAging, MarksOldUsersAndUndeletesActiveOnes) {
    struct Row {
        const char* name;
        const char* keys;
        bool deleted[5];
    };
    // Keys are the days, the Keep answer, the display answer, then one answer for each record
    // asked about. In NYYNQ, record 0 is deleted and record 1 spared; record 2 loses its mark
    // without using up a key, record 3 has Keep, and Q is given at record 4. With C at record 0,
    // records 1 and 4 are marked without a question.
    const Row rows[] = {
        {"Keep answer N", "O1\rnn", {true, true, false, false, true}},
        {"Keep answer Y", "O1\rYN", {true, true, false, true, true}},
        {"shown: Y, N, then Q ends the pass", "O1\rNYYNQ", {true, false, false, false, false}},
        {"shown: C deletes this one and goes on unasked", "O1\rNyc", {true, true, false, false, true}},
        {"0 days changes nothing", "O0\r", {false, false, true, false, false}},
        {"CR at the Keep question changes nothing", "O1\r\r", {false, false, true, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h(0);
        AddAgingUsers(h);
        std::vector<UserRecord> before;
        for (uint32_t n = 0; n < 5; ++n) before.push_back(h.Record(n));
        std::string screen = h.Edit(std::string(row.keys) + "Q");
        for (uint32_t n = 0; n < 5; ++n) {
            SCOPED_TRACE(n);
            UserRecord after = h.Record(n);
            EXPECT_EQ(std::as_const(after).View().Has(StatusFlag::Deleted), row.deleted[n]);
            // With the old Deleted flag put back in the copy, comparing whole records proves that
            // the pass changed nothing else in them.
            after.View().Set(StatusFlag::Deleted, before[n].View().Has(StatusFlag::Deleted));
            EXPECT_EQ(after, before[n]);
        }
    }
}

TEST(UserlogAging, PromptsAndTheShownRecord) {
    EditorHost h(0);
    AddAgingUsers(h);
    // 30 days, N to Keep, Y to display; then N for record 0, N for record 1 and Q at record 4. The
    // last Q leaves the editor.
    std::string screen = h.Edit("O30\rNYNNQQ");
    EXPECT_THAT(screen, HasSubstr("Mark users who have not called in how many days? 30\r"
                                  "Delete users with \"Keep\" protection (Y/N)? N\r"
                                  "Display each record as found (Y/N)? Y\rAging userlog ...\r"));
    EXPECT_THAT(screen, HasSubstr("Name(A): OLD ONE"));
    EXPECT_THAT(screen, HasSubstr("Delete (Y/N/C/Q)? N"));
    // After an N the pass must go on to the next record and not drop back to the command prompt.
    EXPECT_THAT(screen, Not(HasSubstr("Delete (Y/N/C/Q)? N? for menu")));
    EXPECT_THAT(screen, EndsWith(std::string(kMenuEnd) + "Q"));
}

TEST(UserlogGang, SetsAndClearsTheFlagsOfEveryRecord) {
    EditorHost h;
    for (uint32_t n = 0; n < 4; ++n) {
        UserRecord r = h.Record(n);
        // Bases 0x18 to 0x1B have bits 3 and 4 set and bit 7 clear, and differ in bits 0 and 1. A
        // record written with another's flags would therefore be noticed.
        for (int f = 1; f <= 4; ++f) r.View().SetAuthFlags(f, static_cast<uint8_t>(0x18 + n));
        Put(h, n, r);
    }
    // Set: A1 bit 7, A2 bit 0. Cleared: A1 bit 7 (in both masks), A3 bit 3.
    const std::string none = "........";
    // Eight entries of eight characters: the set masks for A1 to A4, then the clear masks in the
    // same order. A full entry ends by itself, so no CR is typed.
    std::string screen =
        h.Edit("AX......." + std::string(".......X") + none + none + "X......." + none + "....X..." + none + "Q");
    EXPECT_THAT(screen, HasSubstr("  A4 = ........\r\rUpdating userlog . . ."));
    for (uint32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const UserRecord r = h.Record(n);
        const auto base = static_cast<uint8_t>(0x18 + n);
        // Bit 7 is clear to begin with, so this holds only if clearing wins over setting: 0x18
        // becomes 0x98 with the set mask and 0x18 again with the clear mask.
        EXPECT_EQ(r.View().AuthFlags(1), base & 0x7F);
        EXPECT_EQ(r.View().AuthFlags(2), base | 0x01);
        // Bit 3 goes and the rest stays: 0x1B becomes 0x13.
        EXPECT_EQ(r.View().AuthFlags(3), base & ~0x08 & 0xFF);
        EXPECT_EQ(r.View().AuthFlags(4), base);
    }
}

TEST(UserlogGang, ACrInAnyEntryChangesNothing) {
    for (int entry = 0; entry < 8; ++entry) {
        SCOPED_TRACE(entry);
        EditorHost h;
        const UserRecord before = h.Record(2);
        // Fills the entries before this one with X and then gives CR. For entry 5 that is 40 X's,
        // all four set masks and one clear mask, and still nothing may be written.
        std::string screen = h.Edit("A" + std::string(static_cast<size_t>(entry) * 8, 'X') + "\rQ");
        EXPECT_THAT(screen, EndsWith("\r? for menu Q"));
        EXPECT_EQ(h.Record(2), before);
    }
}

TEST(UserlogNews, ResetClearsNewsReadOnEveryRecordOnlyOnY) {
    for (const char* answer : {"y", "Y", "n", "x"}) {
        SCOPED_TRACE(answer);
        EditorHost h;
        for (uint32_t n = 0; n < 4; ++n) {
            UserRecord r = h.Record(n);
            // Set on all four records first, so that a reset can be told from a pass that did
            // nothing.
            r.View().Set(StatusFlag::NewsRead, true);
            Put(h, n, r);
        }
        std::string screen = h.Edit(std::string("C") + answer + "Q");
        const bool reset = AsciiUpper(answer[0]) == 'Y';
        for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(h.Record(n).View().Has(StatusFlag::NewsRead), !reset);
        if (reset) {
            EXPECT_THAT(screen, HasSubstr(std::string("flags? ") + answer +
                                          "\rClearing SIGNON2.TXT (News) file read flags ...\r"));
        } else {
            // An answer other than Y is not echoed: the line ends right after the question.
            EXPECT_THAT(screen, HasSubstr("flags? \r? for menu Q"));
        }
    }
}

// The seven values are non-zero and all different, so a zeroed field or two swapped columns show
// up at once.
UserRecord WithStatistics() {
    UserRecord r = MakeUser("COUNTED", "TOWN");
    UserRecordView v = r.View();
    v.SetCallsTotal(11);
    v.SetConnectTimeTotal({12, 13});
    v.SetDownloadedTotal(14);
    v.SetUploadedTotal(15);
    v.SetCalls24h(16);
    v.SetConnectMinutes24h(17);
    v.SetDownloaded24h(18);
    return r;
}

TEST(UserlogZero, EachChoiceZeroesItsFields) {
    // Calls, connect time, downloaded, uploaded (totals), then calls,
    // connect minutes, downloaded (24 hours): which of the seven are zero.
    struct Row {
        char key;
        const char* zeroed;
    };
    // The first three choices are groups (all, totals, 24 hours) and the others take one field
    // each, in column order. The lower-case a checks that the choice is folded.
    const Row rows[] = {{'1', "1111111"}, {'2', "1111000"}, {'3', "0000111"}, {'4', "1000000"}, {'5', "0100000"},
                        {'6', "0010000"}, {'7', "0001000"}, {'8', "0000100"}, {'9', "0000010"}, {'a', "0000001"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EditorHost h(0);
        h.Add(WithStatistics());
        // CR leaves the statistics menu, and the second ";" moves on from the record, which
        // commits the change before the store is read.
        std::string screen = h.Edit(std::string(";Z") + row.key + "\r;Q");
        const UserRecord r = h.Record(1);
        const ConstUserRecordView v = r.View();
        const bool zero[7] = {
            v.CallsTotal() == 0, v.ConnectTimeTotal() == TimeAmount{}, v.DownloadedTotal() == 0, v.UploadedTotal() == 0,
            v.Calls24h() == 0,   v.ConnectMinutes24h() == 0,           v.Downloaded24h() == 0};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(zero[i], row.zeroed[i] == '1') << i;
    }
}

TEST(UserlogZero, ShowsTheStatisticsLinesAndIsUndoneByU) {
    EditorHost h(0);
    h.Add(WithStatistics());
    // U comes before Q, so the zeroed 24-hour download count shown on the screen must not reach
    // the stored record, which still equals the starting one.
    std::string screen = h.Edit(";ZA\rUQ");
    EXPECT_THAT(screen, HasSubstr("Which one (<CR> to quit)? A\r"
                                  "        Calls     Connect Time         Downloaded        Uploaded\r"
                                  "Totals:    11      12 hrs 13 mins          14 bytes        15 bytes\r"
                                  "24 Hrs:    16       0 hrs 17 mins           0 bytes\r"
                                  "\rZero Total Statistics for this user:"));
    EXPECT_EQ(h.Record(1), WithStatistics());
}

TEST(UserlogZero, RefusedWhileTheUserIsLoggedOn) {
    EditorHost h;
    h.LogOn(4, 1);
    h.Scripted().StartLine(4, [](host::LineServices& line) { line.WaitUntil([] { return false; }, 1000); });
    EXPECT_THAT(h.Edit(";Z1Q"),
                HasSubstr("? for menu Z\r*** Cannot Modify this value while user logged on...\r? for menu "));
}

TEST(UserlogCallerNumber, ShowsAndChangesTheSysopRecordsNumber) {
    EditorHost h;
    UserRecord sysop = h.Record(0);
    // Above 65535, so the number has to be kept and shown in more than 16 bits.
    sysop.View().SetTotalCallerNumber(70000);
    Put(h, 0, sysop);
    // The x is no digit and wipes the entry: the two rub-outs below remove 12, and 345 is typed
    // afresh, giving 345 and not 12345.
    std::string screen = h.Edit(";;#12x345\rQ");
    EXPECT_THAT(screen, HasSubstr("#\rCaller number now is    70000, New Number? 12\b \b\b \b"
                                  "345\r"));
    EXPECT_EQ(LastRecordShown(screen), 2);
    EXPECT_EQ(h.Record(0).View().TotalCallerNumber(), 345u);
    // Brings the local copy to the new number, so that the comparison covers the rest of the SYSOP
    // record.
    sysop.View().SetTotalCallerNumber(345);
    EXPECT_EQ(h.Record(0), sysop);
    // CR alone leaves it.
    h.Edit("#\rQ");
    EXPECT_EQ(h.Record(0).View().TotalCallerNumber(), 345u);
}

// Binary mode keeps the line ends as the test wrote them, CR LF or LF alone, since templates with
// both are tried.
void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(UserlogTemplate, AppliesAFileFoundAsGivenOrAlongTheSearchPath) {
    ScriptedHostOptions options;
    // Directories are separated by semicolons. C:\NONE is not created, so the lookup has to get
    // past it to reach C:\TMPL.
    options.settings.vornPath = "C:\\NONE;C:\\TMPL";
    EditorHost h(3, options);
    const std::filesystem::path c = h.Scripted().DriveDir('C').Path();
    WriteFile(c / "USER1.TMP", "Here as given\r\n(P)=20\r\n(E)=60\r\n");
    WriteFile(c / "TMPL" / "USERA.TMP", "(W)=40\n(T)=K\n");
    // Record 1 takes USER1.TMP, found directly, and record 2 takes USERA.TMP from the second
    // directory, with the typed a folded. Moving on after each commits it.
    std::string screen = h.Edit(";T1;Ta;Q");
    EXPECT_THAT(screen, HasSubstr("T\rWhich Template to use? 1\x1b[2J"));
    EXPECT_EQ(h.Record(1).View().Priv(), 20);
    EXPECT_EQ(h.Record(1).View().MinPerCall(), 60);
    EXPECT_EQ(h.Record(2).View().Width(), 40);
    EXPECT_TRUE(h.Record(2).View().Has(StatusFlag::Keep));
}

TEST(UserlogTemplate, ErrorsAndEmptyFilesEndAtThePrompt) {
    struct Row {
        const char* name;
        const char* file;  // null: none
        const char* shows;
    };
    const Row rows[] = {
        {"no such template", nullptr, "Which Template to use? 9\r\r*** "},
        {"a missing template is named", nullptr,
         "\r\r*** File Not Found - USER9.TMP    \r\r- Press Any Key -\r? for menu Q"},
        {"a format error", "(W)=33\r\n(P)=256\r\n", "9\r*** Template Format Error, Press Any Key\r? for menu Q"},
        {"no entries", "only a comment\r\n", "Which Template to use? 9\r? for menu Q"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h;
        const UserRecord before = h.Record(1);
        if (row.file != nullptr) WriteFile(h.Scripted().DriveDir('C').Path() / "USER9.TMP", row.file);
        // The x answers "Press Any Key" in the error rows. With no entries there is no such
        // question, and the x leaves nothing on the screen before Q.
        std::string screen = h.Edit(";T9xQ");
        EXPECT_THAT(screen, HasSubstr(row.shows));
        // What came before the error stays, to be committed on moving on or undone.
        const bool formatError = row.file != nullptr && std::string_view(row.file).find("256") != std::string::npos;
        // 256 is one more than a privilege can hold, but the width on the line before has already
        // been applied, and Q stores it.
        EXPECT_EQ(h.Record(1).View().Width(), formatError ? 33 : before.View().Width());
    }
    EditorHost h;
    WriteFile(h.Scripted().DriveDir('C').Path() / "USER9.TMP", "(W)=33\r\n(P)=256\r\n");
    // The same template with U before Q: the width goes back to the 80 that MakeUser gave.
    h.Edit(";T9xUQ");
    EXPECT_EQ(h.Record(1).View().Width(), 80);
}

TEST(UserlogAddUser, AddsARecordWithTheDefaultsAndShowsIt) {
    // Records 0 to 99 exist, so the new user becomes number 100 and the count 101.
    EditorHost h(99);
    std::string screen = h.Edit("+new guy\rQ");
    EXPECT_THAT(screen, HasSubstr("+\rName of User to Add (CR to abort): new guy\r"));
    EXPECT_EQ(LastRecordShown(screen), 100);
    EXPECT_EQ(h.Store().RecordCount(), 101u);
    EXPECT_EQ(h.Record(100), NewUserRecord("NEW GUY"));
    EXPECT_THAT(screen, HasSubstr("Name(A): NEW GUY"));
    EXPECT_THAT(screen, HasSubstr("(L)F=Y"));
    EXPECT_THAT(screen, HasSubstr("CL(S)=13,13,0,0,0,0"));
}

TEST(UserlogAddUser, ADuplicateOrAnEmptyNameWritesNothing) {
    // User2 differs from the stored USER2 only in case and still counts as a duplicate. An
    // unchanged file size shows that no record was appended.
    for (const char* keys : {"+User2\rQ", "+\rQ"}) {
        SCOPED_TRACE(keys);
        EditorHost h;
        const auto size = h.Store().SizeBytes();
        std::string screen = h.Edit(keys);
        if (keys[1] != '\r')
            EXPECT_THAT(screen, HasSubstr("User2\r\r*** Duplicate of existing name, cannot add ***\r\r? for menu Q"));
        else
            EXPECT_THAT(screen, HasSubstr("(CR to abort): \r\r? for menu Q"));
        EXPECT_EQ(h.Store().SizeBytes(), size);
    }
}

TEST(UserlogScreens, ZeroStatisticsAndTheAgingQuestionAsPictured) {
    ScriptedHostOptions options;
    options.terminalFlags = 0x42;  // ANSI and line feeds
    struct Row {
        const char* name;
        const char* keys;
        const char* picture;
    };
    // The keys stop at a question, so each picture is what stands on the terminal while it waits.
    // After choice 6 only the download total has gone from 14 to 0.
    const Row rows[] = {
        {"zero statistics after choice 6", ";Z6",
         R"(7 - Zero Total Upload Bytes
8 - Zero 24 Hr Calls
9 - Zero 24 Hr Connect Time
A - Zero 24 Hr Download Bytes

Which one (<CR> to quit)? 6
        Calls     Connect Time         Downloaded        Uploaded
Totals:    11      12 hrs 13 mins           0 bytes        15 bytes
24 Hrs:    16       0 hrs 17 mins          18 bytes

Zero Total Statistics for this user:

1 - Zero all Statistics (4-A)
2 - Zero Total Statistics Only (4-7)
3 - Zero 24 Hr Statistics Only (8-A)
4 - Zero Total Calls
5 - Zero Total Connect Time
6 - Zero Total Download Bytes
7 - Zero Total Upload Bytes
8 - Zero 24 Hr Calls
9 - Zero 24 Hr Connect Time
A - Zero 24 Hr Download Bytes

Which one (<CR> to quit)?
)"},
        {"aging shows each old record: the SYSOP record first", "O1\rNY",
         R"(Name(A): SYSOP                          (R)     (F)     UserNumber        0
From(B): LOCAL
Password(C):                                       Last On: 01/01/80  00:00
Note(*): System operator

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 255        (W)idth= 80  (M)ore= 24      Min Per Call(E)   255
   A(1)=XXXXXXXX       (N)ulls= 0                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H)99999999
   A(3)=XXXXXXXX       (L)F=Y          (U)C=N       Calls/24hr(J)     255
   A(4)=XXXXXXXX       CL(S)=13,13,0,0,0,0

Delete (Y/N/C/Q)?
)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorHost h(0, options);
        h.Add(WithStatistics());
        // COUNTED is already record 1, so the aging users become 2 to 5 here. Record 0 is made old
        // as before and is the first one asked about.
        AddAgingUsers(h);
        std::string picture = ScreenPicture(h.Edit(row.keys));
        while (picture.ends_with("\n\n")) picture.pop_back();
        EXPECT_EQ(picture, row.picture);
    }
}

}  // namespace
}  // namespace kesto::testing
