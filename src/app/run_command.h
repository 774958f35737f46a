// `kesto run`: one module invocation on the terminal kesto runs in. Standard
// input is the caller's keys, standard output what the caller's terminal
// receives; the end of input is the caller dropping.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/host/host_settings.h"

namespace kesto::app {

struct RunOptions {
    std::filesystem::path dataDir = "kesto-data";
    bool dataDirNamed = false;  // --data given: a missing one is not made
    int line = 1;
    bool raw = false;  // CP437 bytes untranslated
    std::optional<int> width;
    std::optional<int> length;
    std::optional<bool> ansi;
    std::optional<bool> graphics;
    std::optional<bool> lineFeeds;
    std::optional<uint8_t> hostVersion;
    std::optional<uint8_t> edition;
    std::optional<uint8_t> highestLine;
    std::optional<std::string> dateOrder;  // mdy, dmy, ymd
    std::optional<char> dateSeparator;
    std::optional<char> timeSeparator;
    std::optional<int> clock;                      // 12 or 24
    std::map<char, std::filesystem::path> drives;  // --drive C=PATH
    std::string optData;
};

// Returns the process's exit status: 0 when the module returned or the caller
// dropped; non-zero (with a message on standard error) for kesto's own errors.
int RunModuleOnTerminal(const RunOptions& options);

}  // namespace kesto::app
