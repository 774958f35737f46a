// CONSOLE, EDIT and ULEDIT: the shell's checks, then the other tool, then
// back to the loop. A tool this build does not have is skipped. WHO, FILES
// and MEMORY likewise hand over to the reports.
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/loop/shell.h"
#include "termio/output.h"
#include "termio/tool_entries.h"
#include "termio/who_is_on.h"

namespace kesto {

namespace {

// A shell started without a tool table has no other tools.
const ToolEntries& Tools(const ShellSession& s) {
    static constexpr ToolEntries kNoTools = {nullptr, nullptr, nullptr};
    const ToolEntries* tools = s.state.shell.tools;
    return tools != nullptr ? *tools : kNoTools;
}

// After a full-screen tool: the host's clear-screen text, the full screen
// handed back to the host, and the banner.
Next BackFromFullScreen(ShellSession& s) {
    SendHostClearText(s);
    s.host.HostRequest(HostRequestCode::FullScreen, 0, nullptr);
    ShowBanner(s);
    return Next::ContinueQuietly;
}

}  // namespace

Next CmdConsole(ShellSession& s) {
    const CallerRecordView record = s.Caller();
    if (!record.Graphics()) {
        PrintConst(s, msg::kConsoleNeedsGraphics);
        return Next::Continue;
    }
    // Newer hosts grant the full screen themselves; older ones go by the
    // caller's ANSI flag.
    bool ansi = s.shared.layout.layoutVariant >= 2 ? s.host.HostRequest(HostRequestCode::FullScreen, 1, nullptr) == 0
                                                   : record.Ansi();
    if (!ansi) {
        PrintConst(s, msg::kConsoleNeedsAnsi);
        return Next::Continue;
    }
    const ToolEntries& tools = Tools(s);
    if (tools.runConsole == nullptr) {
        s.host.HostRequest(HostRequestCode::FullScreen, 0, nullptr);
        return Next::ContinueQuietly;
    }
    tools.runConsole(s, ToolStart::FromShell);
    return BackFromFullScreen(s);
}

Next CmdEdit(ShellSession& s) {
    const ToolEntries& tools = Tools(s);
    if (tools.editFile == nullptr) return Next::ContinueQuietly;
    // The editor takes the file name and its switches from the arguments.
    WordText arguments = ZeroTerminated(RestOf(ArgumentsOf(s)));
    if (!tools.editFile(s, 0, arguments.text)) return Next::ContinueQuietly;
    return BackFromFullScreen(s);
}

Next CmdUlEdit(ShellSession& s) {
    const ToolEntries& tools = Tools(s);
    if (tools.runUserlogEditor == nullptr) return Next::ContinueQuietly;
    tools.runUserlogEditor(s);
    PrintNewLine(s);
    return Next::Continue;
}

Next CmdWho(ShellSession& s) {
    ShowWhoIsOn(s);
    return Next::Continue;
}

Next CmdFiles(ShellSession& s) {
    const ToolEntries& tools = Tools(s);
    if (tools.showOpenFiles == nullptr) return Next::ContinueQuietly;
    if (tools.showOpenFiles(s) == ReportEnd::Break) s.state.shell.breakSeen = true;
    return Next::Continue;
}

Next CmdMemory(ShellSession& s) {
    const ToolEntries& tools = Tools(s);
    if (tools.showMemory == nullptr) return Next::ContinueQuietly;
    tools.showMemory(s);
    return Next::Continue;
}

}  // namespace kesto
