/*
 * Turns typed arguments into full paths, checks them against the caller's home directory and swaps
 * last names. The first two steps print their own refusal, so a command that gets one only has to
 * stop; ReplaceLastName stays silent and leaves the message to its caller.
 */
#include "shell/paths/argument_paths.h"

#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/output.h"

namespace kesto {

ArgumentPath BuildArgumentPath(ShellSession& s, const uint8_t* name, PathBuffer& out) {
    BuildResult result = BuildFullPath(s, name, out);
    switch (result.status) {
        case BuildStatus::Built: return result.wildcards ? ArgumentPath::Wildcards : ArgumentPath::Plain;
        case BuildStatus::InvalidDrive: PrintConst(s, msg::kInvalidDrive); break;
        case BuildStatus::InvalidParameter: PrintConst(s, msg::kInvalidParameter); break;
    }
    // Both refusals end here with their message already shown; a built path has returned from
    // inside the switch.
    return ArgumentPath::Refused;
}

bool Confined(ShellSession& s, const uint8_t* path) {
    if (CheckConfinement(s, path)) return true;
    PrintConst(s, msg::kAccessDenied);
    return false;
}

bool ReplaceLastName(const uint8_t* path, const uint8_t* name, PathBuffer& out) {
    size_t keep = LastComponent(path).offset;
    size_t n = TextLength(name);
    // A name from DOS is one plain name; anything else would lead elsewhere.
    bool plain = n != 0 && !(name[0] == '.' && (n == 1 || name[1] == '.'));
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '\\' || name[i] == ':' || name[i] < 0x20) plain = false;
    // 79 characters still fit, as the buffer's 80th byte is for the terminator.
    if (!plain || keep + n > kMaxPathLength) {
        out[0] = 0;
        return false;
    }
    for (size_t i = 0; i < keep; ++i) out[i] = path[i];
    path_text::Copy(out + keep, name, n);
    return true;
}

}  // namespace kesto
