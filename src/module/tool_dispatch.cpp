#include "module/tool_dispatch.h"

#include "console/console.h"
#include "inspect/memory_report.h"
#include "inspect/open_files.h"
#include "module/editor_entry.h"
#include "module/module_session.h"
#include "module/optdata.h"
#include "shell/loop/messages.h"
#include "shell/loop/shell.h"
#include "termio/keys.h"
#include "termio/output.h"
#include "userlog/editor.h"

namespace kesto {

namespace {

// The reports, with the inspection state of the line's UDATA.
ReportEnd ShowOpenFilesEntry(IoSession& s) {
    InspectSession inspect{{s}, StateIn(s.udata).inspect};
    return ShowOpenFiles(inspect);
}

// The userlog editor on the line's own part of the state.
bool RunUserlogEditorTool(IoSession& s) {
    UserlogSession userlog{{s}, StateIn(s.udata).userlog};
    return RunUserlogEditor(userlog);
}

// The console's entry: its own state from the line's, then the console.
// Started from the shell, the shell clears the screen and shows its banner
// when the console returns; started from OPTDATA, nothing follows.
void RunConsoleTool(IoSession& s, ToolStart) {
    ConsoleSession console{{s}, StateIn(s.udata).console};
    RunConsole(console);
}

constexpr ToolEntries kBuiltInTools = {
    RunConsoleTool,
    &EditFileEntry,
    RunUserlogEditorTool,
    &ShowOpenFilesEntry,
    &ShowMemory,
};

void WaitForKey(Session& s) { GetKey(s); }

// optText as it now stands, then a caret under the bad letter.
void ShowInvalidSwitch(ModuleSession& s, size_t badPosition) {
    PrintData(s, s.state.module.optText.data());
    uint8_t caret[kOptTextSize + 1];
    size_t n = 0;
    for (; n < badPosition && n < kOptTextSize - 1; ++n) caret[n] = ' ';
    caret[n++] = '^';
    caret[n] = 0;
    PrintData(s, caret);
    PrintConst(s, msg::kInvalidSwitch);
    WaitForKey(s);
}

// The parameter without its blanks is the file's name.
void RunEditorFromOptData(ModuleSession& s, const ToolEntries& tools, const OptData& opt) {
    const uint8_t* param = s.state.module.optText.data();
    uint8_t name[kOptTextSize];
    size_t n = 0;
    for (size_t i = 0; i < opt.paramLength; ++i)
        if (param[i] != ' ') name[n++] = param[i];
    name[n] = 0;
    if (n == 0) {
        PrintConst(s, msg::kNoEditFile);
        WaitForKey(s);
        return;
    }
    if (tools.editFile == nullptr) return;
    tools.editFile(s, static_cast<uint8_t>(opt.editSwitches | kEditFromOptData), name);
}

}  // namespace

const ToolEntries& BuiltInTools() { return kBuiltInTools; }

void RunSelectedTool(ModuleSession& s) { RunSelectedTool(s, BuiltInTools()); }

void RunSelectedTool(ModuleSession& s, const ToolEntries& tools) {
    ShellSession shell = s.Shell();
    shell.state.shell.tools = &tools;
    uint8_t* optText = s.state.module.optText.data();
    OptData opt = ParseOptData(optText);
    if (opt.status == OptStatus::InvalidSwitch) {
        ShowInvalidSwitch(s, opt.badPosition);
        return;
    }
    if (opt.status == OptStatus::LevelConflict) {
        PrintConst(s, msg::kLevelConflict);
        WaitForKey(s);
        return;
    }
    const bool homeFound = EnterShell(shell, opt.rights, optText, opt.paramLength);

    if (opt.rights.oneShot) {
        // The parameter, blanks kept, is the shell's first command line.
        for (size_t i = 0; i < opt.paramLength; ++i) s.input.lineBuffer[i] = optText[i];
        s.input.lineLength = static_cast<uint8_t>(opt.paramLength);
        RunShell(shell);
        return;
    }
    switch (opt.rights.featureMask) {
        case kFeatureEdit: RunEditorFromOptData(s, tools, opt); return;
        case kFeatureUserlog:
            if (tools.runUserlogEditor != nullptr && !tools.runUserlogEditor(s)) s.state.module.toolRefused = true;
            return;
        case kFeatureConsole:
            if (tools.runConsole != nullptr) tools.runConsole(s, ToolStart::FromOptData);
            return;
        default:
            // A confined caller whose home directory is missing would be
            // confined to the fallback instead, most often a drive's root:
            // more than the menu entry grants. He gets no shell.
            if (!homeFound && opt.rights.accessLevel < kLevelUnconfined) {
                PrintConst(s, msg::kNoHomeDir);
                WaitForKey(s);
                return;
            }
            RunShell(shell);
            return;
    }
}

}  // namespace kesto
