/*
 * Checks how ReadSearchPath finds VORNPATH in the host's environment and how ReadCountry takes the
 * country settings from DOS. For the path, a test writes an environment block, has DOS name a
 * process whose PSP points to it, and then reads the value from the session's shared data. The
 * block and the DOS hook must be in place before the read. Failed calls are covered too: they must
 * not leave old values behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module/host_info_import.h"
#include "support/test_session.h"

namespace kesto {
namespace {

// DOS's current process: a PSP whose environment word names the host's
// environment block.
constexpr uint16_t kPspSegment = 0xFFF0;

// The lookup takes two steps: DOS function 0x51 returns the PSP segment in BX, and the word at
// 0x2C of the PSP gives the environment segment. Any other function fails with carry set.
void AnswerProcess(testing::TestSession& t, uint16_t environment) {
    t.memory().SetWord(FarPtr{0x2C, kPspSegment}, environment);
    t.host().dos = [](DosRegisters& r) {
        r.carry = r.Ah() != 0x51;
        if (!r.carry) r.bx = kPspSegment;
    };
}

void WriteEnvironment(testing::TestSession& t, const std::string& block) {
    FarPtr at{0, t.map().EnvironmentSegment()};
    // Clears what the host laid out there, so no earlier string can follow the new block.
    t.memory().Fill(at, 0x800, 0);
    t.memory().Write(at, {reinterpret_cast<const uint8_t*>(block.data()), block.size()});
}

std::string SearchPath(testing::TestSession& t) {
    ReadSearchPath(t.session());
    return reinterpret_cast<const char*>(t.session().shared.searchPathValue);
}

// Builds a block as DOS keeps it: a NUL after each string and one more at the end. Env({"A=1"})
// gives A=1 and two NULs.
std::string Env(std::initializer_list<std::string> strings) {
    std::string block;
    for (const std::string& s : strings) block += s + '\0';
    return block + '\0';
}

TEST(ReadSearchPath, TakesTheHostsVornPathUpperCased) {
    host::HostSettings settings;
    settings.vornPath = "c:\\bbs;d:\\tmp\\";
    testing::TestSession t(settings);
    AnswerProcess(t, t.map().EnvironmentSegment());
    EXPECT_EQ(SearchPath(t), "C:\\BBS;D:\\TMP\\");
}

TEST(ReadSearchPath, EnvironmentCases) {
    // The first two directories take 63 characters each, 127 with the semicolon between them. The
    // third would make 132, and the case below expects it to go as a whole, not to be cut.
    const std::string longDirs = "c:\\" + std::string(60, 'a') + ";d:\\" + std::string(60, 'b') + ";e:\\x";
    struct Case {
        const char* name;
        std::string block;
        std::string value;
    };
    const Case cases[] = {
        {"absent", Env({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"}), ""},
        {"the first of two", Env({"VORNPATH=c:\\one", "VORNPATH=c:\\two"}), "C:\\ONE"},
        {"the name must begin the string", Env({"XVORNPATH=c:\\x", "VORNPATH=c:\\y"}), "C:\\Y"},
        {"a longer name is another variable", Env({"VORNPATHS=c:\\x"}), ""},
        {"lower-case name is another variable", Env({"vornpath=c:\\x"}), ""},
        {"empty value", Env({"VORNPATH="}), ""},
        {"an empty block", std::string(2, '\0'), ""},
        {"a long value loses its last directories whole", Env({"VORNPATH=" + longDirs}),
         "C:\\" + std::string(60, 'A') + ";D:\\" + std::string(60, 'B')},
        {"one overlong directory is dropped", Env({"VORNPATH=c:\\" + std::string(200, 'z')}), ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t;
        WriteEnvironment(t, row.block);
        AnswerProcess(t, t.map().EnvironmentSegment());
        EXPECT_EQ(SearchPath(t), row.value);
    }
}

TEST(ReadSearchPath, UnterminatedEnvironmentStaysInBounds) {
    testing::TestSession t;
    // A segment of non-zero bytes with no end.
    constexpr uint16_t kSegment = 0x9000;
    // Fills all 64 KB of the segment, so no NUL ends a string or the block. The search has to stop
    // by itself at the segment's end.
    t.memory().Fill(FarPtr{0, kSegment}, 0x10000, 'A');
    AnswerProcess(t, kSegment);
    EXPECT_EQ(SearchPath(t), "");
    EXPECT_EQ(t.memory().OutOfBoundsCount(), 0u);
}

TEST(ReadSearchPath, FailedProcessCallLeavesItEmpty) {
    testing::TestSession t;
    // An old value, copied with its NUL. No DOS hook is set here, and the read must clear it even
    // though it finds no process.
    std::memcpy(t.session().shared.searchPathValue, "OLD", 4);
    EXPECT_EQ(SearchPath(t), "");
}

TEST(ReadCountry, KeepsDateOrderSeparatorsAndClock) {
    testing::TestSession t;
    t.host().dos = [](DosRegisters& r) {
        ASSERT_EQ(r.Ah(), 0x38);
        ASSERT_NE(r.dsDx, nullptr);
        // The date order is a word with its low byte first; the separators and the clock byte lie
        // at their offsets in the DOS country block.
        r.dsDx[0x00] = 1;  // day/month/year
        r.dsDx[0x01] = 0;
        r.dsDx[0x0B] = '.';
        r.dsDx[0x0D] = '.';
        r.dsDx[0x11] = 1;
        r.carry = false;
    };
    ReadCountry(t.session());
    const CountrySettings& c = t.state().frame.country;
    EXPECT_EQ(c.dateOrder, 1);
    EXPECT_EQ(c.dateSeparator, '.');
    EXPECT_EQ(c.timeSeparator, '.');
    EXPECT_EQ(c.clock24, 1);
}

TEST(ReadCountry, FailedCallKeepsTheDefaults) {
    testing::TestSession t;
    // A value other than the default, so the 0 expected below shows that ReadCountry sets the
    // defaults itself.
    t.state().frame.country.dateOrder = 2;
    ReadCountry(t.session());
    const CountrySettings& c = t.state().frame.country;
    EXPECT_EQ(c.dateOrder, 0);
    EXPECT_EQ(c.dateSeparator, '-');
    EXPECT_EQ(c.timeSeparator, ':');
}

}  // namespace
}  // namespace kesto
