// The prompt and PROMPT, VER, TIME and DATE, and the commands that hand a
// request to the host's menu functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/commands/prompt.h"
#include "shell/paths/dos_calls.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// A DOVORN request that the host accepts ends with this banner, starting with a form feed; a
// refused one prints only its error line.
constexpr char kBanner[] =
    "\fVORN Online Restricted DOS Emulator Version 1.2a...\r"
    "Type EXIT to return to VORN (? for HELP)\r\r";

// Host calls are recorded only after a test calls RecordHostFunctions, and the list keeps growing
// until the test clears it.
class SmallCommandsTest : public ShellFixture {
protected:
    // OUT.TXT lies beside BBS, not in it, so `..\out.txt` names a file that exists and a denial
    // cannot be blamed on a missing file.
    void SetUp() override {
        MakeDirC("BBS");
        WriteC("BBS/A.TXT");
        WriteC("OUT.TXT");
    }
    // Renders the prompt directly, without running a line. The recorded output is cleared first so
    // that the result holds the prompt alone.
    std::string Prompt() {
        Ts().host().ClearOutput();
        ShowPrompt(S());
        return Ts().host().Output();
    }
    struct HostCall {
        uint16_t function;
        std::string parameter;
    };
    std::vector<HostCall> hostCalls;
    // Read at the moment of each host call, so a row can change the answer without installing the
    // recorder again.
    bool hostAnswers = true;
    // The parameter is copied up to its zero byte, so the record stays valid when the shell reuses
    // its buffer. A null parameter would break the copy.
    void RecordHostFunctions() {
        Ts().host().hostFunction = [this](uint16_t function, const uint8_t* parameter) {
            hostCalls.push_back({function, reinterpret_cast<const char*>(parameter)});
            return hostAnswers;
        };
    }
    // The offset comes from the host layout, which Enter sets up, so this address is meaningful
    // only after Enter.
    FarPtr TransferFlag() { return S().CallerRecord() + S().shared.layout.transferFlagOffset; }
};

TEST_F(SmallCommandsTest, PromptCodes) {
    Enter("C:\\BBS /S");
    struct Row {
        const char* name;
        const char* line;
        const char* shown;
    };
    // `$q$$$v$n$l$b$e$h` reads as `=`, `$`, the version text, the drive letter, `<`, `|`, escape
    // and backspace. An unknown code loses only its dollar, so `5$x` leaves `5x`. Blanks before
    // the text go, blanks after it stay. The 12-hour time 14:05 is padded to ` 2:05`.
    const Row rows[] = {
        {"default", "prompt", "C:\\BBS >"},
        {"path and greater-than", "PROMPT $p$g", "C:\\BBS>"},
        {"time, line break, path", "prompt $t$_$p$g", " 2:05:09.00p\rC:\\BBS>"},
        {"day and date", "prompt $d", "Thu 06-15-95"},
        {"the other codes", "prompt $q$$$v$n$l$b$e$h", "=$KESTO Version 1.2C<|\x1b\x08"},
        {"letter case ignored", "prompt $P$G", "C:\\BBS>"},
        {"unknown code drops the dollar", "prompt 5$x", "5x"},
        {"dollar at the end is dropped", "prompt abc$", "abc"},
        {"blanks kept as typed", "prompt   [ $p ]  ", "[ C:\\BBS ]  "},
        {"a leading switch character means no text", "prompt /x", "C:\\BBS >"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // PROMPT itself prints nothing; its effect shows only when the prompt is next rendered.
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.next, Next::Continue);
        EXPECT_EQ(Prompt(), row.shown);
    }
}

TEST_F(SmallCommandsTest, PromptOnATwentyFourHourClock) {
    Enter("C:\\BBS /S");
    // Must follow Enter, which loads the country itself. The first 1 puts the day before the
    // month, the two dots separate date and time fields, and the last 1 selects the 24-hour clock.
    S().frame.country = CountrySettings{1, '.', '.', 1};
    Run("prompt $t|$d");
    // The 24-hour suffix is a blank, kept inside the prompt.
    EXPECT_EQ(Prompt(), "14.05.09.00 |Thu 15.06.95");
}

// The directory is 6 + 6 * 9 = 60 characters long, so 60 copies expand to 3600 characters, which
// must arrive without being cut.
TEST_F(SmallCommandsTest, LongestPromptExpansionIsShownWhole) {
    MakeDirC("BBS/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF");
    Enter("C:\\BBS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF /S");
    std::string codes;
    // With `prompt ` in front the line is 7 + 61 * 2 = 129 characters. Stopping at 128 leaves 60
    // whole `$p` and a lone `$`, which prints nothing.
    for (int i = 0; i < 61; ++i) codes += "$p";
    Run("prompt " + codes);
    std::string dir = "C:\\BBS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += dir;  // the prompt text holds 128 characters
    EXPECT_EQ(Prompt(), expected);
}

// Each row builds its own session because the host settings are given at construction; the
// fixture's session plays no part.
TEST_F(SmallCommandsTest, VerNamesHostAndDosVersions) {
    struct Row {
        const char* name;
        uint8_t hostVersion;
        uint8_t lines;
        uint8_t dosMajor, dosMinor;
        const char* second;
    };
    // One line gives `S` without a count, any other number here gives `M` with two digits, so 2
    // shows as `[02]`. The DOS minor version also takes two digits, while a major version of 10
    // shows as 0.
    const Row rows[] = {
        {"full-layout host", 0xC3, 16, 6, 22, "Running on VORN Version 2.3M[16], DOS Version 6.22"},
        {"older host, single line", 0xC1, 1, 6, 22, "Running on VORN Version 2.2S, DOS Version 6.22"},
        {"older host, 64 lines", 0xC1, 64, 5, 0, "Running on VORN Version 2.2M[64], DOS Version 5.00"},
        {"two lines", 0xC3, 2, 7, 10, "Running on VORN Version 2.3M[02], DOS Version 7.10"},
        {"two-digit DOS major shows its last digit", 0xC3, 16, 10, 0,
         "Running on VORN Version 2.3M[16], DOS Version 0.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::HostSettings settings;
        settings.hostVersion = row.hostVersion;
        settings.editionLines = row.lines;
        settings.highestLine = row.lines;
        TestSession ts(settings);
        // DOS function 0x30 returns the major version in AL and the minor in AH, so 6.22 becomes
        // 0x1606. Other calls leave the registers as they were.
        ts.host().dos = [&](DosRegisters& r) {
            if (r.Ah() == 0x30) r.ax = static_cast<uint16_t>((row.dosMinor << 8) | row.dosMajor);
        };
        ts.Invoke("VER /B");
        std::string expected = std::string("\rVORN Online DOS Emulator Version 1.21\r") + row.second + "\r\r";
        // Only the start is compared, since the invocation may print more after the version text.
        EXPECT_EQ(ts.host().Output().substr(0, expected.size()), expected);
    }
}

TEST_F(SmallCommandsTest, TimeFromArgumentsAndAnswers) {
    Enter("C:\\ /S");
    struct Row {
        const char* name;
        const char* line;
        const char* keys;
        const char* output;
        uint8_t hour, minute, second, hundredths;
    };
    // Two kinds of bad input differ. `9:61` has a valid form, so it goes to DOS, whose refusal is
    // silent; `300` or `9a` fails earlier and brings the message and a new question. An empty or
    // blank answer keeps the time, and fields left out become 0, so `8` sets 8:00:00.00.
    const Row rows[] = {
        {"hours only", "TIME 9", "", "", 9, 0, 0, 0},
        {"a period separates fields", "TIME 9.30", "", "", 9, 30, 0, 0},
        {"all four fields", "time 23:59:58.99", "", "", 23, 59, 58, 99},
        {"refused by DOS, unchanged, no message", "TIME 9:61", "", "", 14, 5, 9, 0},
        {"too large, asks again", "TIME 300", "\r", "Invalid time\rEnter new time: \r", 14, 5, 9, 0},
        {"five fields", "time 1:2:3.4.5", "8\r", "Invalid time\rEnter new time: 8\r", 8, 0, 0, 0},
        {"letters", "time 9a", " \r", "Invalid time\rEnter new time:  \r", 14, 5, 9, 0},
        {"show and ask", "time", "10:15\r", "Current time is  2:05:09.00p\rEnter new time: 10:15\r", 10, 15, 0, 0},
        {"switch right after the name", "time/5", "\r", "Invalid time\rEnter new time: \r", 14, 5, 9, 0},
        {"answer starting with a delimiter", "time", ",5\r\r",
         "Current time is  2:05:09.00p\rEnter new time: ,5\rInvalid time\rEnter new time: \r", 14, 5, 9, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows change the clock, and several expect it untouched, so each must start again from
        // 14:05:09.00.
        SetTime(S(), DosTime{14, 5, 9, 0});
        ShellRun run = Run(row.line, row.keys);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.next, Next::Continue);
        DosTime now = GetTime(S());
        EXPECT_EQ(now.hour, row.hour);
        EXPECT_EQ(now.minute, row.minute);
        EXPECT_EQ(now.second, row.second);
        EXPECT_EQ(now.hundredths, row.hundredths);
        // Leftover keys would mean that the command asked fewer questions than the row expects.
        EXPECT_EQ(Ts().host().KeysLeft(), 0u);
    }
}

TEST_F(SmallCommandsTest, DateInTheCountrysOrder) {
    Enter("C:\\ /S");
    struct Row {
        const char* name;
        CountrySettings country;
        const char* line;
        const char* keys;
        const char* output;
        uint16_t year;
        uint8_t month, day;
    };
    const CountrySettings us{0, '-', ':', 0};
    const CountrySettings europe{1, '.', ':', 1};
    const CountrySettings iso{2, '/', ':', 1};
    // The country decides the order of the fields but not which separator may be typed: `2/29/80`
    // works where dates are shown with dashes. With the day first, `1.2.3` is 1 February 2003. As
    // with TIME, a well-formed date that DOS refuses, such as 2-30-95, changes nothing and prints
    // nothing.
    const Row rows[] = {
        {"day first", europe, "DATE 24.12.95", "", "", 1995, 12, 24},
        {"two fields only", europe, "DATE 12-24", "\r", "Invalid date\rEnter new date (dd.mm.yy): \r", 1995, 6, 15},
        {"year 05 is 2005", us, "DATE 1-1-05", "", "", 2005, 1, 1},
        {"year 80 is 1980", us, "date 2/29/80", "", "", 1980, 2, 29},
        {"year first", iso, "date 99/1/2", "", "", 1999, 1, 2},
        {"four-digit year refused", us, "date 1-1-2005", "\r", "Invalid date\rEnter new date (mm-dd-yy): \r", 1995, 6,
         15},
        {"a day DOS refuses", us, "date 2-30-95", "", "", 1995, 6, 15},
        {"show and ask", europe, "date", "1.2.3\r", "Current date is Thu 15.06.95\rEnter new date (dd.mm.yy): 1.2.3\r",
         2003, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDate(S(), DosDate{1995, 6, 15, 0});
        // Set for each row after Enter, because both the parsing and the `dd.mm.yy` hint follow
        // the current country.
        S().frame.country = row.country;
        ShellRun run = Run(row.line, row.keys);
        EXPECT_EQ(run.output, row.output);
        DosDate now = GetDate(S());
        EXPECT_EQ(now.year, row.year);
        EXPECT_EQ(now.month, row.month);
        EXPECT_EQ(now.day, row.day);
    }
}

TEST_F(SmallCommandsTest, DoVornRunsAnyHostFunctionButItsOwn) {
    Enter("C:\\BBS /D");
    RecordHostFunctions();
    struct Row {
        const char* name;
        const char* line;
        bool answers;
        const char* output;
        std::vector<std::string> calls;  // "function:parameter"
    };
    // 205, 999 and the nine-digit number are turned down before the host is asked, so their call
    // lists are empty; 29 reaches the host and gets the same message from its refusal. The length
    // check counts digits, not value: 000000001 fails although it equals 1. In `dovorn abc` the
    // word is used up as number 0 and is not passed on as text.
    const Row rows[] = {
        {"OPTDATA word names the text", "DOVORN 10 OPTDATA /X", true, kBanner, {"10:/X"}},
        {"text right after the number", "dovorn 10 ABC def", true, kBanner, {"10:ABC def"}},
        {"OPDATA, any case, spaces dropped", "dovorn type 7 opdata   Mixed Case ", true, kBanner, {"7:Mixed Case "}},
        {"no text", "dovorn 3", true, kBanner, {"3:"}},
        {"a word without digits is 0", "dovorn abc", true, kBanner, {"0:"}},
        {"the module's own type", "DOVORN 205", true, "Invalid VORN type value!\r", {}},
        {"above 255", "DOVORN TYPE 999", true, "Invalid VORN type value!\r", {}},
        {"more than eight digits", "DOVORN 000000001", true, "Invalid VORN type value!\r", {}},
        {"refused by the host", "DOVORN 29", false, "Invalid VORN type value!\r", {"29:"}},
        {"nothing", "DOVORN", true, "Missing parameter(s)\r", {}},
        {"TYPE alone", "dovorn type", true, "Missing parameter(s)\r", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hostCalls.clear();
        hostAnswers = row.answers;
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.next, Next::Continue);
        std::vector<std::string> calls;
        for (const HostCall& c : hostCalls) calls.push_back(std::to_string(c.function) + ":" + c.parameter);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(SmallCommandsTest, DHandsTheDirectoryAndTheListToFunction34) {
    Enter("C:\\BBS /L");
    RecordHostFunctions();
    // A nonzero start value makes the later check for 0 prove that the command cleared the flag.
    Ts().memory().SetByte(TransferFlag(), 0x55);
    ShellRun run = Run("D a.txt,  B*.TXT");
    EXPECT_EQ(run.output, "\r");
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].function, 34);
    // The list goes through exactly as typed, with its double blank and letter case, inside quotes
    // after the directory.
    EXPECT_EQ(hostCalls[0].parameter, "C:\\BBS /NL /I:\"a.txt,  B*.TXT\"");
    EXPECT_EQ(Ts().memory().Byte(TransferFlag()), 0);

    // Emptied here so that the final check covers just the refused lines below.
    hostCalls.clear();
    EXPECT_EQ(Run("d a.txt ..\\out.txt").output, "Access Denied!\r\r");
    // A quote in the list would close the `/I:"..."` part early and turn `/X` into a switch of its
    // own, so the line must be refused.
    EXPECT_EQ(Run("d a.txt\" /X \"b").output, "Invalid parameter\r\r");
    EXPECT_EQ(Run("d").output, "Invalid number of parameters\r\r");
    EXPECT_EQ(Run("d/x").output, "Invalid parameter\r\r");
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(SmallCommandsTest, UHandsOneFileOrTheDirectory) {
    Enter("C:\\BBS /L");
    RecordHostFunctions();
    Ts().memory().SetByte(TransferFlag(), 0x55);
    // Without a name the directory goes to function 29 with `/M`; with a name the full upper-case
    // path goes to function 30 with `/F`. NEW.ZIP was never created, so the file need not exist.
    EXPECT_EQ(Run("u").output, "\r");
    EXPECT_EQ(Run("U new.zip").output, "\r");
    ASSERT_EQ(hostCalls.size(), 2u);
    EXPECT_EQ(hostCalls[0].function, 29);
    EXPECT_EQ(hostCalls[0].parameter, "C:\\BBS /M");
    EXPECT_EQ(hostCalls[1].function, 30);
    EXPECT_EQ(hostCalls[1].parameter, "C:\\BBS\\NEW.ZIP /F");
    EXPECT_EQ(Ts().memory().Byte(TransferFlag()), 0);

    hostCalls.clear();
    EXPECT_EQ(Run("u a b").output, "Invalid parameter\r\r");
    EXPECT_EQ(Run("u ..\\x.zip").output, "Access Denied!\r\r");
    EXPECT_EQ(Run("u q:x.zip").output, "Invalid drive specification\r\r");
    // None of the three refusals may reach the host, whether the count, the folder or the drive is
    // at fault.
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(SmallCommandsTest, RemSysopRunsFunction21) {
    Enter("C:\\BBS /S");
    RecordHostFunctions();
    EXPECT_EQ(Run("remsysop").output, "\r");
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].function, 21);
    // The parameter is an empty string rather than null, which the recorder could not copy.
    EXPECT_EQ(hostCalls[0].parameter, "");
}

}  // namespace
}  // namespace kesto::testing
