/*
 * Checks which full paths are accepted at each access level. Level 5 is held to entries directly
 * in the home directory, levels 0 and 10 to the home directory and everything below it, and level
 * 15 passes every path tried. The first tests depend on the path text alone, since the fake DOS
 * offers no true names until links are added or its error is changed. The later ones add links and
 * errors, so that the place DOS really reaches counts as well.
 */
#include <string>

#include "path_fixture.h"

namespace kesto::testing {
namespace {

class ConfinementTest : public PathFixture {};

TEST_F(ConfinementTest, KeepsEachLevelWhereItBelongs) {
    struct Row {
        const char* path;
        bool level5;
        bool level10;
    };
    // Level 5 looks at the directory that holds the entry. C:\BBS\FILES therefore fails there,
    // because as an entry it lies in C:\BBS, while SUB passes. FILESX shows that the home prefix
    // must end at a backslash, and the lower-case row that the comparison is exact.
    const Row cases[] = {
        {"C:\\BBS\\FILES\\A.TXT", true, true},
        {"C:\\BBS\\FILES\\????????.???", true, true},
        {"C:\\BBS\\FILES", false, true},
        {"C:\\BBS\\FILES\\SUB\\A.TXT", false, true},
        {"C:\\BBS\\FILES\\SUB", true, true},  // the entry SUB lies in the home directory
        {"C:\\BBS\\FILESX\\A.TXT", false, false},
        {"C:\\BBS\\FILESX", false, false},
        {"C:\\BBS\\FILE", false, false},
        {"C:\\BBS\\A.TXT", false, false},
        {"C:\\BBS", false, false},
        {"C:\\", false, false},
        {"D:\\BBS\\FILES\\A.TXT", false, false},
        {"c:\\bbs\\files\\a.txt", false, false},
        // Texts the builder never makes are refused whatever they seem to name.
        {"C:\\BBS\\FILES\\..\\A.TXT", false, false},
        {"C:\\BBS\\FILES\\SUB\\..\\..\\X", false, false},
        {"C:\\BBS\\FILES\\.\\A.TXT", false, false},
        {"C:\\BBS\\FILES\\...\\A.TXT", false, false},
        {"C:\\BBS\\FILES\\\\A.TXT", false, false},
        {"C:\\BBS\\FILES\\SUB\\", false, false},
        {"C:BBS\\FILES\\A.TXT", false, false},
        {"", false, false},
    };
    Home("C:\\BBS\\FILES", 15);
    for (const Row& row : cases) {
        SCOPED_TRACE(row.path);
        const uint8_t* path = Bytes(row.path);
        // The level is shared state and the previous row left it at 15, so it is set anew before
        // each check.
        paths().accessLevel = 5;
        EXPECT_EQ(CheckConfinement(s(), path), row.level5) << "level 5";
        paths().accessLevel = 10;
        EXPECT_EQ(CheckConfinement(s(), path), row.level10) << "level 10";
        paths().accessLevel = 0;
        EXPECT_EQ(CheckConfinement(s(), path), row.level10) << "level 0";
        paths().accessLevel = 15;
        EXPECT_TRUE(CheckConfinement(s(), path)) << "level 15";
    }
}

TEST_F(ConfinementTest, RootHomeCoversItsDriveOnly) {
    // This home already ends in a backslash, so the name follows directly, with no further
    // separator to look for.
    Home("C:\\", 10);
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\")));
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\ANY\\WHERE.TXT")));
    EXPECT_FALSE(CheckConfinement(s(), Bytes("D:\\X")));
    paths().accessLevel = 5;
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\X.TXT")));
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\SUB\\X.TXT")));
}

// No home is set here. An empty home taken as a prefix would match every path, so it has to mean
// refusal.
TEST_F(ConfinementTest, NoHomeDirectoryRefusesEverythingBelowTheTop) {
    paths().accessLevel = 10;
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\X")));
    paths().accessLevel = 5;
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\X")));
}

TEST_F(ConfinementTest, JudgesWhereDosReallyTakesThePath) {
    Home("C:\\BBS\\FILES", 10);
    dos.AddLink("C:\\BBS\\FILES\\OTHER", "C:\\BBS\\OTHER");
    dos.AddLink("C:\\BBS\\FILES\\ETC", "");
    dos.AddLink("C:\\BBS\\FILES\\DEEPER", "C:\\BBS\\FILES\\SUB\\DEEP");
    struct Row {
        const char* path;
        bool level5;
        bool level10;
    };
    // The text and the true name must both pass. OTHER\SECRET.TXT looks as if it lies below home
    // but resolves to C:\BBS\OTHER\SECRET.TXT, so even level 10 is refused. DEEPER\X resolves to
    // C:\BBS\FILES\SUB\DEEP\X, which is still below home but not directly in it.
    const Row cases[] = {
        {"C:\\BBS\\FILES\\A.TXT", true, true},
        {"C:\\BBS\\FILES\\OTHER", false, false},
        {"C:\\BBS\\FILES\\OTHER\\SECRET.TXT", false, false},
        {"C:\\BBS\\FILES\\OTHER\\????????.???", false, false},
        {"C:\\BBS\\FILES\\ETC\\PASSWD", false, true},  // DOS cannot reach it: its own call fails
        {"C:\\BBS\\FILES\\DEEPER\\X", false, true},    // a link that stays below home
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.path);
        paths().accessLevel = 5;
        EXPECT_EQ(CheckConfinement(s(), Bytes(row.path)), row.level5) << "level 5";
        paths().accessLevel = 10;
        EXPECT_EQ(CheckConfinement(s(), Bytes(row.path)), row.level10) << "level 10";
    }
}

TEST_F(ConfinementTest, HomeReachedThroughALinkStillHoldsItsOwnFiles) {
    Home("C:\\BBS\\FILES", 10);
    dos.AddLink("C:\\BBS\\FILES", "C:\\DATA\\REAL");
    // The file resolves to C:\DATA\REAL\A.TXT, outside the home text, so it can only pass if the
    // home directory is resolved in the same way before comparing.
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\BBS\\FILES\\A.TXT")));
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\BBS\\A.TXT")));
}

TEST_F(ConfinementTest, WhatExistsButHasNoTrueNameIsRefused) {
    Home("C:\\BBS\\FILES", 10);
    dos.AddLink("C:\\BBS\\FILES\\HID", "");  // DOS cannot name where it leads
    // The true name fails with error 3 for both files under HID. Only this entry can be found by a
    // search, and that is what turns the same failure into a refusal.
    dos.AddEntry("C:\\BBS\\FILES\\HID\\X.TXT", 0x20);
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\BBS\\FILES\\HID\\X.TXT")));
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\BBS\\FILES\\HID\\NONE.TXT"))) << "nothing there to reach";
}

TEST_F(ConfinementTest, AnUnexpectedTrueNameErrorRefuses) {
    Home("C:\\BBS\\FILES", 10);
    // Error 1 means the function does not exist, which leaves the text check to decide; another
    // error leaves the real place unknown. AddLink resets this error to 0, so a test that needs
    // both must add its links first.
    dos.SetTrueNameError(5);
    EXPECT_FALSE(CheckConfinement(s(), Bytes("C:\\BBS\\FILES\\A.TXT")));
    dos.SetTrueNameError(1);
    EXPECT_TRUE(CheckConfinement(s(), Bytes("C:\\BBS\\FILES\\A.TXT"))) << "a DOS without links";
}

}  // namespace
}  // namespace kesto::testing
