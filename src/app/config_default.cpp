/*
 * Builds the default settings in two forms: a Config object for use in memory and a TOML text that
 * spells out the same defaults with explanations. DefaultConfig starts from the member
 * initialisers of the structs, adds what depends on the data directory and takes its menu from
 * DefaultMenu. DefaultConfigText calls neither of them: its values are written out in the literal,
 * and only the password hash is put in at run time. A default changed in one form therefore has to
 * be changed by hand in the other, menu entries included.
 */
#include <string>

#include "app/config.h"
#include "platform/host/password_hash.h"

namespace kesto::app {

// Only what the member initialisers cannot supply is set here; the rest, such as the listen
// addresses and timeouts, stays as the structs declare it. Paths are joined but not created or
// checked, and a relative dataDir gives relative paths.
Config DefaultConfig(const std::filesystem::path& dataDir) {
    Config config;
    config.log.file = dataDir / "kesto.log";
    config.server.textFolder = dataDir / "text";
    // Only the path is filled in, so the drive has no label, is ready and has no size limit of its
    // own.
    DriveConfig c;
    c.path = dataDir / "drives" / "C";
    // The array is indexed by letter from A, so 'C' - 'A' is slot 2. The other 25 slots stay
    // without a value, which is how a drive that does not exist is told from one that is
    // configured but not ready.
    config.drives['C' - 'A'] = c;
    // HostConfig itself leaves this empty, meaning absent, so a HostConfig made on its own differs
    // from the default configuration here.
    config.host.vornPath = kDefaultVornPath;
    config.menu = DefaultMenu();
    return config;
}

// The finished order is S, F, W, C, G, U, the same as the [[menu]] entries in DefaultConfigText.
// Config compares menus as vectors, so a different order alone makes two configurations unequal.
std::vector<MenuEntry> DefaultMenu() {
    // Five entries are filled in by index first and the sixth is inserted afterwards. The indexes
    // below hold only until that insertion, which moves the last two entries up by one.
    std::vector<MenuEntry> menu(5);
    menu[0].key = 'S';
    menu[0].title = "Sysop's DOS shell";
    menu[0].minPriv = 255;
    // A text without a switch asks for the whole shell at level 15, hence the top privilege and
    // the system password on this entry.
    menu[0].optData = "C:\\BBS";
    menu[0].requireSystemPassword = true;
    menu[1].key = 'F';
    menu[1].title = "File area";
    // Equal to the default LogonConfig::newUserLevel, so an account made with NEW at level 10 just
    // reaches this entry; raising one without the other hides the file area from new callers.
    menu[1].minPriv = 10;
    // The switch follows the directory directly: /L gives level 5 and confines the caller to
    // C:\BBS\FILES.
    menu[1].optData = "C:\\BBS\\FILES/L";
    menu[2].key = 'W';
    menu[2].title = "Who is on";
    // Having a value here makes the entry run a host function instead of starting the module.
    // minPriv stays 0, so no privilege is needed to see it.
    menu[2].hostFunction = 50;
    menu[3].key = 'G';
    menu[3].title = "Goodbye (log off)";
    menu[3].logoff = true;
    menu[4].key = 'U';
    menu[4].title = "Userlog editor";
    menu[4].minPriv = 255;
    menu[4].optData = "/U";
    menu[4].requireSystemPassword = true;
    // The remote console, before the log-off entry.
    MenuEntry& console = *menu.emplace(menu.end() - 2);
    // The insertion point, end() - 2, was index 3, so this entry takes that place, G moves to 4
    // and U to 5. The reference comes from the iterator emplace returns and stays good only while
    // the vector is not changed again.
    console.key = 'C';
    console.title = "Remote console";
    console.minPriv = 255;
    console.optData = "/C";
    console.requireSystemPassword = true;
    return menu;
}

// The literal is raw, so its backslashes are single where DefaultMenu doubles them, and the TOML
// around DOS paths uses single quotes, which also keep backslashes as they are.
std::string DefaultConfigText(std::string_view systemPasswordHash) {
    // The hash is pasted between TOML double quotes without any escaping, so this check has to
    // come first. An argument that fails it is dropped without a message, and the file then says
    // that no system password is set. The copy into a std::string is also what lets the literals
    // be joined with +.
    const std::string hash = host::LooksLikePasswordHash(systemPasswordHash) ? std::string(systemPasswordHash) : "";
    // clang-format off
    return R"toml(# KESTO host configuration.
# Every setting is optional: one left out takes the value shown here.
# Paths are taken from the data directory unless they are absolute.

[host]
# Interface version offered to the module: 0xC3 (full layout), 0xC1 (older
# host) or 0xC0 (a host the module refuses).
version = 0xC3
# The edition's line count: 1, 2, 16, 32 or 64.
edition = 16
# Highest line number; line 0 is the local console. At most the edition's
# count, and the edition's count when left out.
lines = 16
# Let one line look at another line's caller context.
map_line_context = true
# VORNPATH= in the host's environment: the directories searched for
# userlog templates, e.g. 'C:\BBS;C:\TEMPLATE'. Empty: not set.
vornpath = 'C:\TEMPLATE'
# How many lines, counting from line 0, have their user data and their
# option-module data (UDATA) in conventional memory; the others' are in
# expanded memory. Held to what fits in 640 KB. MEMORY shows the result.
conventional_user_data_lines = 97
conventional_udata_lines = 4

[log]
file = "kesto.log"

[server]
# Where telnet callers connect. Keep the loopback address unless callers
# must reach the host from other machines.
listen = "127.0.0.1:2323"
# Serve the local console as line 0.
console = true
# Seconds a caller has for the whole logon, from connecting to the menu.
logon_timeout_seconds = 60
# Seconds a line waits for a caller's terminal to take output before it
# hangs up; 0: no limit.
output_timeout_seconds = 60
# Seconds a new connection has to send its first byte.
first_byte_timeout_seconds = 10
# Connections from one address that may be on at once before logging on.
unauthenticated_per_address = 3
# Seconds a logged-on caller may press no key: a warning a minute before,
# then the hang-up; 0: no limit.
idle_timeout_seconds = 600
# Seconds the lines inside the toolkit get after SIGTERM to see the host
# going down (a console shows it) before every line is dropped; a second
# SIGTERM or a SIGINT stops at once.
stop_grace_seconds = 2
# The folder whose files the host's text function shows (besides the help
# file); nothing else of the data directory is shown.
text_folder = "text"

[transfer]
# ZMODEM downloads and uploads (the shell's D and U): a transfer that moves
# nothing for this many seconds is ended.
timeout_seconds = 60
# An upload may replace a file of the same name.
replace_existing = false

[web]
# Where browsers open the board's page (http://ADDRESS:PORT/); each page's
# WebSocket is a line like a telnet call. Empty: no page.
listen = "127.0.0.1:8023"
# Pages on other origins allowed to open a line, e.g. "https://bbs.example.org"
# when a reverse proxy serves the page under that name. The page's own origin
# is always allowed.
origins = []
# Reverse proxies whose X-Forwarded-For names the caller's address in the log.
trusted_proxies = []
[ssh]
# Where SSH callers connect; empty turns SSH off. Callers log on with their
# userlog name and password, or with a key listed in authorized_keys in the
# data directory (see README). The host key is ssh_host_ed25519_key.
listen = "127.0.0.1:2222"
# Connections that have not logged on yet, in all and from one address;
# more are closed at once.
pending_limit = 16
pending_per_address = 3
# Seconds a connection has to log on and open its session.
pending_timeout_seconds = 30

[country]
date_order = "mdy"      # "mdy", "dmy" or "ymd"
date_separator = "-"
time_separator = ":"
clock = "12"            # "12" or "24"

[dos]
version = "6.22"

# DOS drives A to Z and the folders they show; any other drive is invalid.
# Without a [drives] section drive C: is the folder drives/C.
[drives.C]
path = "drives/C"
label = ""              # volume label, at most 11 characters
not_ready = false       # true: the drive answers "not ready"
size_limit = 0          # bytes the drive offers; 0: as much as the host disk

# Printers PRN and LPT1 to LPT4: spool is the file printed text is added to,
# or "none" for no printer; fault = true makes the printer report a fault;
# a spool that reaches spool_limit bytes reports paper out.
[printers.PRN]
spool = "none"
fault = false
spool_limit = 10485760

[printers.LPT1]
spool = "none"
fault = false
spool_limit = 10485760

[logon]
# new_users = true lets a caller type NEW at "Name:" to make an account: a
# name and a password (twice); the record gets the level and the A1 to A4
# flag bytes below.
new_users = false
new_user_level = 10
new_user_flags = [0, 0, 0, 0]

[charset]
# "auto" (ask the caller's terminal), "cp437" (send PC characters as they
# are) or "utf8" (translate them). The UTF-8 terminals (xterm, linux, screen,
# tmux ...) also get their keys translated (DEL is Backspace, function and
# editing keys become PC keys) and a screen clear as the ANSI clear, since a
# form feed does not clear them.
force = "auto"

[system]
# Salted hash of the system password, asked on remote lines before entries
# marked require_system_password. The file keeps the hash, never the
# password. Empty: no system password, and such entries are closed on remote
# lines.
password_hash = ")toml" + hash + R"toml("

# The menu callers see once logged on, one [[menu]] per entry:
#   key          the character that picks the entry
#   title        the text shown for it
#   min_priv     the lowest userlog Priv that sees it (0 to 255)
#   optdata      the text handed to KESTO: a directory or file, then
#                switches: /S shell at level 15, /R at level 10, /L at
#                level 5 (both confined to the directory), /E editor,
#                /U userlog editor, /C remote console. A text without any
#                switch gives the whole shell at level 15.
#   host_function  run this host function instead (optdata is its text)
#   logoff       log the caller off
#   require_system_password  ask for the system password on remote lines
#   remote_only  offer the entry on remote lines only

[[menu]]
key = "S"
title = "Sysop's DOS shell"
min_priv = 255
optdata = 'C:\BBS'
require_system_password = true

# At level 5 a caller may copy, rename and delete files in the area.
[[menu]]
key = "F"
title = "File area"
min_priv = 10
optdata = 'C:\BBS\FILES/L'

[[menu]]
key = "W"
title = "Who is on"
host_function = 50

[[menu]]
key = "C"
title = "Remote console"
min_priv = 255
optdata = '/C'
require_system_password = true

[[menu]]
key = "G"
title = "Goodbye (log off)"
logoff = true

[[menu]]
key = "U"
title = "Userlog editor"
min_priv = 255
optdata = '/U'
require_system_password = true
)toml";
    // clang-format on
}

}  // namespace kesto::app
