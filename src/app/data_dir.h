// The data directory: kesto.toml, the drive folders, the userlog with its
// password file, the users' stored settings, the log and the help file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/config.h"
#include "platform/host/host.h"
#include "userlog/user_record.h"

namespace kesto::app {

struct InitOptions {
    std::optional<std::string> sysopPassword;   // nothing: ask, or generate
    std::optional<std::string> systemPassword;  // for the sysop's shell on remote lines
    bool quiet = false;                         // print generated passwords to stderr only
    bool ask = true;                            // ask on a terminal before generating
};

// Creates a data directory with the defaults; refuses to overwrite one.
// Returns an error message, empty when done.
std::string InitDataDir(const std::filesystem::path& dir, const InitOptions& options);

struct DataDir {
    std::filesystem::path path;
    Config config;
    host::HostOptions hostOptions;
    UserRecord sysopRecord;
};

struct DataDirResult {
    std::optional<DataDir> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

// Whether a missing data directory is made with init's defaults. Only the
// default directory is; a named one that is missing is more likely a typo.
enum class FirstUse : uint8_t { Create, Refuse };

// Opens a data directory, checking that the host can run on it: the
// configured drive folders and the password file exist and the log can be
// written.
DataDirResult OpenDataDir(const std::filesystem::path& dir, FirstUse firstUse);

// The host's settings as the configuration gives them.
host::HostOptions HostOptionsFrom(const Config& config, const std::filesystem::path& dataDir);

}  // namespace kesto::app
