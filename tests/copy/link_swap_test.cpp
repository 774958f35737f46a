// A confined caller working in a folder of his home while a process on the
// host keeps swapping that folder for a link to a folder outside the home:
// whatever the timing, he never reads or writes anything outside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kRounds = 1500;

// Swaps HOME\SUB (a folder) and HOME\LNK (a link to the outside folder)
// in one step, over and over, until told to stop.
class Swapper {
public:
    explicit Swapper(const fs::path& home) : home_(open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                syscall(SYS_renameat2, home_, "SUB", home_, "LNK", RENAME_EXCHANGE);
                swaps_.fetch_add(1);
            }
        });
    }
    ~Swapper() {
        stop_.store(true);
        thread_.join();
        close(home_);
    }
    long Swaps() const { return swaps_.load(); }

private:
    int home_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

TEST(LinkSwap, AConfinedCallerNeverReachesOutsideThroughASwappedFolder) {
    DosShell shell;
    shell.Write(shell.C() / "HOME" / "SUB" / "F.TXT", "inside");
    shell.Write(shell.C() / "HOME" / "X.TXT", "new");
    shell.Write(shell.C() / "OUT" / "F.TXT", "OUTSIDE");
    fs::create_directory_symlink("../OUT", shell.C() / "HOME" / "LNK");

    std::string keys;
    for (int i = 0; i < kRounds; ++i) {
        keys += "type sub\\f.txt\r";
        // The empty line is the key for an error report's pause, if any.
        keys += "copy x.txt sub\\n" + std::to_string(i % 100) + ".txt\r\r";
    }
    keys += "exit\r";
    std::string out;
    long swaps = 0;
    {
        Swapper swapper(shell.C() / "HOME");
        out = shell.Run(keys, "C:\\HOME/R");
        swaps = swapper.Swaps();
    }
    ASSERT_GT(swaps, 0);
    EXPECT_THAT(out, HasSubstr("inside"));
    EXPECT_THAT(out, Not(HasSubstr("OUTSIDE")));
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(shell.C() / "OUT")) outside.push_back(entry.path().filename());
    EXPECT_THAT(outside, ::testing::ElementsAre("F.TXT"));
}

}  // namespace
}  // namespace kesto::testing
