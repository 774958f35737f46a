/*
 * Carries out the commands that list users, add them, and change a user's or the system password.
 * Each one first takes the data directory's lock, which keeps a running host out, then checks what
 * it was given, and only after that gets a password and writes. User commands work on the userlog
 * store, while the system password is a hash in the configuration file, edited as text and swapped
 * in by a rename. A generated password is printed last, once it has been stored.
 */
#include "app/user_command.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/config.h"
#include "app/data_dir_lock.h"
#include "app/password_entry.h"
#include "platform/host/new_user.h"
#include "platform/host/password_hash.h"
#include "platform/host/userlog_store.h"
#include "platform/memory/ascii.h"

namespace kesto::app {
namespace {

namespace fs = std::filesystem;

// What a caller types at "Name:" to make an account (where the board lets
// callers do so); a user of that name could not log on there.
bool IsNewCallerWord(std::string_view name) {
    // The whole name is compared without regard to case: "New" is caught, "Newton" is not.
    std::string folded(name);
    for (char& c : folded) c = AsciiUpper(c);
    return folded == "NEW";
}

// Returns the exit status for an error, so that a command can report and leave in one statement.
int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "kesto %s: %s\n", command, message.c_str());
    return 2;
}

// The data directory, locked against a running host; nothing after saying why.
std::optional<DataDirLock> LockDataDir(const char* command, const fs::path& dir) {
    // With an error code exists() does not throw; a directory that cannot be looked at is reported
    // like a missing one.
    std::error_code ec;
    if (!fs::exists(dir / host::kUserlogFileName, ec)) {
        Fail(command, "no data directory " + dir.string() + " (make one with: kesto init " + dir.string() + ")");
        return std::nullopt;
    }
    std::string error;
    auto lock = DataDirLock::Take(dir, DataDirLock::Mode::Editor, error);
    if (!lock) Fail(command, error);
    return lock;
}

ChosenPassword ChooseNewPassword(const std::optional<std::string>& given, const std::string& what) {
    return ChoosePassword(given, what.c_str(), "--password", Asking::OnTerminal);
}

// The userlog, locked against a running host; nothing after saying why.
struct OpenUserlog {
    // The order of the members matters: they are destroyed from last to first, so the store goes
    // while the lock is still held.
    std::optional<DataDirLock> lock;
    std::optional<host::UserlogStore> store;
    // The store is only set once the lock is held, so testing it covers both.
    explicit operator bool() const { return store.has_value(); }
};

OpenUserlog OpenLocked(const char* command, const fs::path& dir) {
    OpenUserlog open;
    open.lock = LockDataDir(command, dir);
    if (!open.lock) return open;
    auto store = host::UserlogStore::Open(dir);
    if (!store) {
        Fail(command, store.error);
        return open;
    }
    open.store = std::move(*store.value);
    return open;
}

// Callers must have checked that cp437 holds a password, as it is read here without a test.
void ShowGenerated(const ChosenPassword& password, const std::string& whose) {
    if (password.generated) std::printf("%s password (shown only now): %s\n", whose.c_str(), password.cp437->c_str());
}

}  // namespace

int ListUsers(const UserCommandOptions& options) {
    OpenUserlog userlog = OpenLocked("user list", options.dataDir);
    if (!userlog) return 2;
    host::UserlogStore& store = *userlog.store;
    std::printf("%6s  %-31s %5s  %s\n", "record", "name", "level", "password");
    for (uint32_t record = 0; record < store.RecordCount(); ++record) {
        auto read = store.ReadRecord(record);
        // An unreadable record ends the list with an error; the rows before it have been printed
        // already.
        if (!read) return Fail("user list", read.error);
        const ConstUserRecordView v = std::as_const(*read.value).View();
        // A record without a name is left out but still counted, so the numbers shown can have
        // gaps and remain the real record numbers.
        if (v.Name().empty()) continue;
        // The name is a view with no terminating zero to rely on, so its length is passed to
        // printf along with it.
        std::printf("%6u  %-31.*s %5u  %s%s\n", record, static_cast<int>(v.Name().size()), v.Name().data(),
                    unsigned{v.Priv()}, store.HasPassword(record) ? "set" : "none",
                    v.Has(StatusFlag::Deleted) ? "  (deleted)" : "");
    }
    return 0;
}

int AddUserCommand(const UserCommandOptions& options) {
    OpenUserlog userlog = OpenLocked("user add", options.dataDir);
    if (!userlog) return 2;
    host::UserlogStore& store = *userlog.store;
    // The name is checked in full before a password is asked for, so nobody types one twice for an
    // account that cannot be made.
    if (std::optional<std::string> problem = host::UserNameProblem(options.name)) return Fail("user add", *problem);
    if (store.FindByName(options.name)) return Fail("user add", options.name + " is already in the userlog");
    if (IsNewCallerWord(options.name)) {
        return Fail("user add", "NEW cannot be a user's name: typed at \"Name:\" it starts a new caller's account");
    }
    ChosenPassword password = ChooseNewPassword(options.password, "Password for " + options.name);
    if (!password.cp437) return Fail("user add", password.error);
    host::NewUserDefaults defaults;
    if (options.level) defaults.priv = static_cast<uint8_t>(*options.level);
    auto added = host::AddUser(store, options.name, *password.cp437, defaults);
    if (!added) return Fail("user add", added.error);
    // The record holds the name in upper case: say it as the userlog has it.
    const UserRecord record = host::MakeNewUserRecord(options.name, defaults);
    const std::string stored(record.View().Name());
    std::printf("Added %s as record %u, level %u.\n", stored.c_str(), *added.value, unsigned{defaults.priv});
    ShowGenerated(password, stored);
    return 0;
}

int SetUserPassword(const UserCommandOptions& options) {
    OpenUserlog userlog = OpenLocked("user passwd", options.dataDir);
    if (!userlog) return 2;
    host::UserlogStore& store = *userlog.store;
    auto record = store.FindByName(options.name);
    if (!record) return Fail("user passwd", "no user " + options.name + " in the userlog");
    ChosenPassword password = ChooseNewPassword(options.password, "New password for " + options.name);
    if (!password.cp437) return Fail("user passwd", password.error);
    auto set = store.SetPassword(*record, *password.cp437);
    if (!set) return Fail("user passwd", set.error);
    std::printf("The password of %s (record %u) is changed.\n", options.name.c_str(), *record);
    ShowGenerated(password, options.name);
    return 0;
}

// Returns the configuration text with the hash set in its [system] section and the other lines
// kept, comments included. An existing setting is replaced, a section without one gets it at its
// end, and a text without the section gets both appended.
std::string WithSystemPasswordHash(const std::string& text, const std::string& hash) {
    const std::string setting = "password_hash = \"" + hash + "\"";
    std::istringstream in(text);
    std::string out, line;
    bool inSystem = false, done = false;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        const std::string_view trimmed = start == std::string::npos ? "" : std::string_view(line).substr(start);
        if (trimmed.starts_with('[')) {
            // Another section begins and [system] had no setting, so it is added before this
            // header; after it, it would belong to the wrong section.
            if (inSystem && !done) {
                out += setting + "\n";
                done = true;
            }
            inSystem = trimmed.starts_with("[system]");
        } else if (inSystem && trimmed.starts_with("password_hash")) {
            // The whole line goes, with its indentation and any comment behind the value.
            line = setting;
            done = true;
        }
        out += line + "\n";
    }
    // Reached without a setting either because [system] was the last section, which takes the line
    // at its end, or because there is none. For "[server]" alone the result is that line, an empty
    // line, "[system]" and the setting.
    if (!done) out += inSystem ? setting + "\n" : "\n[system]\n" + setting + "\n";
    return out;
}

int SetSystemPassword(const UserCommandOptions& options) {
    auto lock = LockDataDir("system-password", options.dataDir);
    if (!lock) return 2;
    const fs::path file = options.dataDir / kConfigFileName;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("system-password", "cannot read " + file.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ChosenPassword password = ChooseNewPassword(options.password, "New system password");
    if (!password.cp437) return Fail("system-password", password.error);
    auto hash = host::HashPassword(*password.cp437);
    if (!hash) return Fail("system-password", "cannot hash the password");
    const std::string changed = WithSystemPasswordHash(text, *hash);
    // The edited text is parsed before anything is written, so an edit that does not load leaves
    // the file as it was.
    auto check = ParseConfig(changed, kConfigFileName, options.dataDir);
    if (!check) return Fail("system-password", "the changed configuration does not load: " + check.error);
    // The new text replaces the old whole, so a crash leaves one or the other.
    fs::path temporary = file;
    // The temporary file lies in the same directory, so that the rename stays within one file
    // system and can replace the old file in one step.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << changed;
        // Output is buffered, so a full disk may show only at the flush. The block closes the file
        // before it is renamed.
        if (!out.flush()) return Fail("system-password", "cannot write " + temporary.string());
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) return Fail("system-password", "cannot replace " + file.string() + ": " + ec.message());
    std::printf("The system password is changed.\n");
    ShowGenerated(password, "System");
    return 0;
}

}  // namespace kesto::app
