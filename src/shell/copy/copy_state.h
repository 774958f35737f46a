// Per-line state of COPY and TYPE: what must outlive a host call that may
// end in a drop (the open handles, the destination and its flags, so that
// the abort hook can close or remove it), the console input left over, the
// text output shared with TYPE (pager and tab column) and the buffers. The
// source being read travels as a value (SourceArgument in copy_steps.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "shell/paths/path_state.h"

namespace kesto {

// Copies to or from a device read this much at a time, into CopyState's
// buffer.
inline constexpr uint16_t kDeviceChunkSize = 4096;
// Copies between files move the largest multiple of 4 KiB one DOS read can
// take, through a buffer on the line's own stack (UDATA has no room for it):
// eight times fewer DOS calls than 8 KiB chunks, which doubles the speed.
inline constexpr uint16_t kFileChunkSize = 61440;
// One collected output line (screen or printer) and its terminator.
inline constexpr int kTextLineSize = 256;
// The rest of a typed line (128 characters and CR LF) when CON is a source.
inline constexpr int kConsoleRestSize = 132;

enum class ConcatMode : uint8_t {
    None,
    Plus,     // sources joined with "+"
    Combine,  // the matches of a wildcard into one destination file
};

// The screen side of TypeText: paging and the tab column.
struct TextOutput {
    bool paging;        // a "-more- " after every page
    uint8_t pageLines;  // lines left on this page
    uint8_t column;     // characters since the last CR or form feed
    uint16_t length;    // bytes of the line collected in the output's staging buffer
    // No form feed stands in the line before this byte, so the line's
    // pieces need looking for only from there (0 looks at the whole line).
    uint16_t firstFormFeed;
};

struct CopyState {
    uint16_t sourceHandle;  // 0 = not open
    uint16_t destHandle;    // 0 = not open
    uint16_t copyCount;

    // The destination.
    bool dstDevice;          // CON or a printer
    bool dstPattern;         // each source gets its own destination name
    bool dstAppendEof;       // end the destination with a ^Z
    uint8_t destDeviceCode;  // 0 console, 1-4 printer

    ConcatMode concatMode;

    // Run flags.
    bool destOpen;         // a destination (file or device) is open across sources
    bool destCreated;      // made by this COPY and not finished: deleted on a stop
    bool destReplacement;  // destHandle is a temporary that replaces destPath
    bool destEofWritten;   // the closing ^Z of /A is written
    bool printerOpen;

    PathBuffer destSpec;  // the destination as given, built
    PathBuffer destPath;  // the file being written: a stopped COPY removes it

    // CON as a source: the unread rest of the last typed line.
    uint8_t consoleRest[kConsoleRestSize];
    uint8_t consoleRestLength;
    uint8_t consoleRestPos;

    TextOutput text;
    uint16_t printLength;
    uint8_t printLine[kTextLineSize + 2];
    uint8_t buffer[kDeviceChunkSize];
};
static_assert(std::is_trivially_copyable_v<CopyState> && std::is_standard_layout_v<CopyState>);

}  // namespace kesto
