/*
 * Runs the block file routines against a file held in memory: the fixture routes the session's DOS
 * calls to it, so each routine is judged by the registers it sets and by the bytes that end up in
 * the file. Blocks are 512 bytes and are found by seeking to their number times that size before
 * the transfer. One test replaces the handler with one that always fails.
 */
#include "termio/block_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/test_session.h"

namespace kesto {
namespace {

// One open file in memory behind the DOS calls the block routines make.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint32_t position = 0;
    // Applies to each write separately, not to the file's total size.
    uint16_t writeLimit = 0xFFFF;  // bytes a write takes before the disk is full
    std::vector<uint8_t> calls;

    void Handle(DosRegisters& r) {
        calls.push_back(r.Ah());
        r.carry = false;
        switch (r.Ah()) {
            case 0x3C:
            // Open and create alike empty the file and return handle 5, so a test must fill the
            // bytes after opening. Handles passed in later are not checked.
            case 0x3D:
                bytes.clear();
                r.ax = 5;
                return;
            case 0x3E: r.ax = 0; return;
            case 0x42: position = (uint32_t{r.cx} << 16) | r.dx; return;
            case 0x3F: {
                // A position past the end counts as zero bytes left; the plain subtraction would
                // wrap to a huge number.
                uint32_t available = position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - position : 0;
                uint16_t n = static_cast<uint16_t>(available < r.cx ? available : r.cx);
                std::memcpy(r.dsDx, bytes.data() + position, n);
                r.ax = n;
                return;
            }
            case 0x40: {
                uint16_t n = r.cx < writeLimit ? r.cx : writeLimit;
                if (bytes.size() < position + n) bytes.resize(position + n);
                std::memcpy(bytes.data() + position, r.dsDx, n);
                r.ax = n;
                return;
            }
        }
        // A function not handled above fails with carry set and error 1, so an unexpected call
        // shows up as an error.
        r.carry = true;
        r.ax = 1;
    }
};

struct BlockFixture : ::testing::Test {
    testing::TestSession t;
    MemoryFile file;
    BlockFixture() {
        t.host().dos = [this](DosRegisters& r) { file.Handle(r); };
    }
};

TEST_F(BlockFixture, ReadBlockFillsAShortReadWithZeros) {
    // Block 1 starts at 512, so only 100 of its bytes exist and the other 412 must be zeroed. The
    // 0x55 filling shows up any byte left untouched.
    file.bytes.assign(512 + 100, 0xAA);
    uint8_t buffer[kBlockSize];
    std::memset(buffer, 0x55, sizeof buffer);
    ASSERT_EQ(ReadBlock(t.session(), 5, 1, buffer), DosError::None);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[99], 0xAA);
    EXPECT_EQ(buffer[100], 0);
    EXPECT_EQ(buffer[511], 0);
    // The block beyond the end is all zeros.
    std::memset(buffer, 0x55, sizeof buffer);
    ASSERT_EQ(ReadBlock(t.session(), 5, 7, buffer), DosError::None);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + kBlockSize), std::vector<uint8_t>(kBlockSize, 0));
}

TEST_F(BlockFixture, WriteBlockSeeksToItsOffset) {
    uint8_t buffer[kBlockSize];
    std::memset(buffer, 0x11, sizeof buffer);
    DosResult<uint16_t> created = CreateFile(t.session(), reinterpret_cast<const uint8_t*>("C:\\X.DAT"));
    ASSERT_TRUE(created.Ok());
    ASSERT_EQ(WriteBlock(t.session(), *created, 2, buffer), DosError::None);
    // Block 2 starts at 1024 and ends at 1536; the file grows over the two blocks never written.
    EXPECT_EQ(file.bytes.size(), 3u * 512);
    EXPECT_EQ(file.bytes[1024], 0x11);
    EXPECT_EQ(CloseFile(t.session(), *created), DosError::None);
    EXPECT_EQ(file.calls, (std::vector<uint8_t>{0x3C, 0x42, 0x40, 0x3E}));
}

TEST_F(BlockFixture, ShortWriteIsDiskFull) {
    // DOS reports no error here, only 300 bytes taken of 512, so the count has to be compared.
    file.writeLimit = 300;
    uint8_t buffer[kBlockSize] = {};
    EXPECT_EQ(WriteBlock(t.session(), 5, 0, buffer), DosError::DiskFull);
}

TEST_F(BlockFixture, DosErrorsComeBackAsTheyAre) {
    t.host().dos = [](DosRegisters& r) {
        r.carry = true;
        // Open fails with 2 and the rest with 6, so each result shows that its own code was passed
        // on.
        r.ax = r.Ah() == 0x3D ? 2 : 6;
    };
    uint8_t buffer[kBlockSize];
    EXPECT_EQ(OpenFile(t.session(), reinterpret_cast<const uint8_t*>("NONE")).Error(), DosError::FileNotFound);
    EXPECT_EQ(ReadBlock(t.session(), 9, 0, buffer), DosError::InvalidHandle);
    EXPECT_EQ(WriteBlock(t.session(), 9, 0, buffer), DosError::InvalidHandle);
    EXPECT_EQ(CloseFile(t.session(), 9), DosError::InvalidHandle);
}

}  // namespace
}  // namespace kesto
