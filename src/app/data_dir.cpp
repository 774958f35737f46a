/*
 * Creates a data directory, or checks and opens one. InitDataDir settles both passwords before it
 * touches the disk, then writes the configuration, loads it back to learn the drive folders, and
 * fills in those, the help file, the userlog and the SSH host key. OpenDataDir may call it on
 * first use; it then loads the configuration, runs CheckRunnable, reads the sysop's record and
 * converts the settings with HostOptionsFrom. The helpers and InitDataDir report by message
 * string, where an empty one means success.
 */
#include "app/data_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/demo_tree.h"
#include "app/help_text.h"
#include "app/password_entry.h"
#include "platform/host/password_hash.h"
#include "platform/host/ssh_keys.h"
#include "platform/host/userlog_store.h"

namespace kesto::app {

namespace {

namespace fs = std::filesystem;

// Either file is enough, so a directory that has lost one of the two still counts and is not
// filled anew. With the error_code overloads a path that cannot be examined gives false instead of
// an exception.
bool IsDataDir(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / kConfigFileName, ec) || fs::exists(dir / host::kUserlogFileName, ec);
}

// The userlog editor's template 1 ("T", "1"): a standard set of limits and
// rights, with the syntax explained in its comment lines. CR LF line ends,
// as DOS editors write them.
constexpr std::string_view kSampleTemplate =
    "Userlog template 1: the editor's T command, key 1, applies it to a record.\r\n"
    "Entries are (letter)=value; the rest of a line after a value, and every line\r\n"
    "not starting with '(', is a comment. Numbers end at the first non-digit.\r\n"
    "(P)=10         Priv\r\n"
    "(E)=60         Min Per Call\r\n"
    "(F)=90         Min Per 24hr (at most 1440)\r\n"
    "(J)=3          Calls/24hr\r\n"
    "(H)=1000000    Bytes/24hr\r\n"
    "(A1)=XX------  A1 flags from bit 7: X set, . clear, - unchanged\r\n"
    "(0)=1 HR 30    class 0 time: 1 hour 30 minutes\r\n"
    "(T)=+R         flags I P K R F: + sets, - clears\r\n"
    "(L)=Y          LF on\r\n";

std::string WriteSampleTemplate(const fs::path& dir) {
    std::error_code ec;
    // The demo tree has no TEMPLATE folder, so it is made here. If that fails, the file below
    // cannot be opened and the error is reported there.
    fs::create_directories(dir, ec);
    std::ofstream out(dir / "USER1.TMP", std::ios::binary | std::ios::trunc);
    out << kSampleTemplate;
    if (!out) return "cannot write " + (dir / "USER1.TMP").string();
    return {};
}

// What would let the host start and then fail every caller: a missing drive
// folder, a missing password file (nobody could log on), a log that cannot
// be written. Empty when all is well.
std::string CheckRunnable(const Config& config, const fs::path& dir) {
    std::error_code ec;
    for (size_t i = 0; i < config.drives.size(); ++i) {
        const auto& drive = config.drives[i];
        // Passes over a letter with no drive, a drive marked not ready, which needs no folder, and
        // a drive whose folder exists.
        if (!drive || drive->notReady || fs::is_directory(drive->path, ec)) continue;
        // The index is the drive letter: 0 is A, so 2 is reported as drive C.
        return std::string("drive ") + static_cast<char>('A' + i) + ": has no folder " + drive->path.string() +
               " (see drives in " + (dir / kConfigFileName).string() + ")";
    }
    const fs::path passwords = dir / host::kPasswordFileName;
    if (!fs::exists(passwords, ec)) {
        return "no password file " + passwords.string() + ": nobody could log on (restore it from a backup)";
    }
    // An empty file name means that no log is configured, and there is nothing to test.
    if (!config.log.file.empty()) {
        // Made as the host makes it: the owner's only.
        int log = open(config.log.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log < 0) return "cannot write the log " + config.log.file.string() + ": " + std::strerror(errno);
        close(log);
    }
    return {};
}

}  // namespace

std::string InitDataDir(const fs::path& dir, const InitOptions& options) {
    std::error_code ec;
    // Comes before the passwords, so nobody is asked for one that would not be used.
    if (IsDataDir(dir)) return dir.string() + " already holds a KESTO data directory; nothing was changed";
    const Asking asking = options.ask ? Asking::OnTerminal : Asking::Never;
    // Both passwords are settled before the first write, so a refused one leaves no half-made
    // directory behind that a second try would have to deal with.
    ChosenPassword sysop = ChoosePassword(options.sysopPassword, "Password for the SYSOP record", "--password", asking);
    if (!sysop.cp437) return sysop.error;
    ChosenPassword system = ChoosePassword(options.systemPassword, "System password (sysop shell on remote lines)",
                                           "--system-password", asking);
    if (!system.cp437) return system.error;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    // The data directory holds the password hashes and the log: the owner's only.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);

    // Hashes the CP437 bytes rather than the UTF-8 text, as those are what a caller's line sends.
    // Only the hash goes into the configuration.
    auto systemHash = host::HashPassword(*system.cp437);
    if (!systemHash) return "cannot hash the system password";

    {
        // The configuration holds the system password's hash: mode 0600.
        int fd = open((dir / kConfigFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
        // Opening the file a second time empties it but keeps its mode. Had the stream created it,
        // the mode would have come from the umask alone and could have let others read the hash.
        std::ofstream out(dir / kConfigFileName, std::ios::trunc);
        out << DefaultConfigText(*systemHash);
        if (!out) return "cannot write " + (dir / kConfigFileName).string();
    }
    // Reads back the text just written, so the drive paths used below are the ones later starts
    // will see.
    auto loaded = LoadConfig(dir);
    if (!loaded) return loaded.error;
    // OpenDataDir refuses a ready drive without a folder, so the folders are made along with the
    // configuration that names them.
    for (const auto& drive : loaded.config->drives) {
        if (!drive) continue;
        fs::create_directories(drive->path, ec);
    }
    // 'C' - 'A' is 2, the slot of drive C. Without a drive C the demo files and the sample
    // template are left out.
    if (const auto& c = loaded.config->drives[static_cast<size_t>('C' - 'A')]) {
        std::string error = WriteDemoTree(c->path);
        if (!error.empty()) return error;
        std::string templateError = WriteSampleTemplate(c->path / "TEMPLATE");
        if (!templateError.empty()) return templateError;
    }
    {
        std::ofstream help(dir / "KESTO.HLP", std::ios::binary | std::ios::trunc);
        help << kHelpText;
    }
    host::SysopSetup setup;
    setup.password = *sysop.cp437;
    auto store = host::UserlogStore::Create(dir, setup);
    if (!store) return store.error;
    auto hostKey = host::EnsureHostKey(dir / host::kSshHostKeyFile);
    if (!hostKey) return hostKey.error;

    // Quiet moves the whole summary to stderr, the fingerprint included, and leaves stdout to the
    // command's own output.
    std::FILE* to = options.quiet ? stderr : stdout;
    std::fprintf(to, "KESTO data directory created in %s\n", dir.string().c_str());
    // Only a generated password is shown: the user already knows one that was given or typed, and
    // this is the one place that prints it.
    if (sysop.generated) std::fprintf(to, "SYSOP password (shown only now): %s\n", sysop.cp437->c_str());
    if (system.generated) std::fprintf(to, "System password (shown only now): %s\n", system.cp437->c_str());
    std::fprintf(to, "SSH host key fingerprint: %s\n", hostKey.fingerprint.c_str());
    return {};
}

// Copies settings across without touching the disk. Options not assigned here keep the defaults of
// HostOptions.
host::HostOptions HostOptionsFrom(const Config& config, const fs::path& dataDir) {
    host::HostOptions options;
    options.dataDir = dataDir;
    options.logFile = config.log.file;
    host::HostSettings& s = options.settings;
    s.hostVersion = config.host.version;
    s.editionLines = config.host.edition;
    s.highestLine = config.host.lines;
    s.offerMapLineContext = config.host.mapLineContext;
    s.vornPath = config.host.vornPath;
    s.conventionalUserDataLines = config.host.conventionalUserDataLines;
    s.conventionalUdataLines = config.host.conventionalUdataLines;
    options.dos.versionMajor = config.dos.major;
    options.dos.versionMinor = config.dos.minor;
    options.dos.country = config.country;
    for (size_t i = 0; i < config.drives.size(); ++i) {
        // The slot number stands for the letter, so an unused letter leaves a gap in the host's
        // array; closing the gaps up would rename the drives after it.
        if (!config.drives[i]) continue;
        dos::DriveConfig drive;
        drive.root = config.drives[i]->path;
        drive.volumeLabel = config.drives[i]->label;
        drive.notReady = config.drives[i]->notReady;
        drive.sizeLimitBytes = config.drives[i]->sizeLimitBytes;
        options.dos.drives[i] = drive;
    }
    // The loop below uses one index for both printer arrays, so the build must stop if their
    // counts ever differ.
    static_assert(kPrinterCount == host::kPrinterPorts);
    for (size_t i = 0; i < config.printers.size(); ++i) {
        options.printers[i] = host::PrinterSetting{config.printers[i].spool, config.printers[i].fault,
                                                   config.printers[i].spoolLimitBytes};
    }
    return options;
}

// Without a data directory there are three outcomes: a missing path is refused under Refuse, a
// path with other contents is refused in both modes, and a missing path under Create or an
// existing empty folder is initialised. Each failure returns with value unset and error filled.
DataDirResult OpenDataDir(const fs::path& dir, FirstUse firstUse) {
    DataDirResult result;
    if (!IsDataDir(dir)) {
        std::error_code ec;
        if (firstUse == FirstUse::Refuse && !fs::exists(dir, ec)) {
            result.error = "no data directory " + dir.string() + " (make one with: kesto init " + dir.string() + ")";
            return result;
        }
        // Protects a folder that holds someone's other files from being filled with a data
        // directory.
        if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
            result.error = dir.string() + " is not a KESTO data directory (no " + std::string(kConfigFileName) + ")";
            return result;
        }
        // A data directory made on first use gets generated passwords,
        // printed once, so that nothing stops to ask.
        InitOptions init;
        init.quiet = true;
        init.ask = false;
        std::string error = InitDataDir(dir, init);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    }
    // A directory made just now takes the same path as an old one, so its configuration is loaded
    // and checked too.
    auto loaded = LoadConfig(dir);
    if (!loaded) {
        result.error = loaded.error;
        return result;
    }
    // Runs before the userlog is opened, so a missing password file gets the message that says
    // what to do about it.
    result.error = CheckRunnable(*loaded.config, dir);
    if (!result.error.empty()) return result;
    auto store = host::UserlogStore::Open(dir);
    if (!store) {
        result.error = store.error;
        return result;
    }
    // Record 0 is the sysop's. The record is carried out in the result, while the store is local
    // to this call.
    auto sysop = store.value->ReadRecord(0);
    if (!sysop) {
        result.error = sysop.error;
        return result;
    }
    DataDir data;
    data.path = dir;
    data.config = *loaded.config;
    // Uses data.config, so it must follow the assignment above.
    data.hostOptions = HostOptionsFrom(data.config, dir);
    data.sysopRecord = *sysop.value;
    result.value = std::move(data);
    return result;
}

}  // namespace kesto::app
