#include "shell/loop/command_table.h"

#include "shell/batch/batch_commands.h"
#include "shell/find/cmd_find.h"
#include "shell/loop/commands.h"
#include "shell/copy/commands_copy.h"

namespace kesto {

namespace {

constexpr uint8_t kFiles = kFeatureFiles;

// Table order is HELP's order. Rows without a handler belong to commands
// this build does not have yet (COPY, TYPE, FIND, the batch commands and the
// reports); their names are reserved here.
constexpr CommandEntry kCommands[] = {
    {"CD", &CmdCd, 10, kFiles},
    {"CHDIR", &CmdCd, 10, kFiles},
    {"CLS", &CmdCls, 0, 0},
    {"CONSOLE", &CmdConsole, 0, kFeatureConsole},
    {"COPY", &CmdCopy, 5, kFiles},
    {"D", &CmdD, 5, kFiles},
    {"DATE", &CmdDate, 15, kFiles},
    {"DEL", &CmdDel, 5, kFiles},
    {"DIR", &CmdDir, 0, kFiles},
    {"DOVORN", &CmdDoVorn, 0, kFeatureHostFunction},
    {"EDIT", &CmdEdit, 0, kFeatureEdit},
    {"ERASE", &CmdDel, 5, kFiles},
    {"EXIT", &CmdExit, 0, 0},
    {"FF", &CmdFind, 5, kFiles},
    {"FILES", nullptr, 0, kFiles},
    {"FIND", &CmdFind, 5, kFiles},
    {"HELP", &CmdHelp, 0, 0},
    {"MD", &CmdMd, 10, kFiles},
    {"MEMORY", nullptr, 0, 0},
    {"MKDIR", &CmdMd, 10, kFiles},
    {"MOVE", &CmdMove, 10, kFiles},
    {"MV", &CmdMove, 10, kFiles},
    {"PROMPT", &CmdPrompt, 5, kFiles},
    {"RD", &CmdRd, 10, kFiles},
    {"REMSYSOP", &CmdRemSysop, 15, kFiles},
    {"REN", &CmdRen, 5, kFiles},
    {"RENAME", &CmdRen, 5, kFiles},
    {"RMDIR", &CmdRd, 10, kFiles},
    {"TIME", &CmdTime, 15, kFiles},
    {"TYPE", &CmdType, 5, kFiles},
    {"ULEDIT", &CmdUlEdit, 0, kFeatureUserlog},
    {"U", &CmdU, 5, kFiles},
    {"VER", &CmdVer, 0, 0},
    {"WHO", nullptr, 0, 0},
    {"REM", &CmdRem, 0, 0},
    {"PAUSE", &CmdPause, 0, 0},
    {"ECHO", &CmdEcho, 0, 0},
    {"GOTO", &CmdGoto, 0, 0},
    {"IF", &CmdIf, 0, 0},
    {"?", &CmdHelp, 0, 0},
};

static_assert(std::size(kCommands) == 40);

bool SameName(const uint8_t* a, const uint8_t* b) {
    for (size_t i = 0; i < kCommandNameLength; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* FindCommand(const uint8_t* paddedName) {
    for (const CommandEntry& row : kCommands)
        if (SameName(row.name.text, paddedName)) return &row;
    return nullptr;
}

bool CommandPermitted(const ShellSession& s, const CommandEntry& row) {
    if (row.featureBit != 0 && (s.state.shell.featureMask & row.featureBit) == 0) return false;
    return s.state.paths.accessLevel >= row.minLevel;
}

}  // namespace kesto
