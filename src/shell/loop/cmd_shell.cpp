// HELP (and ?), CLS and EXIT.
#include "shell/batch/batch.h"
#include "shell/loop/command_table.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr size_t kNamesPerLine = 7;
constexpr size_t kNameColumn = kCommandNameLength + 2;

}  // namespace

Next CmdHelp(ShellSession& s) {
    PrintConst(s, msg::kHelpHeading);
    uint8_t line[kNamesPerLine * kNameColumn + 1];
    size_t names = 0;
    for (const CommandEntry& row : CommandTable()) {
        // The list depends on the caller: rows the session may not run are left out.
        if (row.help != HelpListing::Listed || !CommandPermitted(s, row)) continue;
        uint8_t* at = line + names * kNameColumn;
        for (size_t i = 0; i < kCommandNameLength; ++i) at[i] = row.name.text[i];
        at[kCommandNameLength] = ' ';
        at[kCommandNameLength + 1] = ' ';
        // Printing as soon as the seventh name is in keeps the index inside the buffer, whose
        // extra byte takes the closing 0.
        if (++names == kNamesPerLine) {
            line[names * kNameColumn] = 0;
            PrintData(s, line);
            names = 0;
        }
    }
    // Shows a last line of fewer than seven names; after an exact multiple of seven nothing is
    // left.
    if (names != 0) {
        line[names * kNameColumn] = 0;
        PrintData(s, line);
    }
    PrintConst(s, msg::kHelpFooter);
    return Next::Continue;
}

Next CmdCls(ShellSession& s) {
    ShowBanner(s);
    return Next::ContinueQuietly;
}

Next CmdExit(ShellSession& s) {
    // The loop stops at Next::Exit without reading further batch lines, so an active batch file is
    // ended here first.
    if (s.state.shell.batchActive) EndBatchFile(s);
    return Next::Exit;
}

}  // namespace kesto
