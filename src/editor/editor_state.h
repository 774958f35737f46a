// The editor's per-line fields in UDATA: what other lines and the abort see.
// The text itself and the screen's tables live in the editor's workspace on
// the line's own stack for as long as EDIT runs (text_model.h).
#pragma once

#include <cstdint>

namespace kesto {

inline constexpr int kEditFileNameSize = 80;

// commandFlags bits (the start-from-OPTDATA bit is in termio/tool_entries.h).
inline constexpr uint8_t kEditNulAgreed = 0x01;
inline constexpr uint8_t kEditHardWrap = 0x40;
inline constexpr uint8_t kEditControlNotation = 0x80;

struct EditorState {
    // The full path of the file being edited, 0-terminated; empty when none.
    // Other lines compare it with their own before they edit a file.
    uint8_t editFileName[kEditFileNameSize];
    uint8_t newFile;
    uint8_t endsWithCtrlZ;
    uint8_t commandFlags;
    // The replacement being written while the text is saved (0: none), so
    // an abort can throw it away and leave the old file as it was.
    uint16_t saveHandle;
};

}  // namespace kesto
