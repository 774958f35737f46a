// The host's own menu functions that the module (and the host's menu) can
// run on a line: 1 shows the help file or a file of the text folder page by
// page, 10 logs the caller off, 50 lists who is on; 34 sends files to the
// caller, 29 and 30 receive them (file_transfer.h). Other numbers are refused.
// Functions 1 and 50 end with "- Press Any Key -" and return after the key,
// so their callers (DOVORN, WHO, the editor's help, the menu) do not wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/host/file_transfer.h"
#include "platform/host/line_services.h"
#include "platform/host/userlog_store.h"

namespace kesto::host {

inline constexpr uint16_t kHostShowFile = 1;
inline constexpr uint16_t kHostLogoff = 10;
inline constexpr uint16_t kHostWhoIsOn = 50;
// With "/Q", or the keys R and 2 waiting in the line's input: the system
// shuts down (the console has brought every other line down first).
inline constexpr uint16_t kHostRemoteConsole = 21;

class HostFunctions {
public:
    // Function 1 shows helpFile (for an empty name or its own name) and the
    // plain files of textFolder; no other file of the data directory.
    HostFunctions(std::filesystem::path helpFile, std::filesystem::path textFolder, TransferSettings transfer = {})
        : helpFile_(std::move(helpFile)), textFolder_(std::move(textFolder)), transfer_(std::move(transfer)) {}
    // With a data directory's own help file and its default text folder.
    explicit HostFunctions(const std::filesystem::path& dataDir)
        : HostFunctions(dataDir / "KESTO.HLP", dataDir / "text") {}

    // False: the host does not offer this function.
    bool Run(LineServices& line, uint16_t function, std::string_view parameter);

    // How the host stops; without it function 21 is refused.
    std::function<void()> stopHost;

private:
    void WhoIsOn(LineServices& line);
    bool ShowFile(LineServices& line, std::string_view name);
    bool ShutDown(LineServices& line, std::string_view parameter);

    std::filesystem::path helpFile_;
    std::filesystem::path textFolder_;
    FileTransfer transfer_;
};

}  // namespace kesto::host
