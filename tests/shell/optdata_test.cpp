// OPTDATA: switches, their three messages, the home directory and the tool
// each text starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module/optdata.h"
#include "module/tool_dispatch.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

std::string Text(const uint8_t* t) { return reinterpret_cast<const char*>(t); }

class OptDataTest : public ShellFixture {
protected:
    // Parses in the module's own buffer, because ParseOptData changes the text in place and a test
    // may look at it afterwards.
    OptData Parse(std::string_view text) {
        Ts().state().module.optText.Assign(text);
        return ParseOptData(Ts().state().module.optText.data());
    }
};

TEST_F(OptDataTest, SwitchesGiveRightsAndEditSwitches) {
    struct Row {
        const char* name;
        const char* text;
        uint8_t featureMask;
        uint8_t level;
        uint8_t editSwitches;
        uint8_t oneShot;
        size_t paramLength;
    };
    // Rights add up as bits: /U is 0x20 and /T is 0x08, so "/U/T" gives 0x28. /L, /R and /S share
    // the bit 0x10 and differ in level: 5, 10 and 15. After /E, the letters P and W set edit
    // switches instead of rights, together 0xC0. The parameter runs up to the first slash and
    // includes the blank before it: "C:\BBS\FILES " is 12 characters plus one, so 13.
    const Row rows[] = {
        {"home directory with /L", "C:\\BBS\\FILES /L", 0x10, 5, 0, 0, 13},
        {"userlog editor alone", "/U", 0x20, 0, 0, 0, 0},
        {"userlog editor and DOVORN", "/U/T", 0x28, 0, 0, 0, 0},
        {"one-shot after /L takes level 15", "/L/B", 0x10, 15, 0, 1, 0},
        {"everything after /B is ignored", "X /B /L", 0x10, 15, 0, 1, 2},
        {"lower-case switch", "/s", 0x10, 15, 0, 0, 0},
        {"no slash is everything", "C:\\BBS", 0xF8, 15, 0, 0, 6},
        {"empty text is everything", "", 0xF8, 15, 0, 0, 0},
        {"editor and console", "/E/C", 0xC0, 0, 0, 0, 0},
        {"D is all but ULEDIT", "/D", 0xD8, 15, 0, 0, 0},
        {"editor switches", "README /e/p/w", 0x80, 0, 0xC0, 0, 7},
        {"B stops before a bad letter", "/B/X", 0x10, 15, 0, 1, 0},
        {"R level", "/R", 0x10, 10, 0, 0, 0},
        {"characters not after a slash are skipped", "/T xyz /C", 0x48, 0, 0, 0, 0},
        {"a slash at the end", "ABC/", 0x00, 0, 0, 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OptData r = Parse(row.text);
        EXPECT_EQ(r.status, OptStatus::Parsed);
        EXPECT_EQ(r.rights.featureMask, row.featureMask);
        EXPECT_EQ(r.rights.accessLevel, row.level);
        EXPECT_EQ(r.editSwitches, row.editSwitches);
        EXPECT_EQ(r.rights.oneShot, row.oneShot != 0);
        EXPECT_EQ(r.paramLength, row.paramLength);
    }
}

// Upper-casing stops at the first slash. It takes place even though /x is no valid switch, so an
// error message shows the parameter in capitals.
TEST_F(OptDataTest, ParameterIsUpperCasedSwitchListKeptAsTyped) {
    Parse("c:\\bbs\\files /l/x");
    EXPECT_EQ(Ts().state().module.optText.View(), "C:\\BBS\\FILES /l/x");
}

TEST_F(OptDataTest, InvalidSwitchShowsTheTextWithACaretUnderTheLetterAndWaitsForAKey) {
    // "C:\BBS /s/" is 10 characters long, so 10 blanks put the caret under the x in column 11. Two
    // keys are typed to show that the prompt takes exactly one.
    std::string out = Invoke("c:\\bbs /s/x", "kz");
    EXPECT_EQ(out,
              "C:\\BBS /s/x\r"
              "          ^\r"
              "An invalid OPTDATA switch was specified!\r\rPress any key to continue ... ");
    EXPECT_EQ(Ts().host().KeysLeft(), 1u);
    uint8_t status = Ts().memory().Byte(S().Header(header::kStatusFlags));
    // A wrong switch ends the invocation, but it does not count as refused in the header's status
    // byte.
    EXPECT_EQ(status & header::kStatusRefused, 0);
}

TEST_F(OptDataTest, LevelConflictStopsAtTheSecondLevelSwitch) {
    // /L clashes with /S, and parsing ends there. Had it gone on to /X, the message about an
    // invalid switch would have appeared.
    std::string out = Invoke("/S/L/X", "k");
    EXPECT_EQ(out,
              "The /D, /L, /R and /S switches cannot be used simultaneously!\r\r"
              "Press any key to continue ... ");
    EXPECT_EQ(Ts().host().KeysLeft(), 0u);
}

TEST_F(OptDataTest, EditorWithoutFileNameSaysSoAndWaits) {
    // Blanks in front of the slash do not count as a file name.
    for (const char* text : {"/E", " /E", "  /E/P"}) {
        SCOPED_TRACE(text);
        std::string out = Invoke(text, "k");
        // This prompt ends right after the dots, while the prompts of the other messages have a
        // blank there.
        EXPECT_EQ(out, "No edit filename specified!\r\rPress any key to continue ...");
        EXPECT_EQ(Ts().host().KeysLeft(), 0u);
    }
}

TEST_F(OptDataTest, HomeDirectoryFromTheParameter) {
    MakeDirC("BBS/FILES");
    MakeDirC("BBS/SUB");
    WriteC("BBS/README.TXT");
    struct Row {
        const char* name;
        const char* text;
        const char* home;
    };
    const Row rows[] = {
        {"absolute with drive", "C:\\BBS\\FILES /L", "C:\\BBS\\FILES"},
        {"lower case and blanks", "c:\\bbs\\ fil es /R", "C:\\BBS\\FILES"},
        {"relative to the drive's current directory", "BBS /S", "C:\\BBS"},
        {"drive-relative", "C:BBS\\SUB /S", "C:\\BBS\\SUB"},
        {"trailing backslash goes", "C:\\BBS\\ /S", "C:\\BBS"},
        {"backslash and blank is the root", "\\ /S", "C:\\"},
        {"dot-dot resolved", "C:\\BBS\\FILES\\..\\SUB /R", "C:\\BBS\\SUB"},
        {"missing directory falls back", "C:\\NOPE /L", "C:\\"},
        {"a file is not a directory", "C:\\BBS\\README.TXT /L", "C:\\"},
        {"unmapped drive falls back", "Q:\\ /S", "C:\\"},
        {"unmapped drive's directory falls back", "Q:\\X /S", "C:\\"},
        {"wildcards are no directory", "C:\\B* /S", "C:\\"},
        {"one-shot text is a command, not a directory", "BBS /B", "C:\\"},
        {"editor text is a file name", "BBS /E", "C:\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one session. Clearing both parts keeps a home directory set by one row
        // from reaching the next.
        std::memset(&State().shell, 0, sizeof State().shell);
        std::memset(&State().paths, 0, sizeof State().paths);
        Enter(row.text);
        EXPECT_EQ(Text(State().paths.homeDir), row.home);
        EXPECT_EQ(Text(State().paths.currentDir), row.home);
    }
}

// /L and /R confine the caller, at levels 5 and 10. Adding /E to /R makes no difference: the
// missing directory still ends the invocation after one key.
TEST_F(OptDataTest, AConfinedCallerWhoseHomeDirectoryIsMissingGetsNoShell) {
    // The fallback, the drive's root, would give him the whole drive.
    for (const char* text : {"C:\\NOPE /L", "C:\\BBS\\GONE /R", "C:\\NOPE /R/E"}) {
        SCOPED_TRACE(text);
        std::string out = Invoke(text, "k");
        EXPECT_EQ(out, "The home directory does not exist!\r\rPress any key to continue ... ");
        EXPECT_EQ(Ts().host().KeysLeft(), 0u);
    }
    // At level 15 confinement does not apply: the shell starts as before.
    std::string out = Invoke("C:\\NOPE /S", "exit\r");
    // The typed "exit" ends the shell, so Invoke returns and the banner can be looked for in the
    // output.
    EXPECT_NE(out.find("VORN Online Restricted DOS Emulator"), std::string::npos);
}

// Tools of later builds, recorded instead of run.
struct ToolCalls {
    int console = 0;
    // Starts as FromShell, the opposite of what OPTDATA passes, so the check fails if the value is
    // never stored.
    ToolStart consoleStart = ToolStart::FromShell;
    int editor = 0;
    uint8_t editorFlags = 0;
    std::string editorFile;
    int userlog = 0;
    // The answer the recorded userlog editor gives; false plays an editor that is busy.
    bool userlogFree = true;
};
ToolCalls calls;

const ToolEntries kRecordingTools = {
    [](IoSession&, ToolStart start) {
        ++calls.console;
        calls.consoleStart = start;
    },
    [](IoSession&, uint8_t flags, const uint8_t* name) {
        ++calls.editor;
        calls.editorFlags = flags;
        calls.editorFile = reinterpret_cast<const char*>(name);
        return true;
    },
    [](IoSession&) {
        ++calls.userlog;
        return calls.userlogFree;
    },
};

// Invoke calls its entry with the session alone, so this function supplies the table of recording
// tools.
void RunWithRecordingTools(ModuleSession& s) { RunSelectedTool(s, kRecordingTools); }

TEST_F(OptDataTest, EachTextStartsItsTool) {
    struct Row {
        const char* name;
        const char* text;
        int console, editor, userlog;
        bool shell;
    };
    // A single tool right starts that tool directly. Any second right brings the shell instead: /C
    // alone is 0x40 and runs the console, while /C/E is 0xC0 and shows the banner. /W is an edit
    // switch and no right, so "/E/W" still starts the editor.
    const Row rows[] = {
        {"console alone", "/C", 1, 0, 0, false},
        {"userlog editor alone", "/U", 0, 0, 1, false},
        {"editor alone", "read me.txt/E/W", 0, 1, 0, false},
        {"userlog editor with DOVORN is the shell", "/U/T", 0, 0, 0, true},
        {"console with editor is the shell", "/C/E", 0, 0, 0, true},
        {"no switches is the shell", "", 0, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls = ToolCalls{};
        // The test needs its own entry function and so goes past the fixture's Invoke. The steps
        // that Invoke would take are repeated here.
        Dos();
        Ts().host().ClearOutput();
        // Rows that reach the shell need this to come back; the recording tools read no keys.
        Ts().host().Type("exit\r");
        Ts().Invoke(row.text, &RunWithRecordingTools);
        EXPECT_EQ(calls.console, row.console);
        EXPECT_EQ(calls.editor, row.editor);
        EXPECT_EQ(calls.userlog, row.userlog);
        bool banner = Ts().host().Output().find("Restricted DOS Emulator") != std::string::npos;
        EXPECT_EQ(banner, row.shell);
    }
}

TEST_F(OptDataTest, EditorFromOptDataGetsTheNameWithoutBlanksAndItsMark) {
    calls = ToolCalls{};
    Dos();
    // The name loses its blank and is upper-cased, unlike the text after the shell's EDIT, which
    // is passed on as typed. /W and /P together give 0xC0, and the extra mark tells the editor
    // where the call came from.
    Ts().Invoke("read me.txt/E/W/P", &RunWithRecordingTools);
    EXPECT_EQ(calls.editorFile, "README.TXT");
    EXPECT_EQ(calls.editorFlags, 0xC0 | kEditFromOptData);
}

TEST_F(OptDataTest, ConsoleFromOptDataKnowsItsStart) {
    calls = ToolCalls{};
    Dos();
    Ts().Invoke("/C", &RunWithRecordingTools);
    EXPECT_EQ(calls.consoleStart, ToolStart::FromOptData);
}

TEST_F(OptDataTest, BusyUserlogEditorEndsTheInvocationAsRefused) {
    calls = ToolCalls{};
    calls.userlogFree = false;
    Dos();
    Ts().Invoke("/U", &RunWithRecordingTools);
    uint8_t status = Ts().memory().Byte(S().Header(header::kStatusFlags));
    // This bit is how a busy editor shows; a wrong switch leaves it clear.
    EXPECT_NE(status & header::kStatusRefused, 0);
}

// A build without the other tools: every entry null.
void RunWithNoTools(ModuleSession& s) {
    static constexpr ToolEntries kNoTools = {};
    RunSelectedTool(s, kNoTools);
}

TEST_F(OptDataTest, ToolsThisBuildLacksShowNothing) {
    for (const char* text : {"/C", "/U", "FILE.TXT /E"}) {
        SCOPED_TRACE(text);
        Dos();
        Ts().host().ClearOutput();
        Ts().Invoke(text, &RunWithNoTools);
        EXPECT_EQ(Ts().host().Output(), "");
        uint8_t status = Ts().memory().Byte(S().Header(header::kStatusFlags));
        // A missing userlog editor must not be mistaken for a busy one, which would set this bit.
        EXPECT_EQ(status & header::kStatusRefused, 0);
    }
}

TEST_F(OptDataTest, ConsoleSwitchRunsTheConsoleUntilEsc) {
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kGraphicsBit | caller::kAnsiBit);
    std::string out = Invoke("/C", "\x1b");
    // Searching backwards from position 0 can match at the very start only, so any text before the
    // console's screen makes this fail.
    EXPECT_EQ(out.rfind("\x1b[?7h\x1b[0m\x1b[H\x1b[J", 0), 0u) << "the console's screen, and nothing before it";
    EXPECT_EQ(Ts().host().terminalModes, (std::vector<uint8_t>{6, 0}));
}

}  // namespace
}  // namespace kesto::testing
