/*
 * Keeps user records as fixed-size slots in one file, addressed by record number, with the
 * password hashes in a second file and a name index in memory. Create and Open return a store only
 * once its descriptor, hashes and index are ready. After Create has written the first record,
 * record writes go through WriteRaw, which syncs the file before it updates the index. Clear
 * passwords are turned into hashes on the way in, and the two files are written in an order that
 * lets an interrupted change be completed or dropped later.
 */
#include "platform/host/userlog_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/host/password_hash.h"
#include "platform/memory/ascii.h"

namespace kesto::host {
namespace {

constexpr mode_t kPrivateMode = 0600;
constexpr uint32_t kHighestIndexRecord = 0xFFFF;  // the name index answers in 16 bits
constexpr uint32_t kScanChunkRecords = 64;

std::string Failure(const std::filesystem::path& path, std::string_view what, int err) {
    return path.string() + ": " + std::string(what) + ": " + std::strerror(err);
}

// The record number is widened before the multiplication, so the product is not cut to 32 bits
// where off_t is wider. Record 3 starts at byte 1536.
off_t RecordOffset(uint32_t record) { return static_cast<off_t>(record) * off_t{kUserRecordSize}; }

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

enum class FieldKind : uint8_t { Blank, Marker, Clear };

// What a record's password field holds; for a clear password, its text
// without the blank (or zero) padding.
FieldKind ClassifyPasswordField(ConstUserRecordView view, std::string& clear) {
    const auto field = view.PasswordField();
    const std::string_view text(reinterpret_cast<const char*>(field.data()), field.size());
    // The marker is tested first, because eight asterisks would otherwise be taken for a clear
    // password and hashed.
    if (text == kPasswordSetMarker) return FieldKind::Marker;
    // The length 2 is given because the set contains a zero byte, at which a plain C string would
    // end. Only the tail is trimmed: "AB C" plus four blanks gives end 3 and the text "AB C",
    // inner blank kept.
    const size_t end = text.find_last_not_of(std::string_view("\x20\x00", 2));
    if (end == std::string_view::npos) return FieldKind::Blank;
    clear.assign(text.substr(0, end + 1));
    return FieldKind::Clear;
}

// Loops because pread may return fewer bytes than asked. False means either an error or the end of
// the file, and the end leaves errno untouched, so a caller that must tell them apart sets errno
// to 0 first.
bool PreadAll(int fd, uint8_t* out, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pread(fd, out, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

bool PwriteAll(int fd, const uint8_t* bytes, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

UserRecord MakeSysopRecord(const SysopSetup& setup) {
    UserRecord record = NewUserRecord(setup.name);
    const UserRecordView v = record.View();
    v.SetNameAndFrom(setup.name, setup.from);
    v.SetPriv(0xFF);
    for (int n = 1; n <= 4; ++n) v.SetAuthFlags(n, 0xFF);
    v.Set(TerminalFlag::Graphics, true);
    v.Set(TerminalFlag::Ansi, true);
    v.SetMore(23);  // 24 lines
    v.SetMinPerCall(0xFF);
    v.SetMinPer24h(1440);
    v.SetCallsPer24h(0xFF);
    v.SetBytesPer24h(0xFFFFFFFF);
    v.Set(StatusFlag::FullAccess, true);
    v.Set(StatusFlag::Reviewed, true);
    v.Set(StatusFlag::Keep, true);
    v.SetNote("System operator");
    return record;
}

UserlogStore::UserlogStore(std::filesystem::path path, int fd, PasswordFile passwords)
    : path_(std::move(path)), fd_(fd), passwords_(std::move(passwords)) {}

// The source is left with descriptor -1, so its destructor does not close the file that now
// belongs to this object.
UserlogStore::UserlogStore(UserlogStore&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      passwords_(std::move(other.passwords_)),
      reserved_(std::move(other.reserved_)),
      names_(std::move(other.names_)),
      lowestRecord_(std::move(other.lowestRecord_)) {}

UserlogStore& UserlogStore::operator=(UserlogStore&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        passwords_ = std::move(other.passwords_);
        reserved_ = std::move(other.reserved_);
        names_ = std::move(other.names_);
        lowestRecord_ = std::move(other.lowestRecord_);
    }
    return *this;
}

UserlogStore::~UserlogStore() {
    if (fd_ >= 0) close(fd_);
}

StoreValue<UserlogStore> UserlogStore::Create(const std::filesystem::path& dataDir, const SysopSetup& setup) {
    const std::filesystem::path path = dataDir / kUserlogFileName;
    const std::filesystem::path passwordPath = dataDir / kPasswordFileName;
    // Hashes left from an earlier userlog would fit the new one's records.
    struct stat st {};
    if (lstat(passwordPath.c_str(), &st) == 0) {
        return {std::nullopt, passwordPath.string() + ": already exists"};
    }
    // O_EXCL makes the check for an existing userlog and the creation one step. It also means that
    // the unlink calls below remove a file made by this call and not an earlier userlog.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd < 0) {
        if (errno == EEXIST) return {std::nullopt, path.string() + ": already exists"};
        return {std::nullopt, Failure(path, "cannot create", errno)};
    }
    const UserRecord sysop = MakeSysopRecord(setup);
    if (!PwriteAll(fd, sysop.bytes.data(), sysop.bytes.size(), 0)) {
        const int err = errno;
        close(fd);
        unlink(path.c_str());
        return {std::nullopt, Failure(path, "cannot write", err)};
    }
    StoreValue<PasswordFile> passwords = PasswordFile::Load(passwordPath);
    if (!passwords) {
        close(fd);
        unlink(path.c_str());
        return {std::nullopt, std::move(passwords.error)};
    }
    // From here the store owns the descriptor, so the later error returns unlink the file but
    // leave closing to the destructor.
    UserlogStore store(path, fd, std::move(*passwords.value));
    // The first record went out through PwriteAll rather than WriteRaw, so it has to be indexed by
    // hand.
    store.IndexRecord(0, sysop);
    if (!setup.password.empty()) {
        StoreResult set = store.SetPassword(0, setup.password);
        if (!set) {
            unlink(path.c_str());
            return {std::nullopt, std::move(set.error)};
        }
    }
    return {std::move(store), {}};
}

StoreValue<UserlogStore> UserlogStore::Open(const std::filesystem::path& dataDir) {
    const std::filesystem::path path = dataDir / kUserlogFileName;
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, Failure(path, "cannot open", errno)};
    StoreValue<PasswordFile> passwords = PasswordFile::Load(dataDir / kPasswordFileName);
    if (!passwords) {
        close(fd);
        return {std::nullopt, std::move(passwords.error)};
    }
    UserlogStore store(path, fd, std::move(*passwords.value));
    if (store.RecordCount() == 0) {
        return {std::nullopt, path.string() + ": holds no SYSOP record"};
    }
    if (StoreResult built = store.BuildNameIndex(); !built) return {std::nullopt, std::move(built.error)};
    return {std::move(store), {}};
}

// Asks the file system each time, so records appended through another handle are seen. A file of
// 1300 bytes gives 2 records, and its last 276 bytes are ignored.
uint32_t UserlogStore::RecordCount() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    const auto count = static_cast<uint64_t>(st.st_size) / kUserRecordSize;
    return static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
}

StoreValue<UserRecord> UserlogStore::ReadRecord(uint32_t record) const {
    const uint32_t count = RecordCount();
    if (record >= count) {
        return {std::nullopt, path_.string() + ": record " + std::to_string(record) + " is beyond the last record (" +
                                  std::to_string(count) + " held)"};
    }
    UserRecord contents;
    // An errno still 0 after a failed read means the file ended inside the record.
    errno = 0;
    if (!PreadAll(fd_, contents.bytes.data(), contents.bytes.size(), RecordOffset(record))) {
        if (errno == 0) {
            return {std::nullopt, path_.string() + ": record " + std::to_string(record) + " ends early"};
        }
        return {std::nullopt, Failure(path_, "cannot read", errno)};
    }
    return {contents, {}};
}

// Stores the contents as they are, so callers must have replaced a clear password first. The index
// changes only after the sync, and a failed write or sync leaves it with the former name.
StoreResult UserlogStore::WriteRaw(uint32_t record, const UserRecord& contents) {
    if (!PwriteAll(fd_, contents.bytes.data(), contents.bytes.size(), RecordOffset(record))) {
        return StoreResult::Failed(Failure(path_, "cannot write", errno ? errno : ENOSPC));
    }
    if (fdatasync(fd_) != 0) return StoreResult::Failed(Failure(path_, "cannot sync", errno));
    IndexRecord(record, contents);
    return StoreResult::Done();
}

std::optional<std::string> UserlogStore::ClearPassword(const UserRecord& contents) {
    std::string clear;
    if (ClassifyPasswordField(contents.View(), clear) != FieldKind::Clear) return std::nullopt;
    return clear;
}

StoreResult UserlogStore::WriteRecord(uint32_t record, const UserRecord& contents) {
    std::optional<std::string> hash;
    if (const std::optional<std::string> clear = ClearPassword(contents)) {
        hash = HashPassword(*clear);
        if (!hash) return StoreResult::Failed(path_.string() + ": cannot hash a password");
    }
    return WriteRecord(record, contents, hash);
}

StoreResult UserlogStore::WriteRecord(uint32_t record, const UserRecord& contents,
                                      const std::optional<std::string>& hash) {
    // Numbers handed out may be written in a different order. With 10 records held and 10 and 11
    // reserved, writing 11 first is allowed, and slot 10 then reads as zeros until its own write.
    const bool handedOut =
        std::any_of(reserved_.begin(), reserved_.end(), [&](const Reservation& r) { return r.record == record; });
    if (record > RecordCount() && !handedOut) {
        return StoreResult::Failed(path_.string() + ": record " + std::to_string(record) + " would leave a gap");
    }
    UserRecord stored = contents;
    std::string clear;
    const FieldKind kind = ClassifyPasswordField(std::as_const(stored).View(), clear);
    // The hash is stored before the record, so the clear text never reaches
    // the file: a crash in between leaves the old record with the new hash.
    if (kind == FieldKind::Clear) {
        if (!hash) return StoreResult::Failed(path_.string() + ": cannot hash a password");
        if (StoreResult set = passwords_.Set(record, *hash); !set) return set;
        stored.View().SetPasswordField(kPasswordSetMarker);
    } else if (kind == FieldKind::Blank) {
        stored.View().SetPasswordField("");
    }
    if (StoreResult written = WriteRaw(record, stored); !written) return written;
    // The hash goes only after the blank field is stored. If the process stops in between,
    // AdoptInto finds a blank field with a hash and repeats the removal.
    if (kind == FieldKind::Blank) return passwords_.Remove(record);
    return StoreResult::Done();
}

uint64_t UserlogStore::SizeBytes() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

StoreValue<size_t> UserlogStore::ReadBytes(uint64_t at, std::span<uint8_t> out) const {
    size_t done = 0;
    // Unlike in PreadAll, the end of the file is a normal result: with 1024 bytes in the file, 512
    // asked for at 800 give 224, and a start past the end gives 0.
    while (done < out.size()) {
        const ssize_t n = pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, Failure(path_, "cannot read", errno)};
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return {done, {}};
}

StoreResult UserlogStore::BuildNameIndex() {
    names_.clear();
    lowestRecord_.clear();
    const uint32_t count = RecordCount();
    std::vector<uint8_t> chunk(size_t{kScanChunkRecords} * kUserRecordSize);
    for (uint32_t first = 0; first < count; first += kScanChunkRecords) {
        const uint32_t records = std::min(kScanChunkRecords, count - first);
        const size_t bytes = size_t{records} * kUserRecordSize;
        errno = 0;
        if (!PreadAll(fd_, chunk.data(), bytes, RecordOffset(first))) {
            return StoreResult::Failed(Failure(path_, "cannot read", errno ? errno : EIO));
        }
        for (uint32_t i = 0; i < records; ++i) {
            UserRecord contents;
            std::copy_n(chunk.begin() + std::ptrdiff_t(i * kUserRecordSize), kUserRecordSize, contents.bytes.begin());
            IndexRecord(first + i, contents);
        }
    }
    return StoreResult::Done();
}

// Puts the new name in names_ and repairs lowestRecord_ in two steps: first the old name's entry,
// then the new one's. Names that are empty get no entry in the map, so a slot without a name
// cannot be found.
void UserlogStore::IndexRecord(uint32_t record, const UserRecord& contents) {
    const std::string name = Folded(contents.View().Name());
    if (record >= names_.size()) names_.resize(size_t{record} + 1);
    const std::string old = std::exchange(names_[record], name);
    // The old Name's lowest record may have been this one: find the next.
    if (auto it = lowestRecord_.find(old); it != lowestRecord_.end() && it->second == record && old != name) {
        // names_[record] already holds the new name, so the ascending scan cannot find this record
        // again and stops at the next lowest. If records 2 and 5 are both "ANN" and 2 becomes
        // "BOB", "ANN" now leads to 5.
        lowestRecord_.erase(it);
        for (uint32_t r = 0; r < names_.size(); ++r) {
            if (names_[r] == old && !old.empty()) {
                lowestRecord_[old] = r;
                break;
            }
        }
    }
    if (name.empty()) return;
    auto [it, inserted] = lowestRecord_.try_emplace(name, record);
    if (!inserted && record < it->second) it->second = record;
}

std::optional<uint32_t> UserlogStore::LookUpName(const std::string& foldedName) const {
    auto it = lowestRecord_.find(foldedName);
    if (it == lowestRecord_.end() || it->second >= RecordCount()) return std::nullopt;
    return it->second;
}

std::optional<uint32_t> UserlogStore::FindByName(std::string_view name) const {
    const std::string folded = Folded(name);
    if (folded.empty()) return std::nullopt;
    return LookUpName(folded);
}

IndexResult UserlogStore::IndexUserName(std::string_view name, [[maybe_unused]] uint32_t proposedRecord) {
    constexpr IndexResult kRefused{true, 0};
    const std::string folded = Folded(name);
    if (folded.empty() || folded.size() > kNameMaxLength || folded.find('\0') != std::string::npos) {
        return kRefused;
    }
    // A number handed out is settled once its record holds a name.
    const uint32_t count = RecordCount();
    // The name is tested and not just the count, since a later number written first extends the
    // file over a slot still waiting for its record. An unreadable record keeps its reservation.
    std::erase_if(reserved_, [&](const Reservation& r) {
        if (r.record >= count) return false;
        const StoreValue<UserRecord> held = ReadRecord(r.record);
        return held && !std::as_const(*held.value).View().Name().empty();
    });

    if (LookUpName(folded)) return kRefused;
    // With 10 records held and 10 and 11 reserved, the loop raises next to 12, so no pending
    // number is given out twice.
    uint32_t next = count;
    for (const Reservation& r : reserved_) {
        if (r.name == folded) return kRefused;
        next = std::max(next, r.record + 1);
    }
    // This must precede the narrowing cast: 65536 would become 0, the SYSOP record.
    if (next > kHighestIndexRecord) return kRefused;
    reserved_.push_back({folded, next});
    return {false, static_cast<uint16_t>(next)};
}

// Reads the record first, so a number past the end fails before the password file changes.
// Removing blanks the field before the hash is dropped, while setting stores the hash before the
// marker, so a marker is not written without a hash behind it.
StoreResult UserlogStore::SetPassword(uint32_t record, std::string_view password) {
    StoreValue<UserRecord> held = ReadRecord(record);
    if (!held) return StoreResult::Failed(std::move(held.error));
    UserRecord& contents = *held.value;
    if (password.empty()) {
        contents.View().SetPasswordField("");
        if (StoreResult written = WriteRaw(record, contents); !written) return written;
        return passwords_.Remove(record);
    }
    const std::optional<std::string> hash = HashPassword(password);
    if (!hash) return StoreResult::Failed(path_.string() + ": cannot hash a password");
    // If the marker write then fails over a blank field, the next adoption drops the unused hash
    // again.
    if (StoreResult set = passwords_.Set(record, *hash); !set) return set;
    contents.View().SetPasswordField(kPasswordSetMarker);
    return WriteRaw(record, contents);
}

PasswordCheck UserlogStore::CheckPassword(uint32_t record, std::string_view typed) {
    PasswordToCheck check = PasswordFor(record);
    if (!check.hash) return check.withoutHash;
    return VerifyPassword(*check.hash, typed) ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

UserlogStore::PasswordToCheck UserlogStore::PasswordFor(uint32_t record) {
    PasswordToCheck check;
    // Adoption comes first, so a clear password written past the store is hashed before it is
    // looked up. If it fails, the default answer Mismatch stands.
    if (!AdoptPasswordField(record)) return check;
    if (const auto hash = passwords_.Find(record)) {
        check.hash = std::string(*hash);
        return check;
    }
    // No hash: a blank field is no password; a marker whose hash is gone
    // stays locked rather than opening the account.
    const StoreValue<UserRecord> held = ReadRecord(record);
    if (held && std::as_const(*held.value).View().IsPasswordBlank()) check.withoutHash = PasswordCheck::NoPassword;
    return check;
}

bool UserlogStore::HasPassword(uint32_t record) const { return passwords_.Find(record).has_value(); }

StoreResult UserlogStore::AdoptPasswordField(uint32_t record) {
    StoreValue<UserRecord> held = ReadRecord(record);
    if (!held) return StoreResult::Failed(std::move(held.error));
    return AdoptInto(record, *held.value);
}

StoreResult UserlogStore::AdoptInto(uint32_t record, UserRecord& contents) {
    const ConstUserRecordView view = std::as_const(contents).View();
    std::string clear;
    const FieldKind kind = ClassifyPasswordField(view, clear);
    if (kind == FieldKind::Marker) return StoreResult::Done();
    // A blank field with a leftover hash goes on to WriteRecord, which removes the hash.
    if (kind == FieldKind::Blank && view.IsPasswordBlank() && !HasPassword(record)) {
        return StoreResult::Done();
    }
    return WriteRecord(record, contents);
}

StoreResult UserlogStore::AdoptPasswordFields() {
    const uint32_t count = RecordCount();
    for (uint32_t record = 0; record < count; ++record) {
        // Stops at the first failure. A repeated run passes over the records already done, since
        // their fields now hold the marker or blanks.
        if (StoreResult adopted = AdoptPasswordField(record); !adopted) return adopted;
    }
    return StoreResult::Done();
}

}  // namespace kesto::host
