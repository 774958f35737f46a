// A confined caller learns nothing of what lies outside his home: every
// command answers a path there the same way whether or not it exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

// The command's answer: what follows its echoed line, up to the prompt.
std::string AnswerTo(const std::string& output, const std::string& command) {
    size_t at = output.find(command + "\r");
    if (at == std::string::npos) return "<command not echoed>";
    std::string rest = output.substr(at + command.size() + 1);
    return rest.substr(0, rest.find(">"));
}

TEST(OutsideAnswers, AreTheSameWhetherOrNotThePathExists) {
    struct Row {
        const char* name;
        std::string command;  // %s: C:\OUT (which exists) or C:\NOPE (which does not)
    };
    const Row rows[] = {
        {"CD", "cd %s"},
        {"RD", "rd %s"},
        {"MD", "md %s\\NEW"},
        {"REN", "ren %s\\S.TXT T.TXT"},
        {"REN of a pattern", "ren %s\\*.TXT *.BAK"},
        {"COPY source", "copy %s\\S.TXT"},
        {"COPY source pattern", "copy %s\\*.TXT"},
        {"COPY of a directory", "copy %s"},
        {"DEL", "del %s\\S.TXT"},
        {"DEL of a pattern", "del %s\\*.TXT"},
        {"DEL of a directory", "del %s"},
        {"TYPE", "type %s\\S.TXT"},
        {"DIR", "dir %s"},
    };
    for (const char* optData : {"C:\\HOME/L", "C:\\HOME/R"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(optData) + " " + row.name);
            std::string answers[2];
            for (int exists = 0; exists < 2; ++exists) {
                std::string command = row.command;
                command.replace(command.find("%s"), 2, exists ? "C:\\OUT" : "C:\\NOPE");
                DosShell shell;
                shell.Write(shell.C() / "HOME" / "A.TXT", "a");
                shell.Write(shell.C() / "OUT" / "S.TXT", "secret");
                answers[exists] = AnswerTo(shell.Run(command + "\r\rexit\r", optData), command);
                EXPECT_EQ(DosShell::Read(shell.C() / "OUT" / "S.TXT"), "secret");
            }
            EXPECT_EQ(answers[1], answers[0]);
            // (Level 5 has no CD, MD or RD at all.)
            EXPECT_THAT(answers[1], ::testing::AnyOf(::testing::HasSubstr("Access Denied!"),
                                                     ::testing::HasSubstr("Invalid or Unsupported Command")));
        }
    }
}

}  // namespace
}  // namespace kesto::testing
