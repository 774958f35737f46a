// The host's userlog: a file of fixed 512-byte records in the data directory,
// record 0 the SYSOP record, with the name index that hands out new record
// numbers and the users' passwords.
//
// Passwords never reach the userlog file. A record's 8-byte password field
// holds eight blanks (no password) or eight "*" (a password is set); the
// salted hash lives in the private password file beside the userlog, keyed by
// record number. A clear password that arrives in a record (the userlog
// editor stores what the operator types) is hashed and replaced by the marker
// when the record is written here, or when AdoptPasswordFields runs after the
// file was written by other means.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/host_services.h"
#include "platform/host/password_file.h"
#include "userlog/user_record.h"

namespace kesto::host {

inline constexpr std::string_view kUserlogFileName = "userlog.dat";
inline constexpr std::string_view kPasswordFileName = "userlog.pwd";
// The password field of a record whose user has a password.
inline constexpr std::string_view kPasswordSetMarker = "********";

struct SysopSetup {
    std::string name = "SYSOP";
    std::string from = "LOCAL";
    std::string password;  // empty: none
};

// The SYSOP record a new userlog starts with: the highest privilege and every
// authorization flag, an ANSI terminal of 80 by 24 with IBM graphics and line
// feeds, the highest limits, protected from aging. Its password field is
// blank; Create sets the password.
UserRecord MakeSysopRecord(const SysopSetup& setup);

enum class PasswordCheck : uint8_t {
    Match,
    Mismatch,    // also when the record cannot be read, or is marked without a hash
    NoPassword,  // the record holds the blank password and no hash
};

class UserlogStore {
public:
    // Makes the userlog with its SYSOP record in an existing data directory;
    // refuses when a userlog is already there.
    static StoreValue<UserlogStore> Create(const std::filesystem::path& dataDir, const SysopSetup& setup);
    // Opens the userlog of the data directory; it must hold the SYSOP record.
    static StoreValue<UserlogStore> Open(const std::filesystem::path& dataDir);

    UserlogStore(UserlogStore&& other) noexcept;
    UserlogStore& operator=(UserlogStore&& other) noexcept;
    UserlogStore(const UserlogStore&) = delete;
    UserlogStore& operator=(const UserlogStore&) = delete;
    ~UserlogStore();

    const std::filesystem::path& Path() const { return path_; }

    // The file size divided by 512; a trailing partial record does not count.
    uint32_t RecordCount() const;
    StoreValue<UserRecord> ReadRecord(uint32_t record) const;
    // Writes an existing record, the next one, or one the index handed out.
    // A clear password in the record goes to the password file instead.
    // The write is durable when this returns; only appending a record
    // changes the file's length.
    StoreResult WriteRecord(uint32_t record, const UserRecord& contents);
    // The same with the clear password's hash made beforehand (away from
    // the lines: hashing is slow); hash is used only when the record holds
    // a clear password.
    StoreResult WriteRecord(uint32_t record, const UserRecord& contents, const std::optional<std::string>& hash);
    // The clear password a record holds, without its blank padding; nothing
    // for a blank field or the marker.
    static std::optional<std::string> ClearPassword(const UserRecord& contents);

    // The file's bytes as DOS shows them to the module: its size, and a read
    // at any position (short at the end).
    uint64_t SizeBytes() const;
    StoreValue<size_t> ReadBytes(uint64_t at, std::span<uint8_t> out) const;
    // The one file position of the userlog's DOS handle.
    uint32_t dosPosition = 0;

    // The record whose Name equals name, a-z folded; the lowest such number.
    // Nothing when there is none or the userlog cannot be read.
    std::optional<uint32_t> FindByName(std::string_view name) const;

    // The host's name index: a duplicate when the name is already in the
    // userlog (deleted records keep their names) or handed out and not yet
    // written; otherwise the record number to use, the next one after the
    // userlog's last record and every number already handed out. A name that
    // cannot be stored, a number beyond 16 bits or an unreadable userlog is
    // refused as a duplicate too.
    IndexResult IndexUserName(std::string_view name, uint32_t proposedRecord);

    // Sets (empty: removes) the record's password: the hash goes to the
    // password file and the record's field to the marker (or blanks).
    StoreResult SetPassword(uint32_t record, std::string_view password);
    PasswordCheck CheckPassword(uint32_t record, std::string_view typed);
    // The first half of CheckPassword: the hash to verify against, or the
    // answer when there is none. The slow verification itself can then run
    // away from the lines (VerifyPassword is safe on any thread).
    struct PasswordToCheck {
        std::optional<std::string> hash;
        PasswordCheck withoutHash = PasswordCheck::Mismatch;
    };
    PasswordToCheck PasswordFor(uint32_t record);
    bool HasPassword(uint32_t record) const;

    // Takes clear passwords out of records written past this store (by the
    // userlog editor through DOS): each field that is neither blank nor the
    // marker is hashed, its trailing blanks being padding, and replaced by
    // the marker; a blank field drops the record's hash.
    StoreResult AdoptPasswordField(uint32_t record);
    StoreResult AdoptPasswordFields();

private:
    UserlogStore(std::filesystem::path path, int fd, PasswordFile passwords);

    // Builds the name index from the whole file (at open).
    StoreResult BuildNameIndex();
    // Keeps the name index in step with a record just written.
    void IndexRecord(uint32_t record, const UserRecord& contents);
    std::optional<uint32_t> LookUpName(const std::string& foldedName) const;
    StoreResult WriteRaw(uint32_t record, const UserRecord& contents);
    // Moves a clear password out of contents into the password file.
    StoreResult AdoptInto(uint32_t record, UserRecord& contents);

    struct Reservation {
        std::string name;  // folded
        uint32_t record = 0;
    };

    std::filesystem::path path_;
    int fd_ = -1;
    PasswordFile passwords_;
    std::vector<Reservation> reserved_;
    // The name index: each record's folded Name by number, and each Name's
    // lowest record. Built at open, updated by every write.
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t> lowestRecord_;
};

}  // namespace kesto::host
