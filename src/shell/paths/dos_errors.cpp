#include "shell/paths/dos_errors.h"

#include "shell/loop/messages.h"
#include "shell/loop/shell_session.h"
#include "termio/host_text.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

void ShowDosError(ShellSession& s, uint8_t code, const uint8_t* name) {
    uint8_t* text = s.state.paths.errorText;
    size_t n = DosErrorText(code, name, text);
    text[n] = kPromptEnd;  // a prompt: the name field's blanks stay
    PrintConst(s, msg::kDosErrorLead);
    PrintData(s, text);
    PrintConst(s, msg::kDosErrorPressAnyKey);
}

void ShowDosErrorAndWait(ShellSession& s, uint8_t code, const uint8_t* name) {
    ShowDosError(s, code, name);
    // One key, however many bytes the caller's terminal sends for it.
    GetKey(s);
}

}  // namespace kesto
