// The userlog's DOS handle as the host serves it to the module: seeks and
// reads anywhere, writes of whole records only, and a clear password never
// reaching the file.
#include "platform/host/userlog_dos.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/dos_error.h"
#include "frame/dos_functions.h"
#include "platform/host/password_hash.h"
#include "support/temp_dir.h"

namespace kesto::host {
namespace {

// Gives each test a new store in its own temporary directory, and plays the module's side by
// filling DOS registers and passing them to the host.
class UserlogDosTest : public ::testing::Test {
protected:
    UserlogDosTest() : store_(std::move(*UserlogStore::Create(dir_.Path(), SysopSetup{}).value)) {
        hooks_.hash = [](const std::string& clear) { return HashPassword(clear); };
    }

    // Follows the DOS convention: function in AH, its option in AL, handle in BX. CX and DX carry
    // a position or CX a byte count. The answer comes back in the same registers, with carry set
    // on failure.
    DosRegisters Call(DosFunction function, uint8_t al, uint16_t cx, uint16_t dx, uint8_t* buffer = nullptr) {
        DosRegisters regs;
        regs.ax = static_cast<uint16_t>((static_cast<uint8_t>(function) << 8) | al);
        regs.bx = kUserlogDosHandle;
        regs.cx = cx;
        regs.dx = dx;
        regs.dsDx = buffer;
        EXPECT_TRUE(IsUserlogCall(regs));
        ServeUserlogCall(store_, regs, hooks_);
        return regs;
    }
    // The position is split into CX (high) and DX (low): 70000 goes out as 1 and 0x1170. Option 0
    // counts from the start of the file.
    DosRegisters Seek(uint32_t at) {
        return Call(DosFunction::SeekFile, 0, static_cast<uint16_t>(at >> 16), static_cast<uint16_t>(at));
    }
    DosRegisters Write(UserRecord& r, uint16_t length = kUserRecordSize) {
        return Call(DosFunction::WriteFile, 0, length, 0, r.bytes.data());
    }
    // Reads the file itself rather than asking the store, in binary so that no byte is translated.
    std::string FileBytes() {
        std::ifstream file(store_.Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Must stay declared before the store: members are built in this order, and the store is
    // created inside this directory.
    testing::TempDir dir_;
    UserlogStore store_;
    UserlogCallHooks hooks_;
};

TEST_F(UserlogDosTest, SeekFromTheEndGivesTheSize) {
    // Option 2 counts from the end, and the new position returns in DX (high) and AX (low). A new
    // store holds one record.
    DosRegisters end = Call(DosFunction::SeekFile, 2, 0, 0);
    EXPECT_FALSE(end.carry);
    EXPECT_EQ((uint32_t{end.dx} << 16) | end.ax, kUserRecordSize);
}

TEST_F(UserlogDosTest, OnlyWholeRecordsUpToOnePastTheLastAreWritten) {
    UserRecord r;
    r.View().SetNameAndFrom("NEW", "X");
    r.View().SetPasswordField("");
    struct Row {
        const char* name;
        uint32_t at;
        uint16_t length;
        bool done;
    };
    // The order matters: the fourth row appends the second record, and the fifth then writes the
    // same place as an existing one.
    const Row rows[] = {
        {"part of a record", 0, 100, false},
        {"a record off its place", 10, kUserRecordSize, false},
        {"leaving a gap", 2 * kUserRecordSize, kUserRecordSize, false},
        {"the record after the last", kUserRecordSize, kUserRecordSize, true},
        {"an existing record", kUserRecordSize, kUserRecordSize, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint64_t size = store_.SizeBytes();
        // Seeks anew for each row, since an earlier write may have moved the position.
        Seek(row.at);
        DosRegisters written = Write(r, row.length);
        EXPECT_EQ(!written.carry, row.done);
        if (!row.done) {
            EXPECT_EQ(written.ax, static_cast<uint16_t>(kesto::DosError::AccessDenied));
            EXPECT_EQ(store_.SizeBytes(), size);
        }
    }
    // The one record from the start plus the appended one; the fifth row added none.
    EXPECT_EQ(store_.RecordCount(), 2u);
}

TEST_F(UserlogDosTest, AClearPasswordGoesToTheHashStoreBeforeTheFile) {
    UserRecord r = *store_.ReadRecord(0).value;
    r.View().SetPasswordField("opensaysme");  // cut to eight
    uint32_t livePasswordWrites = 0;
    // By the time this hook runs, the record must hold the marker in place of the clear password.
    hooks_.written = [&](uint32_t record, const UserRecord& stored) {
        EXPECT_EQ(record, 0u);
        const auto field = stored.View().PasswordField();
        EXPECT_EQ(std::string(field.begin(), field.end()), kPasswordSetMarker);
        ++livePasswordWrites;
    };
    Seek(0);
    EXPECT_FALSE(Write(r).carry);
    EXPECT_EQ(livePasswordWrites, 1u);
    // The field holds eight characters, so the hash was made from the cut text.
    EXPECT_EQ(store_.CheckPassword(0, "opensays"), PasswordCheck::Match);
    EXPECT_EQ(FileBytes().find("opensays"), std::string::npos);
}

TEST_F(UserlogDosTest, ReadsAreShortAtTheEnd) {
    std::array<uint8_t, 600> buffer{};
    Seek(100);
    DosRegisters read = Call(DosFunction::ReadFile, 0, 600, 0, buffer.data());
    EXPECT_FALSE(read.carry);
    // 600 bytes asked for from position 100 run past the end. The call still succeeds, and AX
    // gives the bytes really read.
    EXPECT_EQ(read.ax, kUserRecordSize - 100);
}

}  // namespace
}  // namespace kesto::host
