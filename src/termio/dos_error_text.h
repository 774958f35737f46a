// The DOS error report: a fixed text per DOS error code, as every tool that
// calls DOS shows it, framed so it stands out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/dos_error.h"

namespace kesto {

struct IoSession;

// The longest report text with its terminator.
inline constexpr size_t kDosErrorTextSize = 48;

// Writes the report text of the code into out (kDosErrorTextSize bytes,
// 0-terminated) and returns its length. For code 2 the first 12 characters
// of name fill the name field (blank-padded); codes 0 and above 37 show the
// code as "I/O Error Code nn". name may be null.
size_t DosErrorText(uint8_t code, const uint8_t* name, uint8_t* out);

// Prints "\r\r*** ", the text and "\r\r- Press Any Key -", all as prompts.
// name is the file the failed call was working on, shown for code 2; it may
// be null.
void ShowDosError(IoSession& s, uint8_t code, const uint8_t* name);
inline void ShowDosError(IoSession& s, DosError code, const uint8_t* name) {
    ShowDosError(s, static_cast<uint8_t>(code), name);
}

// ShowDosError, then waits for one key and discards it.
void ShowDosErrorAndWait(IoSession& s, DosError code, const uint8_t* name);

}  // namespace kesto
