// The host's configuration: one TOML file, kesto.toml, in the data
// directory. Every setting is optional; a missing one takes the default
// below. Loading never throws: a fault comes back as a message naming the
// file, the line and the key ("kesto.toml:12: drives.C.path: ...").
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/country.h"

namespace kesto::app {

inline constexpr std::string_view kConfigFileName = "kesto.toml";

struct HostConfig {
    uint8_t version = 0xC3;  // 0xC3 full layout, 0xC1 older host, 0xC0 refused by the module
    uint8_t edition = 16;    // 1, 2, 16, 32 or 64 lines
    uint8_t lines = 16;      // highest line number, at most the edition's
    bool mapLineContext = true;
    std::string vornPath;  // VORNPATH= of the host's environment; empty = absent
    // Lines, from line 0, whose user data and option-module data the host's
    // memory map keeps in conventional memory; the rest are in expanded memory.
    uint8_t conventionalUserDataLines = 97;
    uint8_t conventionalUdataLines = 4;

    friend bool operator==(const HostConfig&, const HostConfig&) = default;
};

struct LogConfig {
    std::filesystem::path file;  // resolved against the data directory

    friend bool operator==(const LogConfig&, const LogConfig&) = default;
};

struct ServerConfig {
    std::string listen = "127.0.0.1:2323";
    bool console = true;
    uint32_t logonTimeoutSeconds = 60;   // the whole logon, name to menu
    uint32_t outputTimeoutSeconds = 60;  // 0: no limit
    uint32_t firstByteTimeoutSeconds = 10;  // a new connection sends something by then
    uint32_t unauthenticatedPerAddress = 3;  // callers from one address not yet logged on
    uint32_t idleTimeoutSeconds = 600;       // after logon, without a key; 0: no limit
    uint32_t stopGraceSeconds = 2;           // after SIGTERM, for lines in the module; 0: none
    std::filesystem::path textFolder;        // host function 1 shows its files; resolved

    friend bool operator==(const ServerConfig&, const ServerConfig&) = default;
};

// File transfers (ZMODEM downloads and uploads).
struct TransferConfig {
    uint32_t timeoutSeconds = 60;  // a transfer that moves nothing this long ends
    bool replaceExisting = false;  // an upload may replace a file of its name

    friend bool operator==(const TransferConfig&, const TransferConfig&) = default;
};

// The browser page and its WebSocket lines.
struct WebConfig {
    std::string listen = "127.0.0.1:8023";  // empty: no page
    std::vector<std::string> origins;         // pages allowed to open a line besides the host's own
    std::vector<std::string> trustedProxies;  // addresses whose X-Forwarded-For is believed

    friend bool operator==(const WebConfig&, const WebConfig&) = default;
};

struct SshConfig {
    std::string listen = "127.0.0.1:2222";  // empty: no SSH
    // Connections that have not logged on yet: in all, from one address,
    // and how long each may take.
    uint32_t pendingLimit = 16;
    uint32_t pendingPerAddress = 3;
    uint32_t pendingTimeoutSeconds = 30;

    friend bool operator==(const SshConfig&, const SshConfig&) = default;
};

// Callers who make their own account: "NEW" at "Name:".
struct LogonConfig {
    bool newUsers = false;
    uint8_t newUserLevel = 10;
    std::array<uint8_t, 4> newUserFlags{};  // the A1 to A4 authorization bytes

    friend bool operator==(const LogonConfig&, const LogonConfig&) = default;
};

// The values of CountrySettings::dateOrder.
enum DateOrder : uint8_t { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct DosVersion {
    uint8_t major = 6;
    uint8_t minor = 22;

    friend bool operator==(const DosVersion&, const DosVersion&) = default;
};

struct DriveConfig {
    std::filesystem::path path;  // resolved against the data directory
    std::string label;           // volume label, at most 11 characters
    bool notReady = false;
    uint64_t sizeLimitBytes = 0;  // 0: the host disk's own

    friend bool operator==(const DriveConfig&, const DriveConfig&) = default;
};

struct PrinterConfig {
    std::optional<std::filesystem::path> spool;  // nothing: no printer
    bool fault = false;                          // the printer reports a fault
    uint64_t spoolLimitBytes = 10 * 1024 * 1024;  // then it reports paper out

    friend bool operator==(const PrinterConfig&, const PrinterConfig&) = default;
};

enum class Printer : uint8_t { Prn, Lpt1, Lpt2, Lpt3, Lpt4 };
inline constexpr size_t kPrinterCount = 5;

enum class CharsetForce : uint8_t { Auto, Cp437, Utf8 };

// One entry of the host's menu: it starts the module with its OPTDATA text,
// or runs a host function (the text then its parameter), or logs off.
struct MenuEntry {
    char key = 0;  // upper case
    std::string title;
    uint8_t minPriv = 0;
    std::string optData;
    bool requireSystemPassword = false;  // on remote lines
    bool remoteOnly = false;
    std::optional<uint16_t> hostFunction;
    bool logoff = false;

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

struct Config {
    HostConfig host;
    LogConfig log;
    ServerConfig server;
    TransferConfig transfer;
    WebConfig web;
    LogonConfig logon;
    SshConfig ssh;
    CountrySettings country;
    DosVersion dos;
    std::array<std::optional<DriveConfig>, 26> drives;  // A..Z
    std::array<PrinterConfig, kPrinterCount> printers;
    CharsetForce charset = CharsetForce::Auto;
    std::string systemPasswordHash;  // empty: no system password set
    std::vector<MenuEntry> menu;

    friend bool operator==(const Config&, const Config&) = default;
};

// Where a new data directory keeps its userlog templates (USER1.TMP ...).
inline constexpr const char* kDefaultVornPath = "C:\\TEMPLATE";

// The configuration a data directory has without a file.
Config DefaultConfig(const std::filesystem::path& dataDir);

// The default menu: the sysop's shell, a confined file area, who is on, log off.
std::vector<MenuEntry> DefaultMenu();

// A loaded configuration, or the message of its first fault.
struct ConfigResult {
    std::optional<Config> config;
    std::string error;

    explicit operator bool() const { return config.has_value(); }
};

// Reads dataDir/kesto.toml; relative paths in it are taken from dataDir.
ConfigResult LoadConfig(const std::filesystem::path& dataDir);

// Reads a configuration text; fileName names it in messages.
ConfigResult ParseConfig(std::string_view text, std::string_view fileName, const std::filesystem::path& dataDir);

// The configuration file kesto init writes: every setting at its default,
// each explained, with the given system password hash.
std::string DefaultConfigText(std::string_view systemPasswordHash);

}  // namespace kesto::app
