// The shell's command table: one row per command name with its handler, the
// minimum access level and the feature bit it needs, and whether HELP lists
// it. The table drives the dispatch, HELP and the access check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"
#include "shell/loop/shell_state.h"

namespace kesto {

using CommandHandler = Next (*)(ShellSession&);

// A command name as the table holds it: upper case, blank-padded to 8.
struct CommandName {
    uint8_t text[kCommandNameLength] = {};

    constexpr CommandName(const char* name) {
        size_t i = 0;
        for (; name[i] != 0 && i < kCommandNameLength; ++i) text[i] = static_cast<uint8_t>(name[i]);
        for (; i < kCommandNameLength; ++i) text[i] = ' ';
    }
};

enum class HelpListing : uint8_t { Listed, Unlisted };

struct CommandEntry {
    CommandName name;
    // Null for a command whose handler this build does not have: the shell
    // answers it as an unsupported command.
    CommandHandler handler;
    uint8_t minLevel;    // one of the kLevel access levels
    uint8_t featureBit;  // 0 = no feature needed, else one featureMask bit
    HelpListing help;
};

std::span<const CommandEntry> CommandTable();

// The row whose 8-character name equals the padded name, or null.
const CommandEntry* FindCommand(const uint8_t* paddedName);

// Whether the caller's featureMask and accessLevel permit the row.
bool CommandPermitted(const ShellSession& s, const CommandEntry& row);

}  // namespace kesto
