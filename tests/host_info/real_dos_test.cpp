// The host information and file routines against the DOS stand-in over
// temporary folders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/host_info_import.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "termio/block_file.h"
#include "termio/open_along_path.h"

namespace kesto {
namespace {

const uint8_t* Name(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// Puts a DOS over two temporary folders behind a session. dos works on the memory of t and is
// declared after it, so it is destroyed first. The hook holds a pointer to this object, which must
// therefore stay where it was built.
struct RealDos {
    testing::TempDir folders;
    testing::TestSession t;
    std::unique_ptr<dos::Dos> dos;

    explicit RealDos(host::HostSettings settings) : t(settings) {
        folders.MakeDir("c/bbs");
        folders.MakeDir("d/tmp");
        dos::DosConfig config;
        // Drives are indexed from A as 0, so 2 is C: and 3 is D:. The roots are the folders just
        // made, so C:\BBS is c/bbs below the temporary folder.
        config.drives[2].emplace().root = folders.Path() / "c";
        config.drives[3].emplace().root = folders.Path() / "d";
        config.environmentSegment = t.map().EnvironmentSegment();
        config.tablesSegment = 0xFFFF;
        // These values differ from the ones ReadCountry falls back to (0, '-' and ':'), so a
        // failed call cannot pass for a successful one.
        config.country.dateOrder = 1;
        config.country.dateSeparator = '.';
        config.country.timeSeparator = '.';
        config.country.clock24 = true;
        dos = std::make_unique<dos::Dos>(t.memory(), config);
        t.host().dos = [this](DosRegisters& r) { dos->Call(1, r); };
    }
};

host::HostSettings WithSearchPath(const char* path) {
    host::HostSettings settings;
    settings.vornPath = path;
    return settings;
}

// The same name is opened three times while files appear: nowhere, then in the second directory,
// then in both. ReadSearchPath must run first, because OpenAlongPath takes its directories from
// the value it stores.
TEST(RealDos, OpenAlongTheHostsSearchPath) {
    RealDos d(WithSearchPath("c:\\bbs;d:\\tmp\\"));
    ReadSearchPath(d.t.session());
    EXPECT_STREQ(reinterpret_cast<const char*>(d.t.session().shared.searchPathValue), "C:\\BBS;D:\\TMP\\");

    DosResult<uint16_t> missing = OpenAlongPath(d.t.session(), Name("USER1.TMP"));
    EXPECT_EQ(missing.Error(), DosError::FileNotFound);

    d.folders.Write("d/tmp/USER1.TMP", "NAME=x\r\n");
    DosResult<uint16_t> found = OpenAlongPath(d.t.session(), Name("USER1.TMP"));
    ASSERT_TRUE(found.Ok());
    // Left uninitialised, so the zeros checked at 8 and 511 have to come from ReadBlock. The file
    // has 8 bytes, and the rest of the block must be filled.
    uint8_t block[kBlockSize];
    ASSERT_EQ(ReadBlock(d.t.session(), *found, 0, block), DosError::None);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "NAME=x\r\n");
    EXPECT_EQ(block[8], 0);
    EXPECT_EQ(block[511], 0);
    EXPECT_EQ(CloseFile(d.t.session(), *found), DosError::None);

    // The first directory wins once the file is there too.
    d.folders.Write("c/bbs/USER1.TMP", "C");
    DosResult<uint16_t> first = OpenAlongPath(d.t.session(), Name("USER1.TMP"));
    ASSERT_TRUE(first.Ok());
    ASSERT_EQ(ReadBlock(d.t.session(), *first, 0, block), DosError::None);
    EXPECT_EQ(block[0], 'C');
    EXPECT_EQ(CloseFile(d.t.session(), *first), DosError::None);
}

TEST(RealDos, CountryComesFromDos) {
    RealDos d(host::HostSettings{});
    ReadCountry(d.t.session());
    const CountrySettings& c = d.t.state().frame.country;
    EXPECT_EQ(c.dateOrder, 1);
    EXPECT_EQ(c.dateSeparator, '.');
    EXPECT_EQ(c.timeSeparator, '.');
    // Only the lowest bit is compared; the others may hold anything.
    EXPECT_EQ(c.clock24 & 1, 1);
}

// Each block has its own fill byte, so a block written to or read from the wrong place shows at
// once.
TEST(RealDos, BlocksRoundTripThroughAFile) {
    RealDos d(host::HostSettings{});
    DosResult<uint16_t> created = CreateFile(d.t.session(), Name("C:\\BBS\\BLOCKS.DAT"));
    ASSERT_TRUE(created.Ok());
    std::vector<uint8_t> one(kBlockSize, 0x11), two(kBlockSize, 0x22);
    ASSERT_EQ(WriteBlock(d.t.session(), *created, 0, one.data()), DosError::None);
    ASSERT_EQ(WriteBlock(d.t.session(), *created, 1, two.data()), DosError::None);
    ASSERT_EQ(CloseFile(d.t.session(), *created), DosError::None);
    // Measured after the close, on the real file: two blocks with no header or padding.
    EXPECT_EQ(std::filesystem::file_size(d.folders.Path() / "c/bbs/BLOCKS.DAT"), 2u * kBlockSize);

    DosResult<uint16_t> opened = OpenFile(d.t.session(), Name("C:\\BBS\\BLOCKS.DAT"));
    ASSERT_TRUE(opened.Ok());
    uint8_t block[kBlockSize];
    // Block 1 is read before block 0, which shows that the number given chooses the place, not the
    // position left by the previous call.
    ASSERT_EQ(ReadBlock(d.t.session(), *opened, 1, block), DosError::None);
    EXPECT_EQ(std::vector<uint8_t>(block, block + kBlockSize), two);
    ASSERT_EQ(ReadBlock(d.t.session(), *opened, 0, block), DosError::None);
    EXPECT_EQ(std::vector<uint8_t>(block, block + kBlockSize), one);
    // Reading past the end is no error but gives a block of zeros. The buffer still holds 0x11
    // from the read before, so the zeros must be written by this call.
    ASSERT_EQ(ReadBlock(d.t.session(), *opened, 2, block), DosError::None);
    EXPECT_EQ(std::vector<uint8_t>(block, block + kBlockSize), std::vector<uint8_t>(kBlockSize, 0));
    EXPECT_EQ(CloseFile(d.t.session(), *opened), DosError::None);
    // The first close released the handle, so a second one must be refused.
    EXPECT_EQ(CloseFile(d.t.session(), *opened), DosError::InvalidHandle);
}

}  // namespace
}  // namespace kesto
