// COPY's command line as text: the sources with their /A /B /V switches and
// "+" joins, the destination with its switches, and the refusals the text
// alone decides. Building and probing the paths, and every message, stay
// with the command (cmd_copy.cpp), which reports each refusal at the moment
// it reads that part of the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/loop/arguments.h"

namespace kesto {

enum class SourceMode : uint8_t {
    Default,  // no switch: binary alone, text when joined or combined
    Ascii,    // /A: the source ends at its first ^Z
    Binary,   // /B or /V, whichever came last
};

struct CopySource {
    std::string_view name;
    SourceMode mode = SourceMode::Default;
    bool badSwitch = false;  // a switch other than /A /B /V: refused when this source is read
};

struct CopyDestination {
    bool given = false;  // false: the first source of a "+" list, else the current directory
    std::string_view name;
    bool appendEof = false;  // /A (the last of /A and /B counts): a closing ^Z
    bool paging = false;     // /P: a screen destination pauses after every page
    bool refused = false;    // a switch other than /A /B /P /V, or a word after the destination
};

enum class CopyLineError : uint8_t {
    None,
    NoArguments,  // nothing after COPY: "Invalid number of parameters"
    BadStart,     // something other than a space right after COPY: "Invalid parameter"
    BrokenList,   // a "," or ";" after the sources: "Invalid parameter" once the first source is read
};

// Every source takes at least its "+", so a parse copy holds no more.
inline constexpr size_t kMaxCopySources = kParseCopySize;

struct CopyArguments {
    CopyLineError error = CopyLineError::None;
    uint16_t sourceCount = 0;
    std::array<CopySource, kMaxCopySources> sources{};
    CopyDestination destination;  // read only when error is None

    // Sources joined with "+".
    bool Joined() const { return sourceCount > 1; }
};

// Splits what follows the command name. The destination is the word after
// the sources when a space separates them; a second word after it is refused.
CopyArguments ParseCopyArguments(ArgumentCursor cursor);

}  // namespace kesto
