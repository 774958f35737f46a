// The host's file transfer functions: 34 sends files to the caller, 30
// receives one named file and 29 receives files into a folder, all by
// ZMODEM. The protocol is lrzsz's sz or rz, run on a pseudo-terminal whose
// bytes are relayed to the caller's line in binary mode while the line is
// paused. Files pass only through the DOS stand-in: a download is read from
// the drive into a private folder that sz sends from; rz receives into a
// private folder, and each file lands on the drive through a temporary and a
// rename, so a broken upload never leaves a half-written file under its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/line_services.h"

namespace kesto::host {

inline constexpr uint16_t kHostUploadList = 29;
inline constexpr uint16_t kHostUploadFile = 30;
inline constexpr uint16_t kHostDownload = 34;

struct TransferSettings {
    // A transfer that moves no byte for this long is ended.
    Scheduler::Ticks timeoutTicks = 6000;
    // An upload may replace a file of the same name.
    bool replaceExisting = false;
    // Where the private folders are made; empty: the system's temporary folder.
    std::filesystem::path workFolder;
    std::string sendProgram = "sz";
    std::string receiveProgram = "rz";
};

// "DIR /NL /I:"NAME NAME ..."": the files to send as DOS paths, each name
// taken from DIR unless it names its own drive or root. A name may be a
// pattern ("*.ZIP"): it stands for the plain files it matches.
struct DownloadRequest {
    std::vector<std::string> paths;
};
std::optional<DownloadRequest> ParseDownload(std::string_view parameter);

// Function 30 receives one file stored under the path it is given ("PATH
// /F"); function 29 receives files into a folder ("DIR /M"), each under the
// 8.3 name made from the client's name.
enum class UploadKind : uint8_t { OneFile, IntoFolder };

// The file's path (OneFile) or the folder's (IntoFolder).
std::optional<std::string> ParseUpload(std::string_view parameter, UploadKind kind);

// A DOS path for name as seen from the folder dir ("C:\BBS" or "C:\").
std::string JoinDosPath(std::string_view dir, std::string_view name);

// The 8.3 name an uploaded file is stored under: the client's name made
// valid (upper case, invalid characters as "_", name and extension cut to
// 8 and 3). Nothing for a name with a path in it, a device name, or a name
// with nothing left to build from.
std::optional<std::string> UploadName(std::string_view clientName);

class FileTransfer {
public:
    explicit FileTransfer(TransferSettings settings) : settings_(std::move(settings)) {}

    // Each runs for the line and returns when the transfer is over; a
    // caller who drops ends it (LineDropped passes on).
    void Download(LineServices& line, std::string_view parameter);
    void Upload(LineServices& line, std::string_view parameter, UploadKind kind);

private:
    TransferSettings settings_;
};

}  // namespace kesto::host
