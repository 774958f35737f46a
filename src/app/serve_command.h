// `kesto serve`: the host with its lines, the local console as line 0 and
// telnet callers on the others.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesto::app {

struct ServeOptions {
    std::filesystem::path dataDir = "kesto-data";
    bool dataDirNamed = false;  // --data given: a missing one is not made
    std::optional<std::string> listen;
    std::optional<std::string> webListen;
    std::optional<std::string> sshListen;  // empty: no SSH
    std::optional<int> lines;
    bool noConsole = false;
};

int Serve(const ServeOptions& options);

}  // namespace kesto::app
