/*
 * Runs the userlog store against real files in a temporary directory: creating and opening them,
 * reading and writing 512-byte records, finding users by name, handing out record numbers and
 * keeping password hashes beside the records. The fixture supplies the directory, the stores and
 * raw access to the bytes, so tests can compare what the store returns with what is on disk.
 * Several tests change files without the store, or reopen them with a fresh one, to tell state
 * held in memory from state that was saved. Errors are compared by their exact text, so rewording
 * a message breaks these tests.
 */
#include "platform/host/userlog_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/new_user.h"

namespace kesto::host {
namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so no test sees files left by another.
class UserlogStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kesto-userlog-XXXXXX").string();
        // mkdtemp replaces the trailing X's in place, which is why the pattern is a mutable string
        // and dir_ is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path UserlogPath() const { return dir_ / kUserlogFileName; }
    fs::path PasswordPath() const { return dir_ / kPasswordFileName; }

    // Uses EXPECT because ASSERT macros return without a value and so compile only in void
    // functions. The store is then moved out of the result to the caller.
    UserlogStore CreateStore(const SysopSetup& setup = {}) {
        StoreValue<UserlogStore> created = UserlogStore::Create(dir_, setup);
        EXPECT_TRUE(created) << created.error;
        return std::move(*created.value);
    }

    // The blank password field matters: a record written with clear text in that field would give
    // the user a password.
    static UserRecord Named(std::string_view name) {
        UserRecord r;
        r.View().SetNameAndFrom(name, " ");
        r.View().SetPasswordField("");
        return r;
    }

    // Reads in binary so that bytes compare exactly as stored. A file that cannot be opened reads
    // as an empty string.
    std::string FileText(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Writes a record's bytes straight into the file, as the userlog editor
    // does through DOS.
    void WriteBehindTheStore(uint32_t record, const UserRecord& contents) const {
        // Opening with both in and out keeps the existing contents; out alone would truncate the
        // file and lose the other records.
        std::fstream out(UserlogPath(), std::ios::binary | std::ios::in | std::ios::out);
        // The cast comes before the multiplication so the offset is computed in the wider type.
        // Record 2 starts at byte 1024.
        out.seekp(static_cast<std::streamoff>(record) * 512);
        out.write(reinterpret_cast<const char*>(contents.bytes.data()), 512);
    }

    static mode_t Mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        // Drops the file type bits, leaving only the permissions to compare with values such as
        // 0600.
        return st.st_mode & 0777;
    }

    std::string PasswordFieldInFile(uint32_t record) const {
        // The password field is the 8 bytes at offset 0x32 of a record, so for record 1 it starts
        // at byte 512 + 50 = 562.
        return FileText(UserlogPath()).substr(record * 512 + 0x32, 8);
    }

    fs::path dir_;
};

TEST_F(UserlogStoreTest, CreateWritesTheSysopRecordAndRefusesASecondTime) {
    UserlogStore store = CreateStore({"Ada Operator", "Bergen", ""});
    EXPECT_EQ(store.RecordCount(), 1u);
    EXPECT_EQ(fs::file_size(UserlogPath()), 512u);
    EXPECT_EQ(Mode(UserlogPath()), 0600u);

    const StoreValue<UserRecord> sysop = store.ReadRecord(0);
    ASSERT_TRUE(sysop) << sysop.error;
    const ConstUserRecordView v = std::as_const(*sysop.value).View();
    // The setup gave the name and place in mixed case; the record holds them in upper case.
    EXPECT_EQ(v.Name(), "ADA OPERATOR");
    EXPECT_EQ(v.From(), "BERGEN");
    EXPECT_EQ(v.Priv(), 255);
    EXPECT_TRUE(v.Has(TerminalFlag::Ansi));
    EXPECT_TRUE(v.Has(TerminalFlag::Graphics));
    EXPECT_TRUE(v.Has(TerminalFlag::LineFeed));
    EXPECT_EQ(v.Width(), 80);
    EXPECT_EQ(v.PagingLines(), 23);
    EXPECT_TRUE(v.Has(StatusFlag::Keep));
    EXPECT_FALSE(v.Has(StatusFlag::Deleted));
    EXPECT_TRUE(v.IsPasswordBlank());
    EXPECT_EQ(v.TotalCallerNumber(), 0u);

    // The first store is still alive here, but the refusal names the existing file, and the same
    // directory is enough to trigger it.
    const StoreValue<UserlogStore> again = UserlogStore::Create(dir_, {});
    EXPECT_FALSE(again);
    EXPECT_EQ(again.error, UserlogPath().string() + ": already exists");
}

TEST_F(UserlogStoreTest, CreateRefusesLeftoverPasswordHashes) {
    // Writing an empty string still creates the file. Its mere presence must stop Create, even
    // with no hashes in it, since old entries would otherwise attach to new records of the same
    // number.
    std::ofstream(PasswordPath()) << "";
    const StoreValue<UserlogStore> created = UserlogStore::Create(dir_, {});
    EXPECT_FALSE(created);
    EXPECT_EQ(created.error, PasswordPath().string() + ": already exists");
    // The refusal must come before the userlog is made, so a failed Create leaves no half of the
    // pair behind.
    EXPECT_FALSE(fs::exists(UserlogPath()));
}

TEST_F(UserlogStoreTest, OpenCountsWholeRecordsAndNeedsTheSysopRecord) {
    struct Row {
        const char* name;
        size_t fileBytes;
        bool opens;
        uint32_t count;
    };
    // The count is the file size divided by 512, rounded down: 1000 bytes give 1 record and 1536
    // give 3. At 511 the result is 0, and without record 0 the file is refused.
    const Row rows[] = {
        {"a trailing partial record is ignored", 1000, true, 1},
        {"three records", 1536, true, 3},
        {"shorter than one record", 511, false, 0},
        {"empty", 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before Open looks at it. Truncation removes the previous row's contents.
        std::ofstream(UserlogPath(), std::ios::binary | std::ios::trunc) << std::string(row.fileBytes, '\0');
        const StoreValue<UserlogStore> opened = UserlogStore::Open(dir_);
        ASSERT_EQ(bool(opened), row.opens) << opened.error;
        if (row.opens) {
            EXPECT_EQ(opened.value->RecordCount(), row.count);
        } else {
            EXPECT_EQ(opened.error, UserlogPath().string() + ": holds no SYSOP record");
        }
    }
    fs::remove(UserlogPath());
    // A missing file is reported with the system's reason, unlike a file that exists but is too
    // short.
    EXPECT_EQ(UserlogStore::Open(dir_).error, UserlogPath().string() + ": cannot open: No such file or directory");
}

TEST_F(UserlogStoreTest, RecordsAreWrittenInPlaceOrAppendedButNeverPastAGap) {
    UserlogStore store = CreateStore();
    ASSERT_TRUE(store.WriteRecord(1, Named("FIRST")));
    UserRecord second = Named("SECOND");
    second.bytes[0x1BB] = 0xA5;  // a host byte, carried through
    ASSERT_TRUE(store.WriteRecord(2, second));

    // Records 0 to 2 exist, so 3 would be an append, while 4 would leave record 3 undefined. The
    // refused write must not change the count either.
    const StoreResult gap = store.WriteRecord(4, Named("FOURTH"));
    EXPECT_FALSE(gap);
    EXPECT_EQ(gap.error, UserlogPath().string() + ": record 4 would leave a gap");
    EXPECT_EQ(store.RecordCount(), 3u);

    const StoreValue<UserRecord> back = store.ReadRecord(2);
    ASSERT_TRUE(back);
    // Compares the whole record, so bytes that no view accessor set here, such as 0x1BB, must
    // survive the round trip.
    EXPECT_EQ(*back.value, second);

    const StoreValue<UserRecord> beyond = store.ReadRecord(3);
    EXPECT_FALSE(beyond);
    EXPECT_EQ(beyond.error, UserlogPath().string() + ": record 3 is beyond the last record (3 held)");
}

TEST_F(UserlogStoreTest, FindByNameFoldsCaseAndSeesDeletedRecords) {
    UserlogStore store = CreateStore();
    UserRecord gone = Named("OLD USER");
    // Deletion is only a flag in the record; the name keeps its place in the lookup.
    gone.View().Set(StatusFlag::Deleted, true);
    ASSERT_TRUE(store.WriteRecord(1, gone));
    ASSERT_TRUE(store.WriteRecord(2, Named("BOB")));
    // A record the host wrote with a lower-case name still matches.
    UserRecord lower = Named("");
    // The name starts at byte 0. Setting the bytes directly puts lower case in the record without
    // passing through SetNameAndFrom.
    lower.bytes[0] = 'e';
    lower.bytes[1] = 'v';
    lower.bytes[2] = 'e';
    ASSERT_TRUE(store.WriteRecord(3, lower));

    EXPECT_EQ(store.FindByName("sysop"), 0u);
    EXPECT_EQ(store.FindByName("Old User"), 1u);
    EXPECT_EQ(store.FindByName("bob"), 2u);
    EXPECT_EQ(store.FindByName("EVE"), 3u);
    // A lookup needs the whole name: "BO" must not find "BOB".
    EXPECT_EQ(store.FindByName("BO"), std::nullopt);
    EXPECT_EQ(store.FindByName(""), std::nullopt);
}

TEST_F(UserlogStoreTest, TheNameIndexIsBuiltAtOpenAndFollowsEveryWrite) {
    {
        // This store is destroyed at the end of the block, so the lookups below depend on what
        // Open rebuilds from the file.
        UserlogStore store = CreateStore();
        ASSERT_TRUE(store.WriteRecord(1, Named("TWIN")));
        ASSERT_TRUE(store.WriteRecord(2, Named("TWIN")));
        ASSERT_TRUE(store.WriteRecord(3, Named("ONCE")));
    }
    StoreValue<UserlogStore> opened = UserlogStore::Open(dir_);
    ASSERT_TRUE(opened) << opened.error;
    UserlogStore& store = *opened.value;
    // Records 1 and 2 share the name, and the lowest number wins.
    EXPECT_EQ(store.FindByName("twin"), 1u);
    EXPECT_EQ(store.FindByName("once"), 3u);
    // The lowest of two records with one Name goes: the other is found.
    ASSERT_TRUE(store.WriteRecord(1, Named("RENAMED")));
    EXPECT_EQ(store.FindByName("twin"), 2u);
    EXPECT_EQ(store.FindByName("renamed"), 1u);
    // Blanking record 2 removes the last holder of the name, so it is no longer found and becomes
    // free for a new user, as the final check shows.
    ASSERT_TRUE(store.WriteRecord(2, Named("")));
    EXPECT_EQ(store.FindByName("twin"), std::nullopt);
    EXPECT_TRUE(store.IndexUserName("ONCE", 4).duplicate);
    EXPECT_FALSE(store.IndexUserName("TWIN", 4).duplicate);
}

TEST_F(UserlogStoreTest, IndexHandsOutEachNumberOnceAndRefusesDuplicates) {
    UserlogStore store = CreateStore();
    // With the SYSOP in record 0 this makes 100 records, so the next free number is 100.
    for (uint32_t r = 1; r < 100; ++r) {
        ASSERT_TRUE(store.WriteRecord(r, Named("USER " + std::to_string(r))));
    }
    struct Step {
        const char* name;
        std::string userName;
        bool duplicate;
        uint16_t record;
    };
    // The rows depend on their order because they share one store. "NEW ONE" reserves 100 without
    // a write, so "new two" gets 101. The refused rows use up no number, so the 31-character name
    // gets 102.
    const Step steps[] = {
        {"a new name gets the next record", "NEW ONE", false, 100},
        {"a second one before the first is written", "new two", false, 101},
        {"a name handed out and not yet written", "New One", true, 0},
        {"a name in the userlog, any case", "user 42", true, 0},
        {"the SYSOP's name", "SYSOP", true, 0},
        {"an empty name", "", true, 0},
        {"a name longer than 31 characters", std::string(32, 'X'), true, 0},
        {"31 characters fit", std::string(31, 'X'), false, 102},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // RecordCount stays at 100 throughout the loop, so the store itself must remember the
        // numbers it has already handed out.
        const IndexResult result = store.IndexUserName(step.userName, store.RecordCount());
        EXPECT_EQ(result.duplicate, step.duplicate);
        // A refused name has no meaningful record number; the 0 in those rows is a filler.
        if (!step.duplicate) {
            EXPECT_EQ(result.record, step.record);
        }
    }

    // Once written, the records are found by name, and the index moves on.
    ASSERT_TRUE(store.WriteRecord(100, Named("NEW ONE")));
    ASSERT_TRUE(store.WriteRecord(101, Named("NEW TWO")));
    ASSERT_TRUE(store.WriteRecord(102, Named(std::string(31, 'X'))));
    EXPECT_EQ(store.FindByName("new two"), 101u);
    EXPECT_TRUE(store.IndexUserName("NEW ONE", 103).duplicate);
    const IndexResult next = store.IndexUserName("NEW THREE", 103);
    EXPECT_FALSE(next.duplicate);
    EXPECT_EQ(next.record, 103);
}

// A caller who makes an account, or `kesto user add`, gets the record the
// userlog editor adds, with the board's privilege and flags, ANSI and IBM
// graphics, the terminal's own size and the time and call limits.
TEST_F(UserlogStoreTest, AnAddedUserGetsTheNewUserRecordWithTheBoardsDefaults) {
    UserlogStore store = CreateStore();
    // The last argument carries the privilege, 20, and then the four authorisation flag bytes,
    // which are read back below by numbers starting from 1.
    const StoreValue<uint32_t> added = AddUser(store, "Bob Newman", "pa55word", {20, {1, 2, 3, 255}});
    ASSERT_TRUE(added) << added.error;
    const StoreValue<UserRecord> read = store.ReadRecord(*added.value);
    ASSERT_TRUE(read) << read.error;
    const ConstUserRecordView v = read.value->View();
    EXPECT_EQ(v.Name(), "BOB NEWMAN");
    EXPECT_EQ(v.From(), " ");
    EXPECT_EQ(v.Priv(), 20);
    EXPECT_EQ(v.AuthFlags(1), 1);
    EXPECT_EQ(v.AuthFlags(4), 255);
    // Compares the whole byte, so an extra flag fails the test as surely as a missing one.
    EXPECT_EQ(v.TerminalFlags(), 0x43);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.More(), 0);
    EXPECT_EQ(v.Cls(1), 13);
    EXPECT_EQ(v.Cls(2), 13);
    EXPECT_EQ(v.MinPerCall(), 60);
    EXPECT_EQ(v.MinPer24h(), 120);
    EXPECT_EQ(v.CallsPer24h(), 10);
    // The name differs only in case from the one just added, and the message quotes it as typed,
    // not as stored.
    EXPECT_EQ(AddUser(store, "bob newman", "pa55word", {}).error,
              "bob newman is already in the userlog, or cannot be a userlog name");
}

TEST_F(UserlogStoreTest, AnEmptyOrOverlongNameIsRefusedForWhatItIsNotAsADuplicate) {
    UserlogStore store = CreateStore();
    const std::string longest(31, 'x');
    const std::string tooLong(32, 'x');
    struct Row {
        const char* name;
        std::string user;
        std::string error;  // empty: added
    };
    const Row rows[] = {
        {"empty", "", "a user's name cannot be empty"},
        {"one too long", tooLong, tooLong + " is too long: a user's name has at most 31 characters"},
        {"the longest", longest, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No problem comes back as an empty optional, which value_or turns into the empty string
        // that marks an accepted name in the table.
        EXPECT_EQ(UserNameProblem(row.user).value_or(""), row.error);
        // IndexUserName reports empty and overlong names as duplicates, so AddUser must tell these
        // cases apart to give the specific message.
        const StoreValue<uint32_t> added = AddUser(store, row.user, "pa55word", {});
        EXPECT_EQ(added.error, row.error);
        EXPECT_EQ(static_cast<bool>(added), row.error.empty());
    }
}

TEST_F(UserlogStoreTest, PasswordsAreHashedAsideAndNeverInTheUserlog) {
    UserlogStore store = CreateStore({"SYSOP", "LOCAL", "Secret99"});
    ASSERT_TRUE(store.WriteRecord(1, Named("BOB")));
    ASSERT_TRUE(store.SetPassword(1, "pa55word"));

    // Eight asterisks in the field mark a record whose password is held as a hash in the other
    // file.
    EXPECT_EQ(PasswordFieldInFile(0), "********");
    EXPECT_EQ(PasswordFieldInFile(1), "********");
    EXPECT_EQ(Mode(PasswordPath()), 0600u);
    for (const fs::path& path : {UserlogPath(), PasswordPath()}) {
        const std::string text = FileText(path);
        EXPECT_EQ(text.find("Secret99"), std::string::npos) << path;
        EXPECT_EQ(text.find("pa55word"), std::string::npos) << path;
    }

    struct Row {
        const char* name;
        uint32_t record;
        std::string typed;
        PasswordCheck want;
    };
    // Each hash belongs to one record: Bob's password must not open record 0. Case and full length
    // count too.
    const Row rows[] = {
        {"the sysop's password", 0, "Secret99", PasswordCheck::Match},
        {"case is kept", 0, "secret99", PasswordCheck::Mismatch},
        {"another user's password", 0, "pa55word", PasswordCheck::Mismatch},
        {"a user's own", 1, "pa55word", PasswordCheck::Match},
        {"a prefix", 1, "pa55", PasswordCheck::Mismatch},
    };
    // The hashes outlive the store: check them through a fresh one.
    UserlogStore reopened = std::move(*UserlogStore::Open(dir_).value);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reopened.CheckPassword(row.record, row.typed), row.want);
    }

    // Setting an empty password removes it: the marker gives way to eight spaces, and the check
    // then answers NoPassword, not Match.
    ASSERT_TRUE(reopened.SetPassword(1, ""));
    EXPECT_EQ(PasswordFieldInFile(1), "        ");
    EXPECT_EQ(reopened.CheckPassword(1, ""), PasswordCheck::NoPassword);
    EXPECT_FALSE(reopened.HasPassword(1));
}

TEST_F(UserlogStoreTest, ClearPasswordsWrittenIntoRecordsAreAdopted) {
    UserlogStore store = CreateStore();
    // Through the store: the field is replaced before the record reaches the file.
    UserRecord carol = Named("CAROL");
    carol.View().SetPasswordField("cat");
    ASSERT_TRUE(store.WriteRecord(1, carol));
    EXPECT_EQ(PasswordFieldInFile(1), "********");
    EXPECT_EQ(store.CheckPassword(1, "cat"), PasswordCheck::Match);

    // Behind the store, as the userlog editor writes: taken out on the next pass.
    UserRecord dave = Named("DAVE");
    dave.View().SetPasswordField("Dog12345");
    // The record first goes through the store with a blank password, so it exists and is indexed
    // before its bytes are replaced from outside.
    ASSERT_TRUE(store.WriteRecord(2, Named("DAVE")));
    WriteBehindTheStore(2, dave);
    // And the editor blanking Carol's password.
    carol.View().SetPasswordField("");
    WriteBehindTheStore(1, carol);

    ASSERT_TRUE(store.AdoptPasswordFields());
    EXPECT_EQ(PasswordFieldInFile(2), "********");
    EXPECT_EQ(FileText(UserlogPath()).find("Dog12345"), std::string::npos);
    EXPECT_EQ(store.CheckPassword(2, "Dog12345"), PasswordCheck::Match);
    // A hash for "cat" was stored earlier, but the blank field in the record takes precedence over
    // it.
    EXPECT_EQ(store.CheckPassword(1, "cat"), PasswordCheck::NoPassword);

    // A check adopts a field that no pass has seen yet.
    dave.View().SetPasswordField("newpass");
    // Record 2 already has a hash for "Dog12345". The clear text now in the field must replace it
    // during the check itself, without a call to AdoptPasswordFields.
    WriteBehindTheStore(2, dave);
    EXPECT_EQ(store.CheckPassword(2, "newpass"), PasswordCheck::Match);
    EXPECT_EQ(PasswordFieldInFile(2), "********");
}

TEST_F(UserlogStoreTest, AMarkedRecordWithoutItsHashStaysLocked) {
    { UserlogStore store = CreateStore({"SYSOP", "", "Secret99"}); }
    fs::remove(PasswordPath());
    UserlogStore store = std::move(*UserlogStore::Open(dir_).value);
    // The marker says a password exists, so a missing hash must give Mismatch; NoPassword would
    // treat the account as having none. Typing the marker itself does not match either.
    EXPECT_EQ(store.CheckPassword(0, ""), PasswordCheck::Mismatch);
    EXPECT_EQ(store.CheckPassword(0, "********"), PasswordCheck::Mismatch);
    EXPECT_EQ(store.CheckPassword(0, "Secret99"), PasswordCheck::Mismatch);
}

TEST_F(UserlogStoreTest, PasswordFileIsKeptPrivateAndReadStrictly) {
    { UserlogStore store = CreateStore({"SYSOP", "", "Secret99"}); }
    // Loosens the permissions so that the next Open has something to tighten: it must succeed and
    // put the mode back to 0600.
    ASSERT_EQ(chmod(PasswordPath().c_str(), 0644), 0);
    {
        const StoreValue<UserlogStore> opened = UserlogStore::Open(dir_);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(Mode(PasswordPath()), 0600u);
    }

    struct Row {
        const char* name;
        std::string text;
        int badLine;
    };
    // An entry is the record number, a space and the hash, so dropping the two characters "0 "
    // leaves a valid hash with its line end, for building the rows below.
    const std::string hash = FileText(PasswordPath()).substr(2);  // "HASH\n" of record 0
    const Row rows[] = {
        {"not a hash", "0 Secret99\n", 1},
        {"no record number", " " + hash, 1},
        {"record number given twice", "0 " + hash + "0 " + hash, 2},
        {"a number too large", "99999999999 " + hash, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(PasswordPath(), std::ios::trunc) << row.text;
        const StoreValue<UserlogStore> opened = UserlogStore::Open(dir_);
        // One bad line refuses the whole Open rather than being skipped, and the message gives the
        // path and the line number counted from 1.
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.error, PasswordPath().string() + ":" + std::to_string(row.badLine) + ": not a password entry");
    }
}

}  // namespace
}  // namespace kesto::host
