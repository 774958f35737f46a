// The small per-user block the host keeps for the module between visits: it
// carries the shell's prompt text.
#pragma once

#include "module/module_session.h"

namespace kesto {

inline constexpr uint8_t kPromptRecord = 1;
inline constexpr uint16_t kSettingsCapacity = 0x0FFE;

// Loads the block; a type 1 record replaces the prompt text. Without a
// block, or with one lacking the signature, the prompt stays as it is.
void LoadSettingsBlock(ModuleSession& s);
// Builds the block with the prompt record and hands it to the host.
void SaveSettingsBlock(ModuleSession& s);

}  // namespace kesto
