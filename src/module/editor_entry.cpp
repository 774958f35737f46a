/*
 * Connects the editor to the shell's path rules. Each call builds a short-lived session over the
 * state kept in the line's UDATA, and the editor reaches path building, device names, confinement
 * and a line's editor state through the function pointers in kLinks.
 */
#include "module/editor_entry.h"

#include <cstring>

#include "editor/editor.h"
#include "shell/loop/messages.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/paths.h"
#include "termio/output.h"

namespace kesto {

namespace {

ShellSession ShellOf(IoSession& s) { return ShellSession{{s}, StateIn(s.udata).shell}; }

// On false, path is left untouched; only wildcards print a message here. On success the whole
// buffer is copied, not just the text, so path needs room for all of it.
bool BuildPath(IoSession& s, const uint8_t* name, uint8_t* path) {
    ShellSession shell = ShellOf(s);
    PathBuffer built;
    switch (BuildArgumentPath(shell, name, built)) {
        case ArgumentPath::Refused: return false;
        case ArgumentPath::Wildcards: PrintConst(s, msg::kInvalidParameter); return false;
        case ArgumentPath::Plain: break;
    }
    static_assert(sizeof built <= kEditFileNameSize);
    std::memcpy(path, built, sizeof built);
    return true;
}

bool IsDevice(const uint8_t* path) { return ParseDeviceName(path).kind != DeviceKind::NotDevice; }

bool Confined(IoSession& s, const uint8_t* path) {
    ShellSession shell = ShellOf(s);
    return CheckConfinement(shell, path);
}

// The cast only satisfies StateIn; the result is const again. udata must point to a full area of
// kUdataSize bytes.
const EditorState* StateOfLine(const uint8_t* udata) {
    return &StateIn({const_cast<uint8_t*>(udata), header::kUdataSize}).editor;
}

// The order must match the fields of EditorLinks, as the entries are not named.
constexpr EditorLinks kLinks = {&BuildPath, &IsDevice, &Confined, &StateOfLine};

}  // namespace

bool EditFileEntry(IoSession& s, uint8_t commandFlags, const uint8_t* arguments) {
    EditorSession editor{{s}, StateIn(s.udata).editor, kLinks};
    return EditFile(editor, commandFlags, arguments);
}

void AbortEditFile(ModuleSession& s) {
    EditorSession editor{{s}, s.state.editor, kLinks};
    AbortEditor(editor);
}

}  // namespace kesto
