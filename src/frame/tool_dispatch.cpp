/*
 * Turns one line's OPTDATA into a running tool. A bad switch or a level conflict ends the call
 * with a message and a key wait, before the home directory is set up or a tool starts. After that
 * a one-shot command goes to the shell, and otherwise the value of featureMask picks the tool. The
 * tools are reached through a table of function pointers that the shell state also keeps.
 */
#include "frame/tool_dispatch.h"

#include "frame/optdata.h"
#include "shell/loop/arguments.h"
#include "shell/loop/shell.h"
#include "shell/loop/shell_texts.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

// FIXME: the console, the editor and the userlog editor are not part of this
// build yet; each fills in its entry here when it arrives.
constexpr ToolEntries kBuiltInTools = {
    nullptr,
    nullptr,
    nullptr,
};

void WaitForKey(Session& s) { GetKey(s); }

// optText as it now stands, then a caret under the bad letter.
void ShowInvalidSwitch(Session& s, size_t badPosition) {
    PrintData(s, s.state.frame.optText);
    uint8_t caret[kOptTextSize + 1];
    // With badPosition 3 this gives three blanks and a caret under the fourth character. The bound
    // keeps room for the caret and the closing 0.
    size_t n = 0;
    for (; n < badPosition && n < kOptTextSize - 1; ++n) caret[n] = ' ';
    caret[n++] = '^';
    caret[n] = 0;
    PrintData(s, caret);
    PrintConst(s, text::kInvalidSwitch);
    WaitForKey(s);
}

// Blanks are dropped, so "A B.TXT" is handed over as "AB.TXT", and a parameter of blanks alone
// counts as no file name.
void RunEditorFromOptData(Session& s, const ToolEntries& tools, size_t paramLength) {
    const uint8_t* param = s.state.frame.optText;
    uint8_t name[kOptTextSize];
    size_t n = 0;
    for (size_t i = 0; i < paramLength; ++i)
        if (param[i] != ' ') name[n++] = param[i];
    if (n == 0) {
        PrintConst(s, text::kNoEditFile);
        WaitForKey(s);
        return;
    }
    if (tools.editFile == nullptr) return;
    SetArgumentText(s, name, n);
    tools.editFile(s, static_cast<uint8_t>(s.state.shell.editSwitches | kEditFromOptData));
}

}  // namespace

const ToolEntries& BuiltInTools() { return kBuiltInTools; }

void RunSelectedTool(Session& s) { RunSelectedTool(s, BuiltInTools()); }

void RunSelectedTool(Session& s, const ToolEntries& tools) {
    ShellState& sh = s.state.shell;
    // Only the address is kept, so the table must outlive the shell's use of it.
    sh.tools = &tools;
    OptResult opt = ParseOptData(s);
    if (opt.status == OptStatus::InvalidSwitch) {
        ShowInvalidSwitch(s, opt.badPosition);
        return;
    }
    if (opt.status == OptStatus::LevelConflict) {
        PrintConst(s, text::kLevelConflict);
        WaitForKey(s);
        return;
    }
    SetUpHomeDir(s, opt.paramLength);

    // Tested before featureMask, so a one-shot command goes to the shell whatever tool the mask
    // names.
    if (sh.oneShot != 0) {
        // The parameter, blanks kept, is the shell's first command line.
        for (size_t i = 0; i < opt.paramLength; ++i) s.state.input.lineBuffer[i] = s.state.frame.optText[i];
        s.state.input.lineLength = static_cast<uint8_t>(opt.paramLength);
        RunShell(s);
        return;
    }
    // The cases compare the whole mask, not single bits; a value that equals none of them gets the
    // shell.
    switch (sh.featureMask) {
        case kFeatureEdit:
            RunEditorFromOptData(s, tools, opt.paramLength);
            return;
        case kFeatureUserlog:
            if (tools.runUserlogEditor != nullptr && !tools.runUserlogEditor(s)) s.state.frame.toolRefused = 1;
            return;
        case kFeatureConsole:
            if (tools.runConsole != nullptr) tools.runConsole(s, ToolStart::FromOptData);
            return;
        default:
            RunShell(s);
            return;
    }
}

}  // namespace kesto
