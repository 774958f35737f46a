/*
 * Carries the host's calls into the module: the fit check, a normal run, an abort, and the output
 * callback with its unwinding. Between calls a line's state lives in its UDATA, and each run or
 * abort builds a fresh session over it. Invoke clears that area, fills in defaults, checks the
 * host version, imports the host's data and runs the tool between loading and saving the settings.
 * Abort works on the state as it was left. The output callback reaches the session through a
 * pointer in the output state, which is set only while a session exists.
 */
#include "module/module.h"

#include <cstring>
#include <new>
#include <string_view>

#include "console/console.h"
#include "module/editor_entry.h"
#include "module/host_info_import.h"
#include "module/module_session.h"
#include "module/release.h"
#include "module/settings_block.h"
#include "module/tool_dispatch.h"
#include "shell/loop/shell.h"
#include "termio/output.h"

namespace kesto {

const char kStandaloneRefusal[] =
    "KESTO Version 1.21\r\n"
    "System operator's toolkit, an option module for the VORN host\r\n"
    "\r\n"
    "*** A VORN Option Module may not be run as a stand-alone program! ***\r\n";

namespace {

// The copies leave out each literal's own 0, so the texts end with their 0x80 mark. echoBuffer
// gets its mark at index 1, which leaves one byte for the character before it.
void SetDefaultOutputBuffers(OutputState& out) {
    static const char kColour[] = "\x1b[0;37;40m\x80";
    static const char kCursor[] = "\x1b[00;00H\x80";
    static const char kCommand[] = "\x1b[x\x80";
    std::memcpy(out.colourBuffer, kColour, sizeof kColour - 1);
    std::memcpy(out.cursorBuffer, kCursor, sizeof kCursor - 1);
    std::memcpy(out.commandBuffer, kCommand, sizeof kCommand - 1);
    out.echoBuffer[1] = 0x80;
}

// Here the closing 0 is copied too, as the prompt has no 0x80 mark.
void SetDefaultPrompt(ShellLineState& shell) {
    static const char kDefaultPrompt[] = "$p $g";
    std::memcpy(shell.promptText, kDefaultPrompt, sizeof kDefaultPrompt);
}

}  // namespace

// No constructor runs: the bytes are taken as a LineState as they stand, which suits a trivially
// copyable struct. udata must be suitably aligned and at least as large as the struct.
LineState& StateIn(std::span<uint8_t> udata) { return *std::launder(reinterpret_cast<LineState*>(udata.data())); }

ModuleSession SessionFor(HostServices& host, HostMemory& memory, ModuleShared& shared, std::span<uint8_t> udata,
                         uint16_t imageSegment) {
    LineState& state = StateIn(udata);
    return ModuleSession{{{host, memory, shared, state.frame, udata, imageSegment}, state.output, state.input}, state};
}

Module::Module(HostMemory& memory, uint16_t imageSegment)
    : memory_(memory), imageSegment_(imageSegment), tool_(&RunSelectedTool) {
    // Writes the header into host memory before any call reads its fields through a session.
    header::WriteImage(memory_, imageSegment_);
}

// 0x00 means the module fits, 0xFF that it does not.
uint8_t Module::FitCheck(uint16_t paragraphs) { return paragraphs >= header::kFitParagraphs ? 0x00 : 0xFF; }

void Module::Invoke(HostServices& host, std::span<uint8_t> udata, const uint8_t* optData, uint8_t length) {
    // Must come before the defaults below, which it would wipe out. Fields not set afterwards
    // start as 0.
    std::memset(udata.data(), 0, udata.size());
    ModuleSession s = SessionFor(host, memory_, shared_, udata, imageSegment_);
    LineState& state = s.state;
    // Points to a local object, so every return from here on has to clear it again.
    state.output.session = &s;

    // OPTDATA beyond the 127 characters the text area holds is cut.
    size_t copy = length < kOptTextSize - 1 ? length : kOptTextSize - 1;
    state.module.optText.Assign(optData != nullptr ? std::string_view(reinterpret_cast<const char*>(optData), copy)
                                                   : std::string_view{});

    memory_.SetWord(s.Header(header::kOutputCallback), 0);
    SetDefaultOutputBuffers(state.output);
    state.frame.attachedLine = 0xFF;
    SetDefaultPrompt(state.shell);

    FarPtr flags = s.Header(header::kStatusFlags);
    uint8_t status = memory_.Byte(flags);
    // Drops bits 7, 5 and 4 and keeps the others: 0xF1 becomes 0x41 before kStatusRan is added.
    status = static_cast<uint8_t>((status & ~0xB0) | header::kStatusRan);
    memory_.SetByte(flags, status);

    ReadSearchPath(s);
    // An even version number is refused. This happens before the line is marked as in the module
    // and before settings are loaded, so there is neither to undo.
    if ((s.HostVersion() & 0x01) == 0) {
        static const uint8_t kWrongHost[] = "\r*** Incorrect VORN Version, Cannot run ***";
        host.PrintHostText(kWrongHost);
        memory_.SetByte(flags, static_cast<uint8_t>(memory_.Byte(flags) | header::kStatusRefused));
        state.output.session = nullptr;
        return;
    }
    ImportHostInfo(s);
    // The host runs the module on its own stack, which lies in its data segment.
    state.frame.hostStackSegment = s.HostInfoTable().segment;
    ReadCountry(s);

    uint8_t line = s.LineNumber();
    // Line numbers beyond the array are not recorded, but the tool still runs for them.
    if (line < kMaxLines) shared_.inModuleFlags[line] = 1;
    LoadSettingsBlock(s);

    tool_(s);

    if (line < kMaxLines) shared_.inModuleFlags[line] = 0;
    SaveSettingsBlock(s);
    if (state.module.toolRefused) {
        // The flags are read again, so changes made while the tool ran are kept.
        memory_.SetByte(flags, static_cast<uint8_t>(memory_.Byte(flags) | header::kStatusRefused));
    }
    memory_.SetWord(s.Header(header::kOutputCallback), 0);
    state.output.session = nullptr;
}

void Module::Abort(HostServices& host, std::span<uint8_t> udata) {
    // UDATA is not cleared here, because the tools' cleanup needs what the interrupted run left in
    // it.
    ModuleSession s = SessionFor(host, memory_, shared_, udata, imageSegment_);
    LineState& state = s.state;
    state.output.session = &s;
    // Without a hook OutputCallback returns true at once, so output during the cleanup is not cut
    // short by the interrupted tool.
    state.output.outputHook = nullptr;

    ShellSession shell = s.Shell();
    AbortShell(shell);
    AbortEditFile(s);
    ConsoleSession console{{s}, state.console};
    AbortConsole(console);
    ReleaseLine(s);
    // Saved after the tools and the line have been released, so the block reflects the state they
    // leave.
    SaveSettingsBlock(s);
    memory_.SetWord(s.Header(header::kOutputCallback), 0);
    state.output.session = nullptr;
}

bool Module::OutputCallback(std::span<uint8_t> udata, uint16_t key) {
    LineState& state = StateIn(udata);
    // Returns true when there is no hook or session to ask; otherwise the hook's answer is
    // inverted, so a hook that returns true makes this false.
    if (state.output.outputHook == nullptr || state.output.session == nullptr) return true;
    return !state.output.outputHook(*state.output.session, key);
}

void Module::Unwind(std::span<uint8_t> udata) {
    LineState& state = StateIn(udata);
    // Hook and callback word are cleared before the throw, so output printed while the exception
    // is handled does not enter the same hook again. The function never returns normally; resume
    // point and key travel in the exception.
    state.output.outputHook = nullptr;
    memory_.SetWord(FarPtr{header::kOutputCallback, imageSegment_}, 0);
    throw OutputInterrupted{state.output.resumePoint, state.output.interruptKey};
}

}  // namespace kesto
