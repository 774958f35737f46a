// The stored blocks of the modules, a file per user and module.
#include "platform/host/user_data_store.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kesto::host {
namespace {

using testing::TempDir;

TEST(UserDataStore, SavesAChangedBlockAndLeavesAnUnchangedFileAlone) {
    TempDir dir;
    UserDataStore store(dir.Path() / "userdata");
    EXPECT_EQ(store.Load(3, 0xCD), std::nullopt);
    ASSERT_TRUE(store.Save(3, 0xCD, {1, 2, 3}));
    EXPECT_EQ(store.Load(3, 0xCD), (std::vector<uint8_t>{1, 2, 3}));

    // The same block again: the file is not written (a write would replace
    // it, and the mark put on it would be gone).
    const std::filesystem::path file = dir.Path() / "userdata" / "user00003-CD.dat";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    EXPECT_TRUE(store.Save(3, 0xCD, {1, 2, 3}));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);

    std::filesystem::permissions(file, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    ASSERT_TRUE(store.Save(3, 0xCD, {1, 2, 4}));
    EXPECT_EQ(store.Load(3, 0xCD), (std::vector<uint8_t>{1, 2, 4}));
}

}  // namespace
}  // namespace kesto::host
