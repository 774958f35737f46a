/*
 * Reads the TOML configuration into a Config that starts out with the defaults. ParseConfig parses
 * the text and gives the root table to a Loader, whose methods each take one section and list its
 * keys with a handler for each; ConfigReader walks that list and keeps the message of a fault.
 * Every method gives false on failure, and the false travels up through the callers to
 * ParseConfig. Handlers may store a value before they check it, which does no harm because a
 * failed load returns the message and drops the half-filled Config.
 */
#include "app/config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/config_reader.h"
#include "platform/host/password_hash.h"

namespace kesto::app {
namespace {

// ADDRESS:PORT with a port from 1 to 65535.
bool IsListenAddress(std::string_view text) {
    // The last colon splits address from port, so an address may hold colons itself. The address
    // part only has to be non-empty; its form is not checked here.
    const size_t colon = text.rfind(':');
    // The order matters: with no colon the first test fails and the sums on npos are never used.
    // At most five port characters keeps the number below 100000, so it cannot overflow.
    bool good = colon != std::string::npos && colon > 0 && colon + 1 < text.size() && text.size() - colon - 1 <= 5;
    unsigned port = 0;
    // With no colon, good is already false and the loop body never runs. For "host:70000" all five
    // digits pass and port becomes 70000, which the range test at the end refuses.
    for (size_t i = colon + 1; good && i < text.size(); ++i) {
        const char d = text[i];
        good = d >= '0' && d <= '9';
        port = port * 10 + unsigned(d - '0');
    }
    return good && port >= 1 && port <= 65535;
}

namespace fs = std::filesystem;
using Field = ConfigReader::Field;
using Node = const toml::node&;
using Key = const std::string&;

// One day, the upper limit for the server and transfer timeouts.
constexpr int64_t kMaxSeconds = 86400;
// The error text in MenuItem spells this number out, so the two must change together.
constexpr size_t kMaxOptDataLength = 255;
// The error text in Drive spells this number out as well.
constexpr size_t kMaxLabelLength = 11;

// A name's place here is its index into the configuration's printers, so LPT2 is printer 2.
// Reordering the names would attach the settings to other printers.
constexpr std::array<std::string_view, kPrinterCount> kPrinterNames{"PRN", "LPT1", "LPT2", "LPT3", "LPT4"};

// Reads one whole section or entry into the configuration.
class Loader {
public:
    // Keeps references only, so the reader, the configuration and the directory path must outlive
    // the loader. ParseConfig holds them all for the whole load.
    Loader(ConfigReader& reader, Config& config, const fs::path& dataDir) : r_(reader), c_(config), dataDir_(dataDir) {}

    bool Root(const toml::table& root);

private:
    bool Host(const toml::node& node, const std::string& key);
    bool Log(const toml::node& node, const std::string& key);
    bool Server(const toml::node& node, const std::string& key);
    bool Transfer(const toml::node& node, const std::string& key);
    bool Web(const toml::node& node, const std::string& key);
    bool Strings(const toml::node& node, const std::string& key, std::vector<std::string>& out);
    bool Logon(const toml::node& node, const std::string& key);
    bool Ssh(const toml::node& node, const std::string& key);
    bool Listen(const toml::node& node, const std::string& key, std::string& out, bool mayBeEmpty);
    bool Country(const toml::node& node, const std::string& key);
    bool Dos(const toml::node& node, const std::string& key);
    bool Drives(const toml::node& node, const std::string& key);
    bool Drive(const toml::node& node, const std::string& key, DriveConfig& drive);
    bool Printers(const toml::node& node, const std::string& key);
    bool Charset(const toml::node& node, const std::string& key);
    bool System(const toml::node& node, const std::string& key);
    bool Menu(const toml::node& node, const std::string& key);
    bool MenuItem(const toml::node& node, const std::string& key, MenuEntry& entry);

    bool Path(const toml::node& node, const std::string& key, fs::path& out);
    bool Separator(const toml::node& node, const std::string& key, uint8_t& out);

    // Reads typed values and holds the text of a fault, which ParseConfig fetches once Root has
    // given false.
    ConfigReader& r_;
    Config& c_;
    // Relative paths in the file are taken from here and not from the directory the program was
    // started in.
    const fs::path& dataDir_;
};

// A section that is absent from the file never reaches its handler, so its defaults stay
// untouched. The empty prefix makes the section names themselves the start of the keys shown in
// messages.
bool Loader::Root(const toml::table& root) {
    const Field fields[] = {
        {"host", [this](Node n, Key k) { return Host(n, k); }},
        {"log", [this](Node n, Key k) { return Log(n, k); }},
        {"server", [this](Node n, Key k) { return Server(n, k); }},
        {"transfer", [this](Node n, Key k) { return Transfer(n, k); }},
        {"web", [this](Node n, Key k) { return Web(n, k); }},
        {"logon", [this](Node n, Key k) { return Logon(n, k); }},
        {"ssh", [this](Node n, Key k) { return Ssh(n, k); }},
        {"country", [this](Node n, Key k) { return Country(n, k); }},
        {"dos", [this](Node n, Key k) { return Dos(n, k); }},
        {"drives", [this](Node n, Key k) { return Drives(n, k); }},
        {"printers", [this](Node n, Key k) { return Printers(n, k); }},
        {"charset", [this](Node n, Key k) { return Charset(n, k); }},
        {"system", [this](Node n, Key k) { return System(n, k); }},
        {"menu", [this](Node n, Key k) { return Menu(n, k); }},
    };
    return r_.Fields(root, "", fields);
}

// Shared by the log file, text folder, drive and printer settings, so all of them follow the same
// rule for relative paths.
bool Loader::Path(const toml::node& node, const std::string& key, fs::path& out) {
    std::string text;
    if (!r_.String(node, key, text)) return false;
    // Joined to the data directory, an empty text would name the data directory itself.
    if (text.empty()) return r_.Fail(node.source(), key, "must not be empty");
    out = dataDir_ / fs::path(text);  // an absolute path replaces the data directory
    return true;
}

bool Loader::Separator(const toml::node& node, const std::string& key, uint8_t& out) {
    std::string text;
    if (!r_.String(node, key, text)) return false;
    // Printable ASCII including the space. A byte above 127 fails whether char is signed or not:
    // as a negative number it lies below the space, otherwise above the tilde.
    if (text.size() != 1 || text[0] < ' ' || text[0] > '~') {
        return r_.Fail(node.source(), key, "must be one character (got \"" + text + "\")");
    }
    out = static_cast<uint8_t>(text[0]);
    return true;
}

// Checks each key as it is read, but compares lines with edition only at the end, because the file
// may give the two in either order.
bool Loader::Host(const toml::node& node, const std::string& key) {
    HostConfig& h = c_.host;
    bool linesGiven = false;
    const toml::node* linesNode = nullptr;
    const Field fields[] = {
        {"version",
         [&](Node n, Key k) {
             // Number only makes sure the value fits a byte; the list of known versions is tested
             // after it.
             if (!r_.Number<uint8_t>(n, k, 0, 255, h.version)) return false;
             if (h.version == 0xC0 || h.version == 0xC1 || h.version == 0xC3) return true;
             char got[8];
             // Shown in hex to match the forms named in the message: 194 is reported as 0xC2.
             std::snprintf(got, sizeof got, "0x%02X", h.version);
             return r_.Fail(n.source(), k, std::string("must be 0xC0, 0xC1 or 0xC3 (got ") + got + ")");
         }},
        {"edition",
         [&](Node n, Key k) {
             if (!r_.Number<uint8_t>(n, k, 0, 255, h.edition)) return false;
             for (const int e : {1, 2, 16, 32, 64}) {
                 if (h.edition == e) return true;
             }
             return r_.Fail(n.source(), k, "must be 1, 2, 16, 32 or 64 (got " + std::to_string(h.edition) + ")");
         }},
        {"lines",
         [&](Node n, Key k) {
             linesGiven = true;
             // Kept so that the comparison after the loop can still point to the place of this
             // value in the file. The node belongs to the parsed table, which ParseConfig keeps
             // until loading is over.
             linesNode = &n;
             return r_.Number<uint8_t>(n, k, 0, 64, h.lines);
         }},
        {"map_line_context", [&](Node n, Key k) { return r_.Bool(n, k, h.mapLineContext); }},
        {"vornpath", [&](Node n, Key k) { return r_.String(n, k, h.vornPath); }},
        {"conventional_user_data_lines",
         [&](Node n, Key k) { return r_.Number<uint8_t>(n, k, 0, 97, h.conventionalUserDataLines); }},
        {"conventional_udata_lines",
         [&](Node n, Key k) { return r_.Number<uint8_t>(n, k, 0, 97, h.conventionalUdataLines); }},
    };
    // From here on the edition is final, either from the file or from the defaults.
    if (!r_.Fields(node, key, fields)) return false;
    // The highest line follows the edition unless it is given.
    if (!linesGiven) {
        // A file with edition = 16 and no lines gets 16. This replaces the default too, but only
        // if the file has a host section at all.
        h.lines = h.edition;
    } else if (h.lines > h.edition) {
        // With edition = 16, lines = 20 passes its own range of 0 to 64 and is refused here.
        return r_.Fail(
            linesNode->source(), JoinKey(key, "lines"),
            "must be at most the edition's " + std::to_string(h.edition) + " (got " + std::to_string(h.lines) + ")");
    }
    return true;
}

bool Loader::Log(const toml::node& node, const std::string& key) {
    const Field fields[] = {
        {"file", [&](Node n, Key k) { return Path(n, k, c_.log.file); }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::Logon(const toml::node& node, const std::string& key) {
    LogonConfig& l = c_.logon;
    const Field fields[] = {
        {"new_users", [&](Node n, Key k) { return r_.Bool(n, k, l.newUsers); }},
        {"new_user_level", [&](Node n, Key k) { return r_.Number<uint8_t>(n, k, 0, 255, l.newUserLevel); }},
        {"new_user_flags",
         [&](Node n, Key k) {
             // as_array gives null for anything that is not an array, so that test has to come
             // before the size is read.
             const toml::array* flags = n.as_array();
             if (flags == nullptr || flags->size() != l.newUserFlags.size()) {
                 return r_.Fail(n.source(), k, "must be four numbers, the A1 to A4 flag bytes");
             }
             // A fault in one of the numbers is reported under the key of the whole list.
             for (size_t i = 0; i < flags->size(); ++i) {
                 if (!r_.Number<uint8_t>(*flags->get(i), k, 0, 255, l.newUserFlags[i])) return false;
             }
             return true;
         }},
    };
    return r_.Fields(node, key, fields);
}

// The telnet address may not be empty, unlike those of web and ssh. The timeouts for logon and
// first byte start at 1, while those for output and idle time also accept 0.
bool Loader::Server(const toml::node& node, const std::string& key) {
    ServerConfig& s = c_.server;
    const Field fields[] = {
        {"listen", [&](Node n, Key k) { return Listen(n, k, s.listen, false); }},
        {"console", [&](Node n, Key k) { return r_.Bool(n, k, s.console); }},
        {"logon_timeout_seconds",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, kMaxSeconds, s.logonTimeoutSeconds); }},
        {"output_timeout_seconds",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 0, kMaxSeconds, s.outputTimeoutSeconds); }},
        {"first_byte_timeout_seconds",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, kMaxSeconds, s.firstByteTimeoutSeconds); }},
        {"unauthenticated_per_address",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, 1000, s.unauthenticatedPerAddress); }},
        {"idle_timeout_seconds",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 0, kMaxSeconds, s.idleTimeoutSeconds); }},
        {"stop_grace_seconds", [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 0, 60, s.stopGraceSeconds); }},
        {"text_folder", [&](Node n, Key k) { return Path(n, k, s.textFolder); }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::Transfer(const toml::node& node, const std::string& key) {
    TransferConfig& t = c_.transfer;
    const Field fields[] = {
        {"timeout_seconds", [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, kMaxSeconds, t.timeoutSeconds); }},
        {"replace_existing", [&](Node n, Key k) { return r_.Bool(n, k, t.replaceExisting); }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::Web(const toml::node& node, const std::string& key) {
    WebConfig& w = c_.web;
    const Field fields[] = {
        {"listen", [&](Node n, Key k) { return Listen(n, k, w.listen, true); }},
        {"origins", [&](Node n, Key k) { return Strings(n, k, w.origins); }},
        {"trusted_proxies", [&](Node n, Key k) { return Strings(n, k, w.trustedProxies); }},
    };
    return r_.Fields(node, key, fields);
}

// Takes the text first and then judges it. Only callers that pass mayBeEmpty let an empty string
// through, and the message mentions that choice only for them.
bool Loader::Listen(const toml::node& node, const std::string& key, std::string& out, bool mayBeEmpty) {
    if (!r_.String(node, key, out)) return false;
    if ((mayBeEmpty && out.empty()) || IsListenAddress(out)) return true;
    return r_.Fail(node.source(), key,
                   std::string("must be ADDRESS:PORT with a port from 1 to 65535") + (mayBeEmpty ? ", or empty" : "") +
                       " (got \"" + out + "\")");
}

bool Loader::Ssh(const toml::node& node, const std::string& key) {
    SshConfig& s = c_.ssh;
    const Field fields[] = {
        {"listen", [&](Node n, Key k) { return Listen(n, k, s.listen, true); }},
        {"pending_limit", [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, 1024, s.pendingLimit); }},
        {"pending_per_address",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, 1024, s.pendingPerAddress); }},
        {"pending_timeout_seconds",
         [&](Node n, Key k) { return r_.Number<uint32_t>(n, k, 1, 3600, s.pendingTimeoutSeconds); }},
    };
    return r_.Fields(node, key, fields);
}

// A list in the file replaces the default list as a whole, and an empty list leaves no entries.
bool Loader::Strings(const toml::node& node, const std::string& key, std::vector<std::string>& out) {
    const toml::array* items = node.as_array();
    if (items == nullptr) return r_.Fail(node.source(), key, "expected a list of strings");
    out.clear();
    for (size_t i = 0; i < items->size(); ++i) {
        std::string item;
        // The index is added to the key, so a fault in the second item is shown under a key ending
        // in [1].
        if (!r_.String(*items->get(i), key + "[" + std::to_string(i) + "]", item)) return false;
        out.push_back(std::move(item));
    }
    return true;
}

bool Loader::Country(const toml::node& node, const std::string& key) {
    CountrySettings& c = c_.country;
    const Field fields[] = {
        {"date_order",
         [&](Node n, Key k) {
             size_t order = 0;
             if (!r_.Choice(n, k, {"mdy", "dmy", "ymd"}, order)) return false;
             // Choice gives the position in the list, so "dmy" is stored as 1. The order of the
             // names is therefore part of the setting's meaning.
             c.dateOrder = static_cast<uint8_t>(order);
             return true;
         }},
        {"date_separator", [&](Node n, Key k) { return Separator(n, k, c.dateSeparator); }},
        {"time_separator", [&](Node n, Key k) { return Separator(n, k, c.timeSeparator); }},
        {"clock",
         [&](Node n, Key k) {
             size_t clock = 0;
             if (!r_.Choice(n, k, {"12", "24"}, clock)) return false;
             c.clock24 = clock == 1 ? 1 : 0;
             return true;
         }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::Dos(const toml::node& node, const std::string& key) {
    const Field fields[] = {
        {"version",
         [&](Node n, Key k) {
             std::string text;
             // Read as text because a TOML number could not keep the digits apart: 6.20 and 6.2
             // would be the same value.
             if (!r_.String(n, k, text)) return false;
             // One digit, a point, two digits, as DOS itself shows its version.
             const bool good = text.size() == 4 && text[0] >= '1' && text[0] <= '9' && text[1] == '.' &&
                               std::isdigit(static_cast<unsigned char>(text[2])) &&
                               std::isdigit(static_cast<unsigned char>(text[3]));
             // Two digits after the point are required, so "6.2" is refused instead of being taken
             // for either 6.02 or 6.20.
             if (!good) {
                 return r_.Fail(n.source(), k, "must look like \"6.22\" (got \"" + text + "\")");
             }
             c_.dos.major = static_cast<uint8_t>(text[0] - '0');
             // For "6.22" the major number is 6 and the minor 2 * 10 + 2 = 22; "5.00" gives 5 and
             // 0.
             c_.dos.minor = static_cast<uint8_t>((text[2] - '0') * 10 + (text[3] - '0'));
             return true;
         }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::Drives(const toml::node& node, const std::string& key) {
    // Must come before as_table below, which gives null for a node that is not a table. An empty
    // table is accepted and leaves no drives at all.
    if (!r_.Table(node, key)) return false;
    c_.drives = {};  // given drives replace the default C:
    // Going through the entries in file order puts the fault for a repeated drive on the later of
    // the two.
    for (const TableItem& item : InFileOrder(*node.as_table())) {
        const toml::key& name = *item.name;
        const std::string driveKey = JoinKey(key, name.str());
        const std::string_view letter = name.str();
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
            return r_.Fail(name.source(), driveKey, "not a drive letter (A to Z)");
        }
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        // The letter gives the slot: 'C' - 'A' is 2.
        std::optional<DriveConfig>& slot = c_.drives[static_cast<size_t>(upper - 'A')];
        // TOML treats c and C as different keys, so the parser lets both through. They meet in the
        // same slot here.
        if (slot) {
            return r_.Fail(name.source(), driveKey, std::string("drive ") + upper + ": is given twice");
        }
        DriveConfig drive;
        if (!Drive(*item.value, driveKey, drive)) return false;
        // The slot is filled only after the whole entry has been read without a fault.
        slot = std::move(drive);
    }
    return true;
}

// Only the path is required; label, not_ready and size_limit keep the values the caller's fresh
// DriveConfig has.
bool Loader::Drive(const toml::node& node, const std::string& key, DriveConfig& drive) {
    bool pathGiven = false;
    const Field fields[] = {
        {"path",
         [&](Node n, Key k) {
             pathGiven = true;
             return Path(n, k, drive.path);
         }},
        {"label",
         [&](Node n, Key k) {
             if (!r_.String(n, k, drive.label)) return false;
             // Counts bytes, so a label with characters outside ASCII reaches the limit sooner.
             if (drive.label.size() <= kMaxLabelLength) return true;
             return r_.Fail(n.source(), k, "longer than 11 characters");
         }},
        {"not_ready", [&](Node n, Key k) { return r_.Bool(n, k, drive.notReady); }},
        {"size_limit", [&](Node n, Key k) { return r_.Number<uint64_t>(n, k, 0, INT64_MAX, drive.sizeLimitBytes); }},
    };
    if (!r_.Fields(node, key, fields)) return false;
    if (!pathGiven) return r_.Fail(node.source(), key, "path is missing");
    return true;
}

// Nothing is cleared first, unlike for drives and menu: a printer the file does not name keeps its
// default, and so does each setting left out of a named one.
bool Loader::Printers(const toml::node& node, const std::string& key) {
    if (!r_.Table(node, key)) return false;
    for (const TableItem& item : InFileOrder(*node.as_table())) {
        const toml::key& name = *item.name;
        const std::string printerKey = JoinKey(key, name.str());
        size_t index = 0;
        while (index < kPrinterNames.size() && kPrinterNames[index] != name.str()) ++index;
        // The search ran off the end without a match. Names are compared exactly, so "lpt1" is
        // unknown.
        if (index == kPrinterNames.size()) {
            return r_.Fail(name.source(), printerKey, "unknown printer (PRN, LPT1 to LPT4)");
        }
        PrinterConfig& printer = c_.printers[index];
        const Field fields[] = {
            {"spool",
             [&](Node n, Key k) {
                 std::string text;
                 if (!r_.String(n, k, text)) return false;
                 // The word is tested before the text is taken as a path, and it removes a default
                 // spool. A spool file that is really called none has to be written as "./none".
                 if (text == "none") {
                     printer.spool.reset();
                     return true;
                 }
                 // Read into a local first, so that the printer's spool changes only when the path
                 // is good.
                 fs::path path;
                 if (!Path(n, k, path)) return false;
                 printer.spool = std::move(path);
                 return true;
             }},
            {"fault", [&](Node n, Key k) { return r_.Bool(n, k, printer.fault); }},
            {"spool_limit",
             [&](Node n, Key k) { return r_.Number<uint64_t>(n, k, 0, INT64_MAX, printer.spoolLimitBytes); }},
        };
        if (!r_.Fields(*item.value, printerKey, fields)) return false;
    }
    return true;
}

bool Loader::Charset(const toml::node& node, const std::string& key) {
    const Field fields[] = {
        {"force",
         [&](Node n, Key k) {
             size_t force = 0;
             if (!r_.Choice(n, k, {"auto", "cp437", "utf8"}, force)) return false;
             // The position in the list is cast straight to the enum, so the values of
             // CharsetForce must follow the order auto, cp437, utf8.
             c_.charset = static_cast<CharsetForce>(force);
             return true;
         }},
    };
    return r_.Fields(node, key, fields);
}

bool Loader::System(const toml::node& node, const std::string& key) {
    const Field fields[] = {
        {"password_hash",
         [&](Node n, Key k) {
             if (!r_.String(n, k, c_.systemPasswordHash)) return false;
             // An empty text is accepted and leaves the hash empty; anything else must have the
             // form of a hash.
             if (c_.systemPasswordHash.empty() || host::LooksLikePasswordHash(c_.systemPasswordHash)) {
                 return true;
             }
             // Text that is no hash may be the password itself, so it is dropped from the
             // configuration, and the message does not quote it as other messages do.
             c_.systemPasswordHash.clear();
             return r_.Fail(n.source(), k, "not a password hash (the file keeps the hash, never the password)");
         }},
    };
    return r_.Fields(node, key, fields);
}

// Entries in the file replace the whole default menu. Their order in the file is kept.
bool Loader::Menu(const toml::node& node, const std::string& key) {
    const toml::array* entries = node.as_array();
    if (entries == nullptr || !entries->is_array_of_tables()) {
        return r_.Fail(node.source(), key, "expected [[menu]] entries");
    }
    // Has to happen before the first entry is read, because MenuItem looks for repeated keys in
    // this list and would otherwise meet the defaults.
    c_.menu.clear();
    for (size_t i = 0; i < entries->size(); ++i) {
        const std::string entryKey = std::string(key) + "[" + std::to_string(i) + "]";
        MenuEntry entry;
        // The entry joins the list only after it has been read, so its key is compared with
        // earlier entries and never with itself.
        if (!MenuItem(*entries->get(i), entryKey, entry)) return false;
        c_.menu.push_back(std::move(entry));
    }
    return true;
}

// Handles one entry in two steps: the handlers check each value alone, then the tests at the end
// cover missing keys and the pair that cannot go together.
bool Loader::MenuItem(const toml::node& node, const std::string& key, MenuEntry& entry) {
    bool titleGiven = false;
    const toml::node* logoffNode = nullptr;
    const Field fields[] = {
        {"key",
         [&](Node n, Key k) {
             std::string text;
             if (!r_.String(n, k, text)) return false;
             // A space is refused here, although Separator accepts one.
             if (text.size() != 1 || text[0] <= ' ' || text[0] > '~') {
                 return r_.Fail(n.source(), k, "must be one character (got \"" + text + "\")");
             }
             // Stored in upper case before the comparison, so "g" and "G" count as the same key.
             entry.key = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
             for (size_t other = 0; other < c_.menu.size(); ++other) {
                 if (c_.menu[other].key == entry.key) {
                     return r_.Fail(
                         n.source(), k,
                         std::string("\"") + entry.key + "\" is already menu[" + std::to_string(other) + "]");
                 }
             }
             return true;
         }},
        {"title",
         [&](Node n, Key k) {
             // A flag is needed because an empty title is accepted and could not be told from a
             // missing one afterwards.
             titleGiven = true;
             return r_.String(n, k, entry.title);
         }},
        {"min_priv", [&](Node n, Key k) { return r_.Number<uint8_t>(n, k, 0, 255, entry.minPriv); }},
        {"optdata",
         [&](Node n, Key k) {
             if (!r_.String(n, k, entry.optData)) return false;
             if (entry.optData.size() <= kMaxOptDataLength) return true;
             return r_.Fail(n.source(), k, "longer than 255 characters");
         }},
        {"require_system_password", [&](Node n, Key k) { return r_.Bool(n, k, entry.requireSystemPassword); }},
        {"remote_only", [&](Node n, Key k) { return r_.Bool(n, k, entry.remoteOnly); }},
        {"host_function",
         [&](Node n, Key k) {
             uint16_t function = 0;
             if (!r_.Number<uint16_t>(n, k, 0, 0xFFFF, function)) return false;
             // Set only when the key is present, so function 0 still counts as given in the test
             // against logoff.
             entry.hostFunction = function;
             return true;
         }},
        {"logoff",
         [&](Node n, Key k) {
             // Saved for the combination test after the loop, so its fault can point to the logoff
             // line.
             logoffNode = &n;
             return r_.Bool(n, k, entry.logoff);
         }},
    };
    if (!r_.Fields(node, key, fields)) return false;
    // A key from the file lies above the space, so 0 can only mean that none was given.
    if (entry.key == 0) return r_.Fail(node.source(), key, "key is missing");
    if (!titleGiven) return r_.Fail(node.source(), key, "title is missing");
    // Waits until all keys are read, since either may come first in the file. An entry with logoff
    // = false may still name a host function.
    if (entry.logoff && entry.hostFunction) {
        return r_.Fail(logoffNode->source(), JoinKey(key, "logoff"), "cannot be combined with host_function");
    }
    return true;
}

}  // namespace

// Gives either a configuration with an empty message or no configuration with the fault's text,
// never both. The file name is used only for messages, so the text need not come from a file.
ConfigResult ParseConfig(std::string_view text, std::string_view fileName, const fs::path& dataDir) {
    ConfigReader reader(fileName);
    toml::table root;
    // The library reports syntax faults by exception; this is the one place
    // it is called, and the fault becomes a message like any other.
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        reader.Fail(e.source(), "", e.description());
        return {std::nullopt, reader.Error()};
    }
    // The defaults go in first and the loader writes over them, so a file needs to hold only what
    // differs.
    Config config = DefaultConfig(dataDir);
    Loader loader(reader, config, dataDir);
    if (!loader.Root(root)) return {std::nullopt, reader.Error()};
    return {std::move(config), {}};
}

// A file that cannot be opened is a fault and does not fall back to the defaults.
ConfigResult LoadConfig(const fs::path& dataDir) {
    const fs::path path = dataDir / kConfigFileName;
    // Binary mode hands the bytes to the parser as they are, with no change of line ends on any
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path.string() + ": cannot open: " + std::strerror(errno)};
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return {std::nullopt, path.string() + ": cannot read"};
    return ParseConfig(text, path.string(), dataDir);
}

}  // namespace kesto::app
