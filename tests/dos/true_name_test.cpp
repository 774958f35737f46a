// Function 0x60: the fully qualified DOS path of what a name really refers
// to, with links on the drive followed to their targets' own DOS names.
#include <cstring>

#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

class TrueNames : public DosFixture {
protected:
    void SetUp() override {
        WriteHost("BBS/FILES/X.TXT", "x");
        WriteHost("BBS/OTHER/O.TXT", "o");
        WriteHost("Long Directory Name/readme.txt", "r");
        WriteHost("Long Directory Name/long file name.text", "l");
        // The system reads a relative target from the directory that holds the link, so from
        // BBS/FILES this one means BBS/OTHER. CHAIN below needs two steps to reach the same place.
        fs::create_directory_symlink("../OTHER", root_ / "BBS/FILES/SIBLING");
        fs::create_directory_symlink("SIBLING", root_ / "BBS/FILES/CHAIN");
        fs::create_directory_symlink("..", root_ / "BBS/FILES/UP");
        // Two levels up from BBS/FILES is the root of C: itself, which still belongs to the drive.
        // OUT below climbs one level more and leaves it.
        fs::create_directory_symlink("../..", root_ / "BBS/FILES/TOP");
        fs::create_symlink("../OTHER/O.TXT", root_ / "BBS/FILES/TOFILE");
        fs::create_directory_symlink("../../Long Directory Name", root_ / "BBS/FILES/LONGLINK");
        fs::create_symlink("../../Long Directory Name/long file name.text", root_ / "BBS/FILES/TOLONG");
        fs::create_directory_symlink("../../../outside", root_ / "BBS/FILES/OUT");
        fs::create_directory_symlink("/etc", root_ / "BBS/FILES/ETC");
        // A link to itself never ends in a file, so following links must stop at some point and
        // give an error.
        fs::create_symlink("LOOP", root_ / "BBS/FILES/LOOP");
        fs::create_symlink("NOWHERE.TXT", root_ / "BBS/FILES/DANGLE");
        // D: is in the table but not ready, unlike Q:, which is missing from it. The two must give
        // different errors, 21 and 15.
        config_.drives[3] = DriveConfig{root_, true, "", 0};
        Start();
    }

    // The answer, or "error n".
    std::string TrueName(const std::string& path) {
        // DS:SI needs a pointer to writable bytes, so the call gets a copy. A std::string's data
        // ends with a zero, as DOS expects of a path.
        std::string in = path;
        uint8_t out[128];
        // With no zero in the buffer beforehand, an answer that lacks its terminator can be told
        // apart from a complete one.
        std::memset(out, 0xAA, sizeof out);
        DosRegisters regs;
        regs.SetAh(0x60);
        regs.dsSi = reinterpret_cast<uint8_t*>(in.data());
        regs.esDi = out;
        regs = CallRegs(regs);
        // Errors become text so that one table can hold names and errors side by side.
        if (regs.carry) return "error " + std::to_string(regs.ax);
        // Must come before the buffer is read as a C string, which would otherwise run past its
        // end.
        if (std::memchr(out, 0, sizeof out) == nullptr) return "unterminated";
        return reinterpret_cast<const char*>(out);
    }
};

TEST_F(TrueNames, NamesWhatThePathReallyRefersTo) {
    struct Row {
        const char* name;
        std::string path;
        std::string answer;
    } rows[] = {
        {"plain path", "C:\\BBS\\FILES\\X.TXT", "C:\\BBS\\FILES\\X.TXT"},
        {"root", "C:\\", "C:\\"},
        {"drive alone", "C:", "C:\\"},
        {"lower case", "c:\\bbs\\files\\x.txt", "C:\\BBS\\FILES\\X.TXT"},
        {"forward slashes", "C:/BBS/FILES/X.TXT", "C:\\BBS\\FILES\\X.TXT"},
        {"no drive", "\\BBS\\FILES", "C:\\BBS\\FILES"},
        {"up and across", "C:\\BBS\\FILES\\..\\OTHER\\O.TXT", "C:\\BBS\\OTHER\\O.TXT"},
        {"relative with dots", "C:BBS\\.\\FILES\\..\\..\\BBS\\FILES\\.", "C:\\BBS\\FILES"},
        {"above the root", "C:\\..\\..\\BBS", "C:\\BBS"},
        {"trailing backslash", "C:\\BBS\\FILES\\", "C:\\BBS\\FILES"},
        {"link to a sibling", "C:\\BBS\\FILES\\SIBLING", "C:\\BBS\\OTHER"},
        {"file through a link", "C:\\BBS\\FILES\\SIBLING\\O.TXT", "C:\\BBS\\OTHER\\O.TXT"},
        {"new file through a link", "C:\\BBS\\FILES\\SIBLING\\NEW.TXT", "C:\\BBS\\OTHER\\NEW.TXT"},
        {"link chain", "C:\\BBS\\FILES\\CHAIN\\O.TXT", "C:\\BBS\\OTHER\\O.TXT"},
        {"link to a file", "C:\\BBS\\FILES\\TOFILE", "C:\\BBS\\OTHER\\O.TXT"},
        {"link upwards", "C:\\BBS\\FILES\\UP\\FILES\\X.TXT", "C:\\BBS\\FILES\\X.TXT"},
        {"link to the root", "C:\\BBS\\FILES\\TOP", "C:\\"},
        {"long name with an alias", "C:\\LONGDI~1\\README.TXT", "C:\\LONGDI~1\\README.TXT"},
        {"link to a long name", "C:\\BBS\\FILES\\LONGLINK\\README.TXT", "C:\\LONGDI~1\\README.TXT"},
        {"link to a long file name", "C:\\BBS\\FILES\\TOLONG", "C:\\LONGDI~1\\LONGFI~1.TEX"},
        {"missing last name", "C:\\BBS\\FILES\\new.txt", "C:\\BBS\\FILES\\NEW.TXT"},
        {"dangling link", "C:\\BBS\\FILES\\DANGLE", "C:\\BBS\\FILES\\DANGLE"},
        {"wildcards", "C:\\BBS\\FILES\\*.*", "C:\\BBS\\FILES\\????????.???"},
        {"wildcards through a link", "c:\\bbs\\files\\sibling\\a*.t?t", "C:\\BBS\\OTHER\\A???????.T?T"},
        {"link leaving the drive", "C:\\BBS\\FILES\\OUT", "error 3"},
        {"file beyond a link leaving the drive", "C:\\BBS\\FILES\\OUT\\SECRET.TXT", "error 3"},
        {"absolute link", "C:\\BBS\\FILES\\ETC\\PASSWD", "error 3"},
        {"loop", "C:\\BBS\\FILES\\LOOP", "error 3"},
        {"beyond a loop", "C:\\BBS\\FILES\\LOOP\\X.TXT", "error 3"},
        {"missing directory", "C:\\NONE\\X.TXT", "error 3"},
        {"file as a directory", "C:\\BBS\\FILES\\X.TXT\\Y.TXT", "error 3"},
        {"long last name", "C:\\BBS\\LONGFILENAME.TXT", "error 3"},
        {"bad drive", "Q:\\X.TXT", "error 15"},
        {"not a drive letter", "1:\\X.TXT", "error 15"},
        {"drive not ready", "D:\\X.TXT", "error 21"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrueName(row.path), row.answer) << row.path;
    }
    // The aliases are those the listings show.
    std::vector<std::string> root = Names("C:\\*.*", 0x16);
    // A program may pass the answer on to other calls, so the alias must be the one a directory
    // search gives.
    EXPECT_NE(std::find(root.begin(), root.end(), "LONGDI~1"), root.end());
    // Attribute 0x16 adds hidden, system and directory entries (0x02, 0x04 and 0x10) to the plain
    // files. The alias drops the blanks, keeps six letters and cuts the extension to three: "long
    // file name.text" becomes LONGFI~1.TEX.
    std::vector<std::string> inLong = Names("C:\\LONGDI~1\\*.*", 0x16);
    EXPECT_NE(std::find(inLong.begin(), inLong.end(), "LONGFI~1.TEX"), inLong.end());
}

}  // namespace
}  // namespace kesto::dos::testing
