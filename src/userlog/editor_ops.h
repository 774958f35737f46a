// The userlog editor's shared operations: what every command ends with, the
// live-copy rules, the commit of a changed record and the number entry.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/dos_error.h"
#include "userlog/userlog_session.h"

namespace kesto {

// What the command loop does after a command: show the record, show the
// menu, print "? for menu", or end the editor.
enum class After : uint8_t { Record, Menu, Prompt, End };

// Finds out whether the user of the record in the buffer is logged on and,
// if so, puts that caller's live copy in the buffer (the last matching line
// counts). Reads other lines' contexts only between mapping them and
// switching back to the own line.
void SyncLiveCopy(UserlogSession& s);

// A modified record to the live copy and security block of its logged-on
// user, then to the file. DosError::None when nothing failed.
DosError CommitRecord(UserlogSession& s);

// Marks the record modified, commits it at once when its user is logged on,
// and shows it; a failed commit ends the editor.
After MarkChanged(UserlogSession& s);

// The report of a failed userlog access; the editor then ends.
After Fail(UserlogSession& s, DosError error);

// The record at currentRecord into the buffer, then onLoaded; a number past
// the last record goes back to record 0 and the menu instead.
After LoadCurrent(UserlogSession& s, After onLoaded);

enum class NumberWidth : uint8_t { Bits16, Bits32 };

// Digits echoed and taken (wrapping in the width); Backspace or Ctrl-X
// erases them all; CR ends. Nothing when CR came with no digit typed.
std::optional<uint32_t> ReadRecordNumber(UserlogSession& s, NumberWidth width);

}  // namespace kesto
