/*
 * Stores the caller's rights in the session, then returns whatever the set-up of the home
 * directory reports.
 */
#include "shell/loop/shell.h"
#include "shell/paths/home_dir.h"

namespace kesto {

bool EnterShell(ShellSession& s, const ShellRights& rights, const uint8_t* param, size_t paramLength) {
    s.state.shell.featureMask = rights.featureMask;
    s.state.shell.oneShot = rights.oneShot;
    s.state.paths.accessLevel = rights.accessLevel;
    return SetUpHomeDir(s, param, paramLength);
}

}  // namespace kesto
