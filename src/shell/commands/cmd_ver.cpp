// VER: the emulator's version, the host's version and edition, DOS's version.
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/paths/dos_calls.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/output.h"

namespace kesto {

Next CmdVer(ShellSession& s) {
    const HostLayout& layout = s.shared.layout;
    PrintConst(s, layout.layoutVariant >= 2 ? msg::kVersionNewHost : msg::kVersionOldHost);
    uint8_t field[8];
    // A count of 1 shows as "S", another as "M[nn]": 16 gives "M[16]".
    if (layout.editionLines == 1) {
        PrintChar(s, 'S');
    } else {
        field[0] = 'M';
        field[1] = '[';
        TwoDigits(field + 2, layout.editionLines);
        field[4] = ']';
        // PrintData stops at this byte; with it the text takes six of the eight bytes.
        field[5] = kPromptEnd;
        PrintData(s, field);
    }
    PrintConst(s, msg::kDosVersion);
    DosVersion version = GetDosVersion(s);
    // The remainder keeps the major number to one character, so the period always sits at index 1:
    // 3 and 30 give "3.30".
    field[0] = static_cast<uint8_t>('0' + version.major % 10);
    field[1] = '.';
    TwoDigits(field + 2, version.minor);
    field[4] = kPromptEnd;
    PrintData(s, field);
    PrintNewLine(s);
    return Next::Continue;
}

}  // namespace kesto
