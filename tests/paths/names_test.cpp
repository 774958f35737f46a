/*
 * Checks the routines that work on path text alone: recognising device names, finding the last
 * name, adding the pattern for all files, and filling a wildcard pattern from a source name. They
 * need neither a session nor a fake DOS, so these are plain tests with small local helpers that
 * convert between text and bytes. The length cases sit right at the 79-character limit.
 */
#include <string>

#include "path_fixture.h"

namespace kesto::testing {
namespace {

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
// The pointer is good only as long as the string lives. A temporary lasts until the end of the
// full expression, which is enough for passing it straight into a call.
const uint8_t* Bytes(const std::string& text) { return Bytes(text.c_str()); }
std::string Text(const uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

TEST(ParseDeviceName, KnowsTheDevicesInEveryWriting) {
    struct Row {
        const char* path;
        DeviceKind kind;
        uint8_t code;
    };
    // Only the last name counts, so CON as a directory is no device. An extension or a final colon
    // does not hide a device, but text after the colon does away with it. PRN and LPT1 share code
    // 1, and the other LPT names carry their own number. An unknown name with a final colon, such
    // as MODEM:, counts as Other, yet A.B: does not.
    const Row cases[] = {
        {"C:\\BBS\\CON", DeviceKind::Permitted, 0},
        {"C:\\BBS\\CON.TXT", DeviceKind::Permitted, 0},
        {"C:\\BBS\\CON.DAT", DeviceKind::Permitted, 0},
        {"C:\\CON:", DeviceKind::Permitted, 0},
        {"C:\\con", DeviceKind::Permitted, 0},
        {"C:\\PRN", DeviceKind::Permitted, 1},
        {"C:\\LPT1", DeviceKind::Permitted, 1},
        {"C:\\LPT2", DeviceKind::Permitted, 2},
        {"C:\\lpt2:", DeviceKind::Permitted, 2},
        {"C:\\LPT4.X", DeviceKind::Permitted, 4},
        {"C:\\AUX", DeviceKind::Other, 0},
        {"C:\\NUL:", DeviceKind::Other, 0},
        {"C:\\NUL.TXT", DeviceKind::Other, 0},
        {"C:\\COM1", DeviceKind::Other, 0},
        {"C:\\COM1:", DeviceKind::Other, 0},
        {"C:\\com4", DeviceKind::Other, 0},
        {"C:\\MODEM:", DeviceKind::Other, 0},
        {"C:\\CONSOLE", DeviceKind::NotDevice, 0},
        {"C:\\CON:X", DeviceKind::NotDevice, 0},
        {"C:\\LPT5", DeviceKind::NotDevice, 0},
        {"C:\\COM", DeviceKind::NotDevice, 0},
        {"C:\\A.B:", DeviceKind::NotDevice, 0},
        {"C:\\CON\\X.TXT", DeviceKind::NotDevice, 0},
        {"C:\\", DeviceKind::NotDevice, 0},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.path);
        DeviceName d = ParseDeviceName(Bytes(row.path));
        EXPECT_EQ(d.kind, row.kind);
        // The code is compared for permitted devices only; the zeros in the other rows are just
        // fillers.
        if (row.kind == DeviceKind::Permitted) {
            EXPECT_EQ(d.code, row.code);
        }
    }
}

TEST(LastComponent, FindsTheLastNameAndAnyWildcard) {
    LastName a = LastComponent(Bytes("C:\\BBS\\A?.TXT"));
    // "C:\BBS\" takes seven characters, so the name starts at offset 7.
    EXPECT_EQ(a.offset, 7u);
    EXPECT_TRUE(a.wildcards);
    LastName root = LastComponent(Bytes("C:\\"));
    // For a root the offset equals the length of the path, which makes the last name empty.
    EXPECT_EQ(root.offset, 3u);
    EXPECT_FALSE(root.wildcards);
}

TEST(AppendAllFiles, AddsThePatternWhenItFits) {
    PathBuffer dir = "C:\\BBS";
    ASSERT_TRUE(AppendAllFiles(dir));
    EXPECT_EQ(Text(dir), "C:\\BBS\\????????.???");
    PathBuffer root = "D:\\";
    ASSERT_TRUE(AppendAllFiles(root));
    // The root already ends in a backslash, so only the 12 characters of the pattern are added,
    // not 13.
    EXPECT_EQ(Text(root), "D:\\????????.???");

    std::string fits = "C:\\" + std::string(79 - 3 - 13, 'A');  // 66 + 13 = 79
    PathBuffer full;
    std::copy(fits.begin(), fits.end() + 1, full);
    EXPECT_TRUE(AppendAllFiles(full));
    EXPECT_EQ(Text(full).size(), 79u);
    std::string over = fits + "B";
    std::copy(over.begin(), over.end() + 1, full);
    // One character more makes 67 + 13 = 80, just past the limit.
    EXPECT_FALSE(AppendAllFiles(full));
    EXPECT_EQ(Text(full), over) << "the path is left as it was";
}

TEST(MergeWildcardName, MakesOneDestinationPerSource) {
    struct Row {
        const char* name;
        const char* source;
        const char* pattern;
        const char* expected;
    };
    const Row cases[] = {
        {"*.BAK on a name with extension", "C:\\A\\REPORT.TXT", "C:\\B\\????????.BAK", "C:\\B\\REPORT.BAK"},
        {"*.BAK on a name without extension", "C:\\A\\README", "C:\\B\\????????.BAK", "C:\\B\\README.BAK"},
        {"A?????.* keeps the extension", "C:\\A\\REPORT.TXT", "C:\\A\\A?????.???", "C:\\A\\AEPORT.TXT"},
        {"*.* copies the name", "C:\\A\\X.C", "C:\\B\\????????.???", "C:\\B\\X.C"},
        {"*.* on a name without extension", "C:\\A\\README", "C:\\B\\????????.???", "C:\\B\\README"},
        {"full name part", "C:\\A\\ABCDEFGH.IJK", "C:\\B\\????????.???", "C:\\B\\ABCDEFGH.IJK"},
        {"NEW*.* shifts nothing", "C:\\A\\OLDNAME.DAT", "C:\\A\\NEW?????.???", "C:\\A\\NEWNAME.DAT"},
        {"no extension in the pattern", "C:\\A\\AB.C", "C:\\A\\????????", "C:\\A\\AB"},
        {"no wildcard: the pattern itself", "C:\\A\\REPORT.TXT", "C:\\B\\NEW.TXT", "C:\\B\\NEW.TXT"},
        {"wildcard only in the directory is no pattern", "C:\\A\\X", "C:\\?\\NEW", "C:\\?\\NEW"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        PathBuffer out;
        ASSERT_TRUE(MergeWildcardName(Bytes(row.source), Bytes(row.pattern), out));
        EXPECT_EQ(Text(out), row.expected);
    }
}

TEST(MergeWildcardName, RefusesAResultThatDoesNotFit) {
    std::string dir = "C:\\" + std::string(70, 'D');  // 73 characters
    PathBuffer out;
    // The length is judged on the merged result, not on the pattern, which has 86 characters
    // itself. REPORT.TXT would give 73 + 1 + 10 = 84 and is refused; REP.T gives exactly 79 and
    // passes.
    EXPECT_FALSE(MergeWildcardName(Bytes("C:\\REPORT.TXT"), Bytes(dir + "\\????????.???"), out));
    EXPECT_EQ(Text(out), "");
    EXPECT_TRUE(MergeWildcardName(Bytes("C:\\REP.T"), Bytes(dir + "\\????????.???"), out));
    EXPECT_EQ(Text(out), dir + "\\REP.T");
}

}  // namespace
}  // namespace kesto::testing
