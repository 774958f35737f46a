/*
 * Checks how a typed name becomes a full DOS path, a status and a wildcard flag. The fixture
 * starts each test in a home directory with one subdirectory and one file known to the fake DOS,
 * so relative names and listing lookups have something to resolve against. Tables drive the broad
 * cases, with each row built and compared under a trace that names it. Separate tests cover
 * another drive's directory, refusals around the 79-character limit, and output written over the
 * input.
 */
#include <string>

#include "path_fixture.h"

namespace kesto::testing {
namespace {

class BuildFullPathTest : public PathFixture {
protected:
    void SetUp() override {
        dos.AddEntry("C:\\BBS\\FILES\\SUB", 0x10);
        dos.AddEntry("C:\\BBS\\FILES\\README.TXT", 0x20);
        Home("C:\\BBS\\FILES", 15);
    }
};

// `typed` and `listing` are the input; `expected` and `wildcards` are what the build must give
// back.
struct BuildCase {
    const char* name;
    const char* typed;
    bool listing;
    const char* expected;
    bool wildcards;
};

TEST_F(BuildFullPathTest, ResolvesNamesAgainstTheCurrentDirectory) {
    const BuildCase cases[] = {
        {"relative name", "x.txt", false, "C:\\BBS\\FILES\\X.TXT", false},
        {"absolute name", "\\dos\\x.txt", false, "C:\\DOS\\X.TXT", false},
        {"up twice reaches the root", "..\\..", false, "C:\\", false},
        {"up stops at the root", "..\\..\\..\\..", false, "C:\\", false},
        {"down and up", "SUB\\..\\..\\X.TXT", false, "C:\\BBS\\X.TXT", false},
        {"dot names are dropped", ".\\SUB\\.\\X", false, "C:\\BBS\\FILES\\SUB\\X", false},
        {"dots in an absolute path", "\\BBS\\..\\..\\X", false, "C:\\X", false},
        {"any name of two periods goes up", "....\\X", false, "C:\\BBS\\X", false},
        {"a final dot is the directory", "SUB\\.", false, "C:\\BBS\\FILES\\SUB", false},
        {"trailing backslash", "SUB\\", false, "C:\\BBS\\FILES\\SUB", false},
        {"bare root", "\\", false, "C:\\", false},
        {"empty name", "", false, "C:\\BBS\\FILES", false},
        {"drive alone", "C:", false, "C:\\BBS\\FILES", false},
        {"doubled backslash", "SUB\\\\X", false, "C:\\BBS\\FILES\\SUB\\X", false},
        {"name cut to 8.3", "LONGFILENAME.TEXT", false, "C:\\BBS\\FILES\\LONGFILE.TEX", false},
        {"directory names cut to 8.3 too", "\\LONGDIRNAME\\X", false, "C:\\LONGDIRN\\X", false},
        {"star star", "*.*", false, "C:\\BBS\\FILES\\????????.???", true},
        {"stars inside parts", "A*B.T*", false, "C:\\BBS\\FILES\\A???????.T??", true},
        {"star alone means no extension", "*", false, "C:\\BBS\\FILES\\????????", true},
        {"question marks kept", "A?C.?", false, "C:\\BBS\\FILES\\A?C.?", true},
        {"second period ends the extension", "A.B.C", false, "C:\\BBS\\FILES\\A.B", false},
        {"only a-z are upper-cased", "\x84x.t", false, "C:\\BBS\\FILES\\\x84X.T", false},
        {"listing: existing directory", "SUB", true, "C:\\BBS\\FILES\\SUB", false},
        {"listing: name without directory", "FOO", true, "C:\\BBS\\FILES\\FOO.???", true},
        {"listing: existing file gets .???", "README", true, "C:\\BBS\\FILES\\README.???", true},
        {"listing: extension only", ".TXT", true, "C:\\BBS\\FILES\\????????.TXT", true},
        {"listing: star", "*", true, "C:\\BBS\\FILES\\????????.???", true},
        {"listing: empty last name", "SUB\\", true, "C:\\BBS\\FILES\\SUB\\????????.???", true},
        {"listing: wildcard name is not probed", "SU*", true, "C:\\BBS\\FILES\\SU??????.???", true},
        {"listing: name with period kept", "README.TXT", true, "C:\\BBS\\FILES\\README.TXT", false},
        {"listing: up is the directory", "..", true, "C:\\BBS", false},
    };
    for (const BuildCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The mode stays set in the shared state, so every row must write it, even when it is
        // false.
        paths().listingMode = row.listing;
        Built b = Build(row.typed);
        EXPECT_EQ(b.status, BuildStatus::Built);
        EXPECT_EQ(b.path, row.expected);
        EXPECT_EQ(b.wildcards, row.wildcards);
    }
}

TEST_F(BuildFullPathTest, OtherDriveStartsFromItsDosCurrentDirectory) {
    dos.SetDosDir('D', "DATA");
    Built b = Build("D:X.TXT");
    EXPECT_EQ(b.path, "D:\\DATA\\X.TXT");
    // Entries are indexed by letter counted from A as 0, so D is entry 3. DOS answered "DATA", but
    // the entry holds the full form with drive and root.
    EXPECT_EQ(Text(paths().driveDirs['D' - 'A']), "D:\\DATA");
    EXPECT_EQ(Text(paths().currentDir), "C:\\BBS\\FILES") << "the current drive stays";

    // DOS is asked once per drive; later builds use the line's own entry.
    int asked = dos.CallsOf(0x47);
    dos.SetDosDir('D', "ELSEWHERE");
    // The changed DOS answer must not show here, and the lower-case letter must reach the same
    // entry as "D:".
    EXPECT_EQ(Build("d:y").path, "D:\\DATA\\Y");
    EXPECT_EQ(dos.CallsOf(0x47), asked);
}

// A typed absolute name whose full path on drive C has exactly `total` characters.
std::string AbsoluteNameOfLength(size_t total) {
    std::string typed = "\\";
    size_t length = 3;  // for "C:\"
    // Each round adds nine characters, until what is left fits one 8.3 name of at most 12. For a
    // total of 79 the length goes from 3 to 75 in eight rounds, and a four-character name fills
    // the rest. The total must be at least 3, or the unsigned subtraction wraps around.
    while (total - length > 12) {
        typed += "DDDDDDDD\\";
        length += 9;
    }
    size_t rest = total - length;
    typed += std::string(rest < 8 ? rest : 8, 'X');
    // The period takes one character, so a rest of 12 gives eight X, the period and three E.
    if (rest > 8) typed += "." + std::string(rest - 9, 'E');
    return typed;
}

TEST_F(BuildFullPathTest, RefusesWhatItCannotBuildFaithfully) {
    std::string deep;
    // From the 12-character home directory this would make a path of 12 + 101 * 2 = 214
    // characters.
    for (int i = 0; i < 100; ++i) deep += "D\\";
    deep += "X";
    struct Row {
        const char* name;
        std::string typed;
        BuildStatus status;
    };
    // The limit applies to the path being built, not to the typed text. The row that comes back up
    // types 85 characters, reaches 79 at its longest point and ends at 67. The 200-character name
    // shrinks to eight characters before it counts. Whatever stands before a colon is taken as the
    // drive, which is why even a backslash there gives InvalidDrive.
    const Row cases[] = {
        {"exactly 79 characters", AbsoluteNameOfLength(79), BuildStatus::Built},
        {"80 characters", AbsoluteNameOfLength(80), BuildStatus::InvalidParameter},
        {"a long path that comes back up", AbsoluteNameOfLength(79) + "\\..\\..\\X", BuildStatus::Built},
        {"100 levels deep", deep, BuildStatus::InvalidParameter},
        {"200-character name is cut to 8.3", std::string(200, 'N'), BuildStatus::Built},
        {"control byte", "A\x1b[2J.TXT", BuildStatus::InvalidParameter},
        {"control byte in a directory name", "SUB\x07\\X", BuildStatus::InvalidParameter},
        {"drive that is no letter", "1:X", BuildStatus::InvalidDrive},
        {"drive that is a backslash", "\\:X", BuildStatus::InvalidDrive},
        {"wildcard in a directory name", "S*\\X", BuildStatus::InvalidParameter},
        {"question mark in a directory name", "\\S?B\\X", BuildStatus::InvalidParameter},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Built b = Build(row.typed);
        EXPECT_EQ(b.status, row.status);
        if (row.status == BuildStatus::Built) {
            EXPECT_LE(b.path.size(), 79u);
        } else {
            EXPECT_EQ(b.path, "") << "a refused name leaves no path behind";
        }
    }
    // The loop only sets an upper bound; this makes sure the longest permitted path arrives whole
    // and not shortened.
    EXPECT_EQ(Build(AbsoluteNameOfLength(79)).path.size(), 79u);
}

TEST_F(BuildFullPathTest, NameAndOutputMayShareABuffer) {
    // The result has 18 characters and the typed name 12, so writing output while still reading
    // input would overwrite characters not yet read.
    PathBuffer buffer = "SUB\\..\\X.TXT";
    ASSERT_TRUE(BuildFullPath(s(), buffer, buffer).Ok());
    EXPECT_EQ(Text(buffer), "C:\\BBS\\FILES\\X.TXT");
}

}  // namespace
}  // namespace kesto::testing
