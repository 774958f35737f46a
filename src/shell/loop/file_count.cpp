/*
 * Builds one line from three prints, each continuing where the last stopped.
 */
#include "shell/loop/file_count.h"

#include "shell/loop/messages.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/output.h"

namespace kesto {

void PrintFileCount(ShellSession& s, uint16_t count, const char* words) {
    uint8_t field[6];
    PrintConst(s, msg::kFourSpaces);
    FormatWord5(field, count);
    // Ends the digits as a prompt, keeping the cursor there.
    field[5] = kPromptEnd;
    PrintData(s, field);
    PrintConst(s, words);
}

}  // namespace kesto
