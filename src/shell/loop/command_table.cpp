/*
 * Holds the fixed list of commands and answers two separate questions about it: which row bears a
 * name, and whether the session may use that row. ExecuteLine asks them in that order before it
 * calls the handler, while HELP walks the whole list and applies the same permission check. Since
 * the rows are constants, the pointers and spans handed out stay valid while the program runs.
 */
#include "shell/loop/command_table.h"

#include "shell/batch/batch_commands.h"
#include "shell/copy/commands_copy.h"
#include "shell/find/cmd_find.h"
#include "shell/loop/commands.h"

namespace kesto {

namespace {

constexpr uint8_t kFiles = kFeatureFiles;
constexpr HelpListing kListed = HelpListing::Listed;
constexpr HelpListing kUnlisted = HelpListing::Unlisted;

// Table order is HELP's order; the batch commands and "?" are not listed.
constexpr CommandEntry kCommands[] = {
    {"CD", &CmdCd, kLevelBelowHome, kFiles, kListed},
    {"CHDIR", &CmdCd, kLevelBelowHome, kFiles, kListed},
    {"CLS", &CmdCls, kLevelNone, 0, kListed},
    {"CONSOLE", &CmdConsole, kLevelNone, kFeatureConsole, kListed},
    {"COPY", &CmdCopy, kLevelHomeOnly, kFiles, kListed},
    {"D", &CmdD, kLevelHomeOnly, kFiles, kListed},
    {"DATE", &CmdDate, kLevelUnconfined, kFiles, kListed},
    {"DEL", &CmdDel, kLevelHomeOnly, kFiles, kListed},
    {"DIR", &CmdDir, kLevelNone, kFiles, kListed},
    {"DOVORN", &CmdDoVorn, kLevelNone, kFeatureHostFunction, kListed},
    {"EDIT", &CmdEdit, kLevelNone, kFeatureEdit, kListed},
    {"ERASE", &CmdDel, kLevelHomeOnly, kFiles, kListed},
    {"EXIT", &CmdExit, kLevelNone, 0, kListed},
    {"FF", &CmdFind, kLevelHomeOnly, kFiles, kListed},
    {"FILES", &CmdFiles, kLevelNone, kFiles, kListed},
    {"FIND", &CmdFind, kLevelHomeOnly, kFiles, kListed},
    {"HELP", &CmdHelp, kLevelNone, 0, kListed},
    {"MD", &CmdMd, kLevelBelowHome, kFiles, kListed},
    {"MEMORY", &CmdMemory, kLevelNone, 0, kListed},
    {"MKDIR", &CmdMd, kLevelBelowHome, kFiles, kListed},
    {"MOVE", &CmdMove, kLevelBelowHome, kFiles, kListed},
    {"MV", &CmdMove, kLevelBelowHome, kFiles, kListed},
    {"PROMPT", &CmdPrompt, kLevelHomeOnly, kFiles, kListed},
    {"RD", &CmdRd, kLevelBelowHome, kFiles, kListed},
    {"REMSYSOP", &CmdRemSysop, kLevelUnconfined, kFiles, kListed},
    {"REN", &CmdRen, kLevelHomeOnly, kFiles, kListed},
    {"RENAME", &CmdRen, kLevelHomeOnly, kFiles, kListed},
    {"RMDIR", &CmdRd, kLevelBelowHome, kFiles, kListed},
    {"TIME", &CmdTime, kLevelUnconfined, kFiles, kListed},
    {"TYPE", &CmdType, kLevelHomeOnly, kFiles, kListed},
    {"ULEDIT", &CmdUlEdit, kLevelNone, kFeatureUserlog, kListed},
    {"U", &CmdU, kLevelHomeOnly, kFiles, kListed},
    {"VER", &CmdVer, kLevelNone, 0, kListed},
    {"WHO", &CmdWho, kLevelNone, 0, kListed},
    {"REM", &CmdRem, kLevelNone, 0, kUnlisted},
    {"PAUSE", &CmdPause, kLevelNone, 0, kUnlisted},
    {"ECHO", &CmdEcho, kLevelNone, 0, kUnlisted},
    {"GOTO", &CmdGoto, kLevelNone, 0, kUnlisted},
    {"IF", &CmdIf, kLevelNone, 0, kUnlisted},
    {"?", &CmdHelp, kLevelNone, 0, kUnlisted},
};

// Adding or removing a row means changing this number too, or the build stops here.
static_assert(std::size(kCommands) == 40);

// Compares the full width, blanks included, so "CD" does not match the start of "CDX". Neither
// side needs a closing 0, but both must have all eight bytes.
bool SameName(const uint8_t* a, const uint8_t* b) {
    for (size_t i = 0; i < kCommandNameLength; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// The search is exact and ignores permission, so the name must already be upper case and padded. A
// row found here keeps ExecuteLine from trying a batch file of that name, even when the caller is
// then refused.
const CommandEntry* FindCommand(const uint8_t* paddedName) {
    for (const CommandEntry& row : kCommands)
        if (SameName(row.name.text, paddedName)) return &row;
    return nullptr;
}

bool CommandPermitted(const ShellSession& s, const CommandEntry& row) {
    // Both conditions must hold: COPY is refused without the files feature however high the level
    // is. A row with feature bit 0 skips the mask and depends on its level alone.
    if (row.featureBit != 0 && (s.state.shell.featureMask & row.featureBit) == 0) return false;
    return s.state.paths.accessLevel >= row.minLevel;
}

}  // namespace kesto
