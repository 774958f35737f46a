// Function 0xCE: a line kept to its home directory reaches, through the
// home's names, only what lies in the home (or in it and below), judged on
// what DOS actually opens, however the links there lead.
#include <filesystem>

#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kConfineLine = 0xCE;
enum Reach : uint8_t { kAnywhere = 0, kHomeOnly = 1, kBelowHome = 2 };

class LineConfinement : public DosFixture {
protected:
    void SetUp() override {
        WriteHost("HOME/A.TXT", "a");
        WriteHost("HOME/SUB/B.TXT", "b");
        WriteHost("OUT/S.TXT", "s");
        fs::create_symlink("SUB/B.TXT", root_ / "HOME" / "LB.TXT");
        fs::create_directory_symlink("SUB", root_ / "HOME" / "LSUB");
        fs::create_directory_symlink("../OUT", root_ / "HOME" / "LOUT");
        fs::create_symlink("../OUT/S.TXT", root_ / "HOME" / "LS.TXT");
        Start();
    }
};

TEST_F(LineConfinement, ThroughTheHomeOnlyWhatLiesThereIsReached) {
    struct Row {
        const char* path;
        uint16_t anywhere, homeOnly, belowHome;  // 0: it opens
    };
    const Row rows[] = {
        {"C:\\HOME\\A.TXT", 0, 0, 0},
        {"C:\\HOME\\SUB\\B.TXT", 0, 3, 0},
        {"C:\\HOME\\LB.TXT", 0, 3, 0},  // a link to a file below the home
        {"C:\\HOME\\LSUB\\B.TXT", 0, 3, 0},
        {"C:\\HOME\\LOUT\\S.TXT", 0, 3, 3},  // a link leaving the home
        {"C:\\HOME\\LS.TXT", 0, 3, 3},
        // Paths that do not lead through the home are the shell's to judge.
        {"C:\\OUT\\S.TXT", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        for (auto [reach, error] : {std::pair{kAnywhere, row.anywhere}, std::pair{kHomeOnly, row.homeOnly},
                                    std::pair{kBelowHome, row.belowHome}}) {
            ASSERT_EQ(ErrorOf(Call(kConfineLine, "C:\\HOME", 0, reach)), 0);
            EXPECT_EQ(ErrorOfOpen(row.path), error) << "reach " << int{reach};
        }
    }
}

TEST_F(LineConfinement, BelongsToItsLineAndEndsWithIt) {
    ASSERT_EQ(ErrorOf(Call(kConfineLine, "C:\\HOME", 0, kBelowHome)), 0);
    EXPECT_EQ(ErrorOfOpen("C:\\HOME\\LOUT\\S.TXT"), 3);
    DosRegisters open;
    open.SetAh(0x3D);
    std::string path = "C:\\HOME\\LOUT\\S.TXT";
    open.dsDx = reinterpret_cast<uint8_t*>(path.data());
    DosRegisters other = CallRegs(open, kLine + 1);
    ASSERT_FALSE(other.carry) << "another line is not confined";
    Close(other.ax);
    TheDos().EndLine(kLine);
    EXPECT_EQ(ErrorOfOpen("C:\\HOME\\LOUT\\S.TXT"), 0);
    EXPECT_EQ(ErrorOf(Call(kConfineLine, "C:\\NOPE", 0, kBelowHome)), 3);
}

}  // namespace
}  // namespace kesto::dos::testing
