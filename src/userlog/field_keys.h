// The "M" command: one field of the record on screen, named by the key its
// label shows in brackets, read with the entry form that suits it.
#pragma once

#include "userlog/editor_ops.h"

namespace kesto {

After ModifyField(UserlogSession& s);

// "Currently = " and the value (5 digits for 16 bits, 8 for 32), then
// "New value = " and the number entry; nothing when it was left empty.
std::optional<uint32_t> ShowAndReadNumber(UserlogSession& s, uint32_t current, NumberWidth width);

// The flag entry: eight positions, bit 7 first; "X" sets, "." or "-" clears,
// Backspace steps back. The byte once all eight are given; nothing on CR.
std::optional<uint8_t> ReadFlagByte(UserlogSession& s);

// Brings the record up to date with its live copy; when its user is logged
// on, shows the refusal to change it and returns true.
bool RefusedWhileLoggedOn(UserlogSession& s);

// Record 0 is the SYSOP's: shows the refusal of a command there and returns
// true.
bool RefusedOnSysopRecord(UserlogSession& s);

}  // namespace kesto
