// The count line DIR, COPY and DEL end with: four blanks, the count right-
// aligned in five places, then the command's own words.
#pragma once

#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

void PrintFileCount(ShellSession& s, uint16_t count, const char* words);

}  // namespace kesto
