// The command table: its rows, the access check every row goes through, and
// HELP, which lists what the check lets through.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/loop/command_table.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Checks the shell's command table against a second copy of it, then types the commands to see the
// table's rules at work. A row is open to a caller whose level reaches its minimum and whose
// feature mask holds its bit; the tests set those two values in the session state, directly or
// through the switches given to Enter. HELP is expected to list just the rows that pass this check
// and are marked for listing.
constexpr char kRefused[] = "Invalid or Unsupported Command\r\r";

struct ExpectedRow {
    const char* name;
    // The lowest access level that may run the command; the table uses 0, 5, 10 and 15.
    uint8_t minLevel;
    // One bit of the feature mask, or 0 when the command needs no feature.
    uint8_t featureBit;
    // False for the batch words and for ?, which run but do not appear in HELP.
    bool listedInHelp;
};

// The table as the shell's users know it, in HELP's order.
constexpr ExpectedRow kExpected[] = {
    {"CD", 10, 0x10, true},       {"CHDIR", 10, 0x10, true}, {"CLS", 0, 0, true},       {"CONSOLE", 0, 0x40, true},
    {"COPY", 5, 0x10, true},      {"D", 5, 0x10, true},      {"DATE", 15, 0x10, true},  {"DEL", 5, 0x10, true},
    {"DIR", 0, 0x10, true},       {"DOVORN", 0, 0x08, true}, {"EDIT", 0, 0x80, true},   {"ERASE", 5, 0x10, true},
    {"EXIT", 0, 0, true},         {"FF", 5, 0x10, true},     {"FILES", 0, 0x10, true},  {"FIND", 5, 0x10, true},
    {"HELP", 0, 0, true},         {"MD", 10, 0x10, true},    {"MEMORY", 0, 0, true},    {"MKDIR", 10, 0x10, true},
    {"MOVE", 10, 0x10, true},     {"MV", 10, 0x10, true},    {"PROMPT", 5, 0x10, true}, {"RD", 10, 0x10, true},
    {"REMSYSOP", 15, 0x10, true}, {"REN", 5, 0x10, true},    {"RENAME", 5, 0x10, true}, {"RMDIR", 10, 0x10, true},
    {"TIME", 15, 0x10, true},     {"TYPE", 5, 0x10, true},   {"ULEDIT", 0, 0x20, true}, {"U", 5, 0x10, true},
    {"VER", 0, 0, true},          {"WHO", 0, 0, true},       {"REM", 0, 0, false},      {"PAUSE", 0, 0, false},
    {"ECHO", 0, 0, false},        {"GOTO", 0, 0, false},     {"IF", 0, 0, false},       {"?", 0, 0, false},
};

std::string Padded(const CommandEntry& row) {
    // The length is passed because the name is a fixed field padded with blanks, not a string read
    // up to a 0.
    return std::string(reinterpret_cast<const char*>(row.name.text), kCommandNameLength);
}

class CommandTableTest : public ShellFixture {
protected:
    void SetRights(uint8_t featureMask, uint8_t level) {
        // Overwrites what Enter worked out from its switches, so this has to come after Enter.
        State().shell.featureMask = featureMask;
        State().paths.accessLevel = level;
    }
};

TEST_F(CommandTableTest, RowsAreTheShellsForty) {
    auto table = CommandTable();
    // This has to stop the test on a mismatch, since the loop indexes both tables with one
    // counter.
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kExpected[i].name);
        std::string name = kExpected[i].name;
        EXPECT_EQ(Padded(table[i]), name + std::string(kCommandNameLength - name.size(), ' '));
        EXPECT_EQ(table[i].minLevel, kExpected[i].minLevel);
        EXPECT_EQ(table[i].featureBit, kExpected[i].featureBit);
        EXPECT_EQ(table[i].help == HelpListing::Listed, kExpected[i].listedInHelp);
        // Comparing addresses proves that a name finds its own row: a second row with the same
        // name would fail here.
        EXPECT_EQ(FindCommand(table[i].name.text), &table[i]);
    }
}

// Every row, typed as a command: refused below its level or without its
// feature, and run with exactly what it needs. Rows without a handler in
// this build are refused like unknown commands.
TEST_F(CommandTableTest, EveryRowPassesTheAccessCheck) {
    Enter("C:\\ /S");
    for (const CommandEntry& row : CommandTable()) {
        std::string name = Padded(row);
        // Cuts the padding so that the name is typed as a caller would type it. For "CD" and six
        // blanks the last other character is at 1, so the cut starts at 2.
        name.erase(name.find_last_not_of(' ') + 1);
        SCOPED_TRACE(name);
        uint8_t needed = row.featureBit;

        if (needed != 0) {
            // Grants the other features and the top level, so the missing feature alone can cause
            // the refusal.
            SetRights(static_cast<uint8_t>(kFeatureAll & ~needed), 15);
            EXPECT_EQ(Run(name).output, kRefused);
        }
        if (row.minLevel > 0) {
            // Takes the next level down: 15 tries 10, 10 tries 5 and 5 tries 0.
            SetRights(kFeatureAll, static_cast<uint8_t>(row.minLevel == 15 ? 10 : row.minLevel - 5));
            EXPECT_EQ(Run(name).output, kRefused);
        }
        SetRights(needed, row.minLevel);
        // Answers for the commands that ask (TIME, DATE); the rest leave them.
        ShellRun run = Run(name, "\r");
        if (row.handler == nullptr) {
            EXPECT_EQ(run.output, kRefused);
        } else {
            // Typed without arguments, many commands print a complaint of their own, so the test
            // asks only that the text is not the refusal.
            EXPECT_NE(run.output, kRefused);
        }
        // Output and unread keys go before the next row; a leftover \r would answer a question
        // that a later command asks.
        Ts().host().ClearOutput();
        while (Ts().host().KeysLeft() > 0) Ts().host().ReadKey();
    }
}

TEST_F(CommandTableTest, HelpListsWhatTheCallerMayUseSevenToALine) {
    struct Row {
        const char* name;
        const char* optData;
        const char* listing;
    };
    // A name and its padding take ten columns, seven names to a line, and the blanks at the end of
    // a line are not sent. With everything allowed, 34 of the 40 rows are listed: four full lines
    // and one of six.
    const Row rows[] = {
        {"editor and console only", "/E/C",
         "CLS       CONSOLE   EDIT      EXIT      HELP      MEMORY    VER\r"
         "WHO\r"},
        {"level 5 sees COPY and TYPE but not CD or TIME", "/L",
         "CLS       COPY      D         DEL       DIR       ERASE     EXIT\r"
         "FF        FILES     FIND      HELP      MEMORY    PROMPT    REN\r"
         "RENAME    TYPE      U         VER       WHO\r"},
        {"everything", "",
         "CD        CHDIR     CLS       CONSOLE   COPY      D         DATE\r"
         "DEL       DIR       DOVORN    EDIT      ERASE     EXIT      FF\r"
         "FILES     FIND      HELP      MD        MEMORY    MKDIR     MOVE\r"
         "MV        PROMPT    RD        REMSYSOP  REN       RENAME    RMDIR\r"
         "TIME      TYPE      ULEDIT    U         VER       WHO\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Session state outlives a visit, as the kept prompt shows, so both blocks are zeroed to
        // keep one row's rights out of the next.
        std::memset(&State().paths, 0, sizeof State().paths);
        std::memset(&State().shell, 0, sizeof State().shell);
        Enter(row.optData);
        // Both spellings must give the same text, although ? is itself missing from the list.
        for (const char* command : {"HELP", "?"}) {
            ShellRun run = Run(command);
            EXPECT_EQ(run.next, Next::Continue);
            EXPECT_EQ(run.output, std::string("\rCommands supported under this DOS emulator are:\r\r") + row.listing +
                                      "\rType EXIT to return to VORN...\r");
        }
    }
}

TEST_F(CommandTableTest, RefusedRowIsNotTriedAsABatchFile) {
    // These switches do not grant the feature DIR needs. DIR.BAT sits in the current directory, so
    // falling through to the batch search would run it and print something else.
    Enter("/E/C");
    WriteC("DIR.BAT", "ECHO hello\r\n");
    ShellRun run = Run("dir");
    EXPECT_EQ(run.output, kRefused);
    EXPECT_EQ(run.next, Next::ContinueQuietly);
}

}  // namespace
}  // namespace kesto::testing
