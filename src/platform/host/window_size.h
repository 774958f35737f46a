// A caller whose stored screen width or length (More) is 0, "auto", gets the
// terminal's window size for this call: written into the line's caller
// record in host memory, followed when the window changes during the call,
// and taken out again before that record goes back to the userlog.
#pragma once

#include <optional>

#include "frame/caller_record.h"
#include "platform/term/terminal.h"
#include "userlog/user_record.h"

namespace kesto::host {

// What ApplyWindowSize filled in.
struct AppliedWindowSize {
    std::optional<uint8_t> width;
    std::optional<uint8_t> more;
};

AppliedWindowSize ApplyWindowSize(CallerRecordView record, std::optional<term::ScreenSize> size);

// The window changed during the call: a width or More that still holds the
// window's earlier value (or is at auto) takes the new one; a value the
// caller set himself stays. Returns what is filled in now.
AppliedWindowSize ReapplyWindowSize(CallerRecordView record, const AppliedWindowSize& applied,
                                    std::optional<term::ScreenSize> size);

// Puts auto back where the record to be stored still holds the window's
// value; a value the caller changed during the call stays.
void RemoveWindowSize(const UserRecordView& record, const AppliedWindowSize& applied);

}  // namespace kesto::host
