// DOS find-first/find-next through the line's own transfer area
// (searchRecord in PathState), and the fields of the entry found.
#pragma once

#include <cstdint>

#include "frame/dos_attributes.h"
#include "shell/loop/shell_session.h"
#include "termio/dos_error_text.h"

namespace kesto {

// Starts a search for the pattern (a full path, 0-terminated); the first
// entry found is left in searchRecord.
DosError FindFirst(ShellSession& s, const uint8_t* pattern, uint8_t attributes);
// Starts a walk's scan of a directory for its subdirectories (pattern: the
// directory's ????????.???): only those reached without a link, each once
// per walk; WalkStep::Start begins a new walk.
enum class WalkStep : uint8_t { Continue, Start };
DosError FindSubdirectories(ShellSession& s, const uint8_t* pattern, WalkStep step);
// The next entry of the search searchRecord holds.
DosError FindNext(ShellSession& s);

// Fields of the entry in searchRecord.
uint8_t FoundAttributes(const ShellSession& s);
uint16_t FoundTime(const ShellSession& s);  // DOS packed time
uint16_t FoundDate(const ShellSession& s);  // DOS packed date; 0 = none
uint32_t FoundSize(const ShellSession& s);
const uint8_t* FoundName(const ShellSession& s);  // NAME.EXT, 0-terminated, at most 12 characters

}  // namespace kesto
