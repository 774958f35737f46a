/*
 * Checks how the text of kesto.toml becomes a Config: the defaults, each section's keys, the exact
 * error messages and loading from a directory. Most cases go through Parse, which fixes the file
 * name and data directory so that messages and paths can be compared literally; the last test uses
 * real files. A ConfigResult converts to true when parsing succeeded and otherwise carries one
 * message made of file, line, key and reason. The config should be dereferenced only after that
 * check.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/host/password_hash.h"

namespace kesto::app {
namespace {

namespace fs = std::filesystem;

// Relative paths in the settings are joined to this directory and absolute ones are kept: "disk-c"
// becomes /srv/kesto/disk-c, while "/mnt/cdrom" stays as it is.
const fs::path kDataDir = "/srv/kesto";

// The file name given here is the prefix of the expected messages, as in "kesto.toml:2: ...".
ConfigResult Parse(std::string_view text) { return ParseConfig(text, "kesto.toml", kDataDir); }

TEST(Config, AnEmptyFileGivesTheDefaults) {
    const ConfigResult result = Parse("");
    ASSERT_TRUE(result) << result.error;
    const Config& c = *result.config;
    // Shows that an empty file and DefaultConfig agree. The checks below then pin single values,
    // since this comparison would still pass if a default changed in both places at once.
    EXPECT_EQ(c, DefaultConfig(kDataDir));

    EXPECT_EQ(c.host.version, 0xC3);
    EXPECT_EQ(c.host.edition, 16);
    EXPECT_EQ(c.host.lines, 16);
    EXPECT_TRUE(c.host.mapLineContext);
    EXPECT_EQ(c.log.file, kDataDir / "kesto.log");
    EXPECT_EQ(c.server.listen, "127.0.0.1:2323");
    EXPECT_EQ(c.web.listen, "127.0.0.1:8023");
    EXPECT_EQ(c.server.logonTimeoutSeconds, 60u);
    EXPECT_EQ(c.server.firstByteTimeoutSeconds, 10u);
    EXPECT_EQ(c.server.unauthenticatedPerAddress, 3u);
    EXPECT_EQ(c.server.idleTimeoutSeconds, 600u);
    EXPECT_EQ(c.server.stopGraceSeconds, 2u);
    EXPECT_EQ(c.server.textFolder, kDataDir / "text");
    // 10 × 1024 × 1024 = 10,485,760 bytes.
    EXPECT_EQ(c.printers[0].spoolLimitBytes, 10u * 1024 * 1024);
    EXPECT_EQ(c.ssh.listen, "127.0.0.1:2222");
    EXPECT_EQ(c.country.dateOrder, DateOrder::MonthDayYear);
    EXPECT_FALSE(c.country.clock24);
    EXPECT_EQ(c.dos.major, 6);
    EXPECT_EQ(c.dos.minor, 22);
    // Drives are indexed by letter from A = 0, so C is slot 2. Each slot is optional, and an empty
    // one means the drive is not configured.
    ASSERT_TRUE(c.drives['C' - 'A']);
    EXPECT_EQ(c.drives['C' - 'A']->path, kDataDir / "drives" / "C");
    // C is the single drive set up by default; a failure names the letter of the unexpected one.
    for (size_t d = 0; d < c.drives.size(); ++d) {
        if (d != 'C' - 'A') {
            EXPECT_FALSE(c.drives[d]) << char('A' + d);
        }
    }
    for (const PrinterConfig& p : c.printers) EXPECT_FALSE(p.spool);
    EXPECT_FALSE(c.logon.newUsers);
    EXPECT_EQ(c.charset, CharsetForce::Auto);
    EXPECT_EQ(c.systemPasswordHash, "");
    // The size is asserted before the entries are indexed, as a shorter menu would otherwise be
    // read past its end.
    ASSERT_EQ(c.menu.size(), 6u);
    EXPECT_EQ(c.menu[0].optData, "C:\\BBS");
    EXPECT_TRUE(c.menu[0].requireSystemPassword);
    EXPECT_EQ(c.menu[1].optData, "C:\\BBS\\FILES/L");
    EXPECT_EQ(c.menu[2].hostFunction, 50);
    EXPECT_EQ(c.menu[3].optData, "/C");
    EXPECT_TRUE(c.menu[3].requireSystemPassword);
    EXPECT_TRUE(c.menu[4].logoff);
    EXPECT_EQ(c.menu[5].optData, "/U");
    EXPECT_TRUE(c.menu[5].requireSystemPassword);
}

TEST(Config, TheDefaultFileReadsBackAsTheDefaults) {
    // Hashing the same password again need not give the same text, so this one result is used both
    // for the file and for the expected configuration.
    const std::optional<std::string> hash = host::HashPassword("system secret");
    ASSERT_TRUE(hash);
    const std::string text = DefaultConfigText(*hash);
    // The generated file must hold the hash and nowhere the password itself.
    EXPECT_EQ(text.find("system secret"), std::string::npos);

    const ConfigResult result = Parse(text);
    ASSERT_TRUE(result) << result.error;
    // The password hash is the one field in which the written file may differ from the defaults.
    // Comparing whole configurations also catches a default that is written under a wrong key or
    // with a wrong value.
    Config expected = DefaultConfig(kDataDir);
    expected.systemPasswordHash = *hash;
    EXPECT_EQ(*result.config, expected);

    // Something that is not a hash is never written as one.
    EXPECT_EQ(Parse(DefaultConfigText("system secret")).config->systemPasswordHash, "");
}

TEST(Config, EverySettingIsRead) {
    // Values are chosen to differ from the defaults where that matters, such as version 0xC1
    // against 0xC3, because a key that was ignored would otherwise go unnoticed. The raw string
    // passes backslashes through unchanged, and the single-quoted TOML strings keep them too, so
    // 'C:\BBS' needs no doubling.
    const ConfigResult result = Parse(R"toml(
[host]
version = 0xC1
edition = 64
lines = 40
map_line_context = false
vornpath = 'C:\BBS;D:\TMP'

[log]
file = "/var/log/kesto.log"

[server]
listen = "0.0.0.0:23"
console = false
logon_timeout_seconds = 300
output_timeout_seconds = 30
stop_grace_seconds = 5

[transfer]
timeout_seconds = 15
replace_existing = true

[web]
listen = ""
origins = ["https://bbs.example.org"]
trusted_proxies = ["127.0.0.1", "10.0.0.2"]

[ssh]
listen = ""
pending_limit = 4
pending_per_address = 1
pending_timeout_seconds = 10

[country]
date_order = "ymd"
date_separator = "."
time_separator = "."
clock = "24"

[dos]
version = "5.00"

[drives.c]
path = "disk-c"
label = "BOARD"
size_limit = 1048576

[drives.Z]
path = "/mnt/cdrom"
not_ready = true

[printers.LPT2]
spool = "spool/lpt2.txt"
fault = true

[printers.PRN]
spool = "none"

[logon]
new_users = true
new_user_level = 20
new_user_flags = [1, 2, 3, 255]

[charset]
force = "cp437"

[system]
password_hash = "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA"

[[menu]]
key = "e"
title = "Edit the news"
min_priv = 200
optdata = 'C:\BBS\NEWS.TXT/E'
remote_only = true

[[menu]]
key = "D"
title = "Door"
host_function = 7
optdata = "/X"
)toml");
    ASSERT_TRUE(result) << result.error;
    const Config& c = *result.config;
    EXPECT_EQ(c.host.version, 0xC1);
    EXPECT_EQ(c.host.edition, 64);
    EXPECT_EQ(c.host.lines, 40);
    EXPECT_FALSE(c.host.mapLineContext);
    EXPECT_EQ(c.host.vornPath, "C:\\BBS;D:\\TMP");
    // An absolute path is not joined to the data directory.
    EXPECT_EQ(c.log.file, "/var/log/kesto.log");
    EXPECT_EQ(c.server.listen, "0.0.0.0:23");
    EXPECT_FALSE(c.server.console);
    EXPECT_EQ(c.server.logonTimeoutSeconds, 300u);
    EXPECT_EQ(c.server.outputTimeoutSeconds, 30u);
    EXPECT_EQ(c.server.stopGraceSeconds, 5u);
    EXPECT_EQ(c.transfer.timeoutSeconds, 15u);
    EXPECT_TRUE(c.transfer.replaceExisting);
    EXPECT_EQ(c.web.listen, "");
    EXPECT_EQ(c.web.origins, std::vector<std::string>{"https://bbs.example.org"});
    EXPECT_EQ(c.web.trustedProxies, (std::vector<std::string>{"127.0.0.1", "10.0.0.2"}));
    // Compared as a whole in field order: listen address, pending limit, pending per address,
    // pending timeout in seconds.
    EXPECT_EQ(c.ssh, (SshConfig{"", 4, 1, 10}));
    EXPECT_EQ(c.country.dateOrder, DateOrder::YearMonthDay);
    EXPECT_EQ(c.country.dateSeparator, '.');
    EXPECT_EQ(c.country.timeSeparator, '.');
    EXPECT_TRUE(c.country.clock24);
    // "5.00" splits at the period into 5 and 0. The digits after it are read as one number, so
    // "7.10" in the last test gives 10, not 1.
    EXPECT_EQ(c.dos.major, 5);
    EXPECT_EQ(c.dos.minor, 0);

    // The section is written [drives.c]; the lower-case letter must reach the same slot as C.
    ASSERT_TRUE(c.drives['C' - 'A']);
    EXPECT_EQ(c.drives['C' - 'A']->path, kDataDir / "disk-c");
    EXPECT_EQ(c.drives['C' - 'A']->label, "BOARD");
    EXPECT_EQ(c.drives['C' - 'A']->sizeLimitBytes, 1048576u);
    EXPECT_FALSE(c.drives['C' - 'A']->notReady);
    ASSERT_TRUE(c.drives['Z' - 'A']);
    EXPECT_EQ(c.drives['Z' - 'A']->path, "/mnt/cdrom");
    EXPECT_TRUE(c.drives['Z' - 'A']->notReady);
    // A drive that the file does not mention stays unset.
    EXPECT_FALSE(c.drives['D' - 'A']);

    const PrinterConfig& lpt2 = c.printers[size_t(Printer::Lpt2)];
    EXPECT_EQ(lpt2.spool, kDataDir / "spool/lpt2.txt");
    EXPECT_TRUE(lpt2.fault);
    // The word "none" means no spool file; it is not taken as a path in the data directory.
    EXPECT_FALSE(c.printers[size_t(Printer::Prn)].spool);
    EXPECT_TRUE(c.logon.newUsers);
    EXPECT_EQ(c.logon.newUserLevel, 20);
    // The four numbers fill the flag bytes in order, and 255 is the largest a byte can hold.
    EXPECT_EQ(c.logon.newUserFlags, (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(c.charset, CharsetForce::Cp437);
    EXPECT_EQ(c.systemPasswordHash, "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA");

    ASSERT_EQ(c.menu.size(), 2u);  // given entries replace the default menu
    // The key is given as "e" and stored as a capital, which is also why "s" and "S" clash in the
    // fault table.
    EXPECT_EQ(c.menu[0].key, 'E');
    EXPECT_EQ(c.menu[0].title, "Edit the news");
    EXPECT_EQ(c.menu[0].minPriv, 200);
    EXPECT_EQ(c.menu[0].optData, "C:\\BBS\\NEWS.TXT/E");
    EXPECT_TRUE(c.menu[0].remoteOnly);
    // The host function is optional, and an entry without one must leave it unset. The second
    // entry shows that it can be combined with optdata.
    EXPECT_FALSE(c.menu[0].hostFunction);
    EXPECT_EQ(c.menu[1].hostFunction, 7);
    EXPECT_EQ(c.menu[1].optData, "/X");
}

TEST(Config, TheHighestLineFollowsTheEditionUnlessGiven) {
    const ConfigResult result = Parse("[host]\nedition = 2\n");
    ASSERT_TRUE(result) << result.error;
    // With edition 2 alone the line count becomes 2, not the 16 that belongs to the default
    // edition. Keeping 16 would break the rule that lines may not exceed the edition.
    EXPECT_EQ(result.config->host.lines, 2);
}

TEST(Config, TheLinesInConventionalMemoryAreSettings) {
    const ConfigResult result = Parse("[host]\nconventional_user_data_lines = 1\nconventional_udata_lines = 0\n");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.config->host.conventionalUserDataLines, 1);
    EXPECT_EQ(result.config->host.conventionalUdataLines, 0);
    // 0 is a valid count, as checked above, and 97 is the upper limit, so 98 is the first value
    // refused.
    EXPECT_EQ(Parse("[host]\nconventional_udata_lines = 98\n").error,
              "kesto.toml:2: host.conventional_udata_lines: must be from 0 to 97 (got 98)");
}

// The messages are compared in full, so their wording and line numbers are part of what these
// tests fix. Changing a message in the parser means changing its row here.
TEST(Config, FaultsNameTheLineAndTheKey) {
    struct Row {
        const char* name;
        std::string text;
        std::string error;
    };
    const Row rows[] = {
        {"wrong type", "[server]\nlogon_timeout_seconds = \"120\"\n",
         "kesto.toml:2: server.logon_timeout_seconds: expected an integer, found a string"},
        {"wrong type for a flag", "[host]\nmap_line_context = 1\n",
         "kesto.toml:2: host.map_line_context: expected true or false, found an integer"},
        {"a section that is a value", "host = 3\n", "kesto.toml:1: host: expected a table, found an integer"},
        {"unknown key", "[server]\nlisten = \"127.0.0.1:23\"\nlistn = \"x\"\n",
         "kesto.toml:3: server.listn: unknown key"},
        {"unknown section", "\n[servr]\n", "kesto.toml:2: servr: unknown key"},
        {"unknown drive letter", "[drives.CD]\npath = \"x\"\n", "kesto.toml:1: drives.CD: not a drive letter (A to Z)"},
        {"a digit for a drive", "[drives.1]\npath = \"x\"\n", "kesto.toml:1: drives.1: not a drive letter (A to Z)"},
        {"a drive given twice", "[drives.c]\npath = \"a\"\n[drives.C]\npath = \"b\"\n",
         "kesto.toml:3: drives.C: drive C: is given twice"},
        {"a drive without its path", "[drives.D]\nlabel = \"DATA\"\n", "kesto.toml:1: drives.D: path is missing"},
        {"an empty drive path", "[drives.D]\npath = \"\"\n", "kesto.toml:2: drives.D.path: must not be empty"},
        {"a long volume label", "[drives.C]\npath = \"c\"\nlabel = \"TWELVE CHARS\"\n",
         "kesto.toml:3: drives.C.label: longer than 11 characters"},
        {"bad date order", "[country]\ndate_order = \"dym\"\n",
         "kesto.toml:2: country.date_order: must be \"mdy\", \"dmy\" or \"ymd\" (got \"dym\")"},
        {"bad clock", "[country]\nclock = \"25\"\n",
         "kesto.toml:2: country.clock: must be \"12\" or \"24\" (got \"25\")"},
        {"long separator", "[country]\ndate_separator = \"--\"\n",
         "kesto.toml:2: country.date_separator: must be one character (got \"--\")"},
        {"bad host version", "[host]\nversion = 0xC2\n",
         "kesto.toml:2: host.version: must be 0xC0, 0xC1 or 0xC3 (got 0xC2)"},
        {"host version out of range", "[host]\nversion = 300\n",
         "kesto.toml:2: host.version: must be from 0 to 255 (got 300)"},
        {"bad edition", "[host]\nedition = 8\n", "kesto.toml:2: host.edition: must be 1, 2, 16, 32 or 64 (got 8)"},
        {"more lines than the edition", "[host]\nedition = 2\nlines = 3\n",
         "kesto.toml:3: host.lines: must be at most the edition's 2 (got 3)"},
        {"bad DOS version", "[dos]\nversion = \"6.2\"\n",
         "kesto.toml:2: dos.version: must look like \"6.22\" (got \"6.2\")"},
        {"listen without a port", "[server]\nlisten = \"localhost\"\n",
         "kesto.toml:2: server.listen: must be ADDRESS:PORT with a port from 1 to 65535 (got "
         "\"localhost\")"},
        {"listen on port 0", "[server]\nlisten = \"127.0.0.1:0\"\n",
         "kesto.toml:2: server.listen: must be ADDRESS:PORT with a port from 1 to 65535 (got "
         "\"127.0.0.1:0\")"},
        {"web listen without a port", "[web]\nlisten = \"localhost\"\n",
         "kesto.toml:2: web.listen: must be ADDRESS:PORT with a port from 1 to 65535, or empty (got "
         "\"localhost\")"},
        {"web origins not a list", "[web]\norigins = \"https://a\"\n",
         "kesto.toml:2: web.origins: expected a list of strings"},
        {"web proxy not a string", "[web]\ntrusted_proxies = [1]\n",
         "kesto.toml:2: web.trusted_proxies[0]: expected a string, found an integer"},
        {"ssh listen without a port", "[ssh]\nlisten = \"2222\"\n",
         "kesto.toml:2: ssh.listen: must be ADDRESS:PORT with a port from 1 to 65535, or empty (got \"2222\")"},
        {"no pending slots", "[ssh]\npending_limit = 0\n",
         "kesto.toml:2: ssh.pending_limit: must be from 1 to 1024 (got 0)"},
        {"unknown printer", "[printers.LPT5]\nspool = \"none\"\n",
         "kesto.toml:1: printers.LPT5: unknown printer (PRN, LPT1 to LPT4)"},
        {"new user flags not four", "[logon]\nnew_user_flags = [1, 2]\n",
         "kesto.toml:2: logon.new_user_flags: must be four numbers, the A1 to A4 flag bytes"},
        {"bad charset", "[charset]\nforce = \"latin1\"\n",
         "kesto.toml:2: charset.force: must be \"auto\", \"cp437\" or \"utf8\" (got \"latin1\")"},
        {"a clear system password", "[system]\npassword_hash = \"hunter2\"\n",
         "kesto.toml:2: system.password_hash: not a password hash (the file keeps the hash, "
         "never the password)"},
        {"menu as a table", "[menu]\nkey = \"S\"\n", "kesto.toml:1: menu: expected [[menu]] entries"},
        {"menu entry without a key", "[[menu]]\ntitle = \"x\"\n", "kesto.toml:1: menu[0]: key is missing"},
        {"menu entry without a title", "[[menu]]\nkey = \"x\"\n", "kesto.toml:1: menu[0]: title is missing"},
        {"menu keys clash across case", "[[menu]]\nkey = \"s\"\ntitle = \"a\"\n[[menu]]\nkey = \"S\"\ntitle = \"b\"\n",
         "kesto.toml:5: menu[1].key: \"S\" is already menu[0]"},
        {"menu key of two characters", "[[menu]]\nkey = \"SS\"\ntitle = \"a\"\n",
         "kesto.toml:2: menu[0].key: must be one character (got \"SS\")"},
        {"menu privilege out of range", "[[menu]]\nkey = \"S\"\ntitle = \"a\"\nmin_priv = 256\n",
         "kesto.toml:4: menu[0].min_priv: must be from 0 to 255 (got 256)"},
        {"log off and a host function", "[[menu]]\nkey = \"G\"\ntitle = \"a\"\nhost_function = 1\nlogoff = true\n",
         "kesto.toml:5: menu[0].logoff: cannot be combined with host_function"},
        {"OPTDATA longer than the module takes",
         "[[menu]]\nkey = \"S\"\ntitle = \"a\"\noptdata = \"" + std::string(256, 'A') + "\"\n",
         "kesto.toml:4: menu[0].optdata: longer than 255 characters"},
        {"TOML syntax error", "[server]\nlisten = \n",
         "kesto.toml:2: Error while parsing key-value pair: expected value, saw '\\n'"},
        {"TOML duplicate key", "[host]\nedition = 16\nedition = 32\n",
         "kesto.toml:3: Error while parsing key-value pair: cannot redefine existing integer "
         "'edition'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ConfigResult result = Parse(row.text);
        // Checked apart from the message, so a configuration returned together with an error also
        // fails.
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, row.error);
    }
}

TEST(Config, LoadReadsTheDataDirectorysFile) {
    // mkdtemp replaces the six X's inside the string, so the pattern must be modifiable and dir
    // may be taken from it only afterwards. The unique name keeps parallel runs apart.
    std::string pattern = (fs::temp_directory_path() / "kesto-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "kesto.toml";

    const ConfigResult missing = LoadConfig(dir);
    EXPECT_FALSE(missing);
    // LoadConfig reports the full path of the file, followed by the system's text for the failed
    // open.
    EXPECT_EQ(missing.error, file.string() + ": cannot open: No such file or directory");

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadConfig reads it.
    std::ofstream(file) << "[dos]\nversion = \"7.10\"\n[log]\nfile = \"logs/k.log\"\n";
    const ConfigResult loaded = LoadConfig(dir);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.config->dos.minor, 10);
    // The directory passed to LoadConfig serves as the data directory, so the relative log path
    // ends up below it.
    EXPECT_EQ(loaded.config->log.file, dir / "logs/k.log");

    std::ofstream(file, std::ios::trunc) << "[dos]\n\nversion = 7\n";
    EXPECT_EQ(LoadConfig(dir).error, file.string() + ":3: dos.version: expected a string, found an integer");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kesto::app
