// The full-screen editor: EDIT on one text file. The composition hands it
// the path rules of the DOS emulator and the way to another line's editor
// state (EditorLinks), so the editor depends on no other tool.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"
#include "termio/io_session.h"

namespace kesto {

struct EditorLinks {
    // Builds the typed name into a full upper-case path (kEditFileNameSize
    // bytes). False when it was refused; the refusal has been shown.
    bool (*buildPath)(IoSession& s, const uint8_t* name, uint8_t* path);
    // Whether the path names a device.
    bool (*isDevice)(const uint8_t* path);
    // Whether the caller's confinement lets it reach the path.
    bool (*confined)(IoSession& s, const uint8_t* path);
    // The editor state of the line whose module data this is.
    const EditorState* (*stateIn)(const uint8_t* udata);
};

struct EditorSession : IoSession {
    EditorState& state;
    const EditorLinks& links;
};

// EDIT: the file name (0-terminated, possibly empty) and the switches after
// it, with commandFlags as the start gives them (kEditFromOptData from
// OPTDATA, with P and W). True when it ended as asked (saved, discarded or
// nothing edited); false when it failed, its message shown.
bool EditFile(EditorSession& s, uint8_t commandFlags, const uint8_t* arguments);

// The line is being aborted: a text half saved is thrown away.
void AbortEditor(EditorSession& s);

}  // namespace kesto
