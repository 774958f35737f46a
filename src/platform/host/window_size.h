// A caller whose stored screen width or length (More) is 0, "auto", gets the
// terminal's window size for this call: written into the line's caller
// record in host memory, never into the userlog.
#pragma once

#include <optional>

#include "frame/caller_record.h"
#include "platform/term/terminal.h"

namespace kesto::host {

void ApplyWindowSize(CallerRecordView record, std::optional<term::ScreenSize> size);

}  // namespace kesto::host
