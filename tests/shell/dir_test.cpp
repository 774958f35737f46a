// DIR: listing lines, wide and paged listings, the header and summary, and
// what DIR refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/commands/dir_entry_line.h"
#include "shell/paths/dos_calls.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Runs DIR against files made on the test drive and compares the listing with text built in the
// test. Entries come in whatever order the search gives, so the tests cut the output into lines,
// sort them, and check header, entries and summary by position. The last part skips the command:
// it fills a DOS search record by hand and formats one entry, to reach dates, sizes and country
// formats that are awkward to get from real files.
std::string Pad(std::string text, size_t width) {
    // Taking the larger size keeps resize from cutting a text that is already wider than the
    // column.
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The 16 columns a wide listing gives an entry.
std::string Wide(const char* name, const char* ext) { return Pad(name, 8) + " " + Pad(ext, 3) + "    "; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // What follows the last \r is kept even when empty, so "a\r" gives two pieces. The counts and
    // indexes in the tests below allow for that extra piece.
    lines.push_back(text.substr(start));
    return lines;
}

class DirTest : public ShellFixture {
protected:
    void SetUp() override {
        // Slot 2 is drive C, counting from A as 0.
        config_.drives[2]->volumeLabel = "KESTODISK";
        config_.drives[2]->sizeLimitBytes = 10'000'000;
        MakeDirC("BBS");
    }
    // Five entries besides "." and "..", all dated 7 March 1995 9:41.
    void FillBbs() {
        WriteC("BBS/A.TXT", "hello");
        WriteC("BBS/LONGNAME.DAT", std::string(1234, 'x'));
        WriteC("BBS/NOEXT", "");
        MakeDirC("BBS/SUB");
        MakeDirC("BBS/OTHER");
        // The stamps are set after everything has been created, because adding an entry to a
        // directory changes that directory's own time. BBS and the root are included since "." and
        // ".." show a date too.
        for (const char* f : {"BBS/A.TXT", "BBS/LONGNAME.DAT", "BBS/NOEXT", "BBS/SUB", "BBS/OTHER", "BBS", ""})
            StampC(f, 1995, 3, 7, 9, 41);
    }
    std::string Summary(int files) {
        char line[80];
        // Free space is read when this is called, so a test must not add or remove files between
        // the listing and this call.
        std::snprintf(line, sizeof line, "    %5d File(s)  %10u bytes free\r", files, FreeSpace(S(), 'C').value_or(0));
        return line;
    }
    // Lines cuts this into four pieces: an empty one, the volume, the directory and another empty
    // one. That is why entries start at index 4 throughout these tests.
    static constexpr char kHeader[] = "\r Volume in drive C is KESTODISK\r Directory of  C:\\BBS\r\r";
};

TEST_F(DirTest, ListsEveryEntryWithHeaderAndSummary) {
    FillBbs();
    Enter("C:\\BBS /S");
    ShellRun run = Run("dir");
    std::vector<std::string> lines = Lines(run.output);
    // Seven entries fill indexes 4 to 10: the five made by FillBbs and the two dot entries.
    std::vector<std::string> entries(lines.begin() + 4, lines.begin() + 11);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{
                           ".            <DIR>      3-07-95   9:41a",
                           "..           <DIR>      3-07-95   9:41a",
                           "A        TXT        5   3-07-95   9:41a",
                           "LONGNAME DAT     1234   3-07-95   9:41a",
                           "NOEXT               0   3-07-95   9:41a",
                           "OTHER        <DIR>      3-07-95   9:41a",
                           "SUB          <DIR>      3-07-95   9:41a",
                       }));
    std::string expected = kHeader;
    // Puts the entries back in the order they were printed, so the whole output can be compared
    // exactly without relying on that order.
    for (size_t i = 4; i < 11; ++i) expected += lines[i] + "\r";
    expected += Summary(7);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.next, Next::Continue);
}

TEST_F(DirTest, WideListingPutsFiveEntriesOnALine) {
    FillBbs();
    Enter("C:\\BBS /S");
    for (const char* line : {"DIR /W", "Dir/w", "dir . /p/w"}) {
        SCOPED_TRACE(line);
        ShellRun run = Run(line);
        std::vector<std::string> lines = Lines(run.output);
        ASSERT_GE(lines.size(), 7u);
        // Trailing blanks are not sent; each line holds whole 16-column entries.
        std::vector<std::string> entries;
        // Puts back the unsent blanks so the line can be cut every 16 columns: five entries make
        // 80, and the two left over make 32. The size checks then fail if a line holds more than
        // that.
        std::string first = Pad(lines[4], 5 * 16);
        std::string second = Pad(lines[5], 2 * 16);
        EXPECT_EQ(first.size(), 5 * 16u);
        EXPECT_EQ(second.size(), 2 * 16u);
        for (size_t i = 0; i < first.size(); i += 16) entries.push_back(first.substr(i, 16));
        for (size_t i = 0; i < second.size(); i += 16) entries.push_back(second.substr(i, 16));
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries,
                  (std::vector<std::string>{Wide(".", ""), Wide("..", ""), Wide("A", "TXT"), Wide("LONGNAME", "DAT"),
                                            Wide("NOEXT", ""), Wide("OTHER", ""), Wide("SUB", "")}));
        // Four header pieces and two lines of entries put the summary at index 6; Lines removed
        // its \r, so it is added again.
        EXPECT_EQ(lines[6] + "\r", Summary(7));
    }
}

TEST_F(DirTest, PauseModeWaitsAfterTwentyEntriesThenEveryTwentyThree) {
    // 50 files and the two dot entries make 52. Pauses fall after 20 and 43, and the last 9
    // entries with the summary are too few for a third, so two keys are enough.
    for (int i = 1; i <= 50; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "BBS/F%02d.TXT", i);
        WriteC(name);
    }
    Enter("C:\\BBS /S");
    ShellRun run = Run("dir /p", "xy");
    std::string prompt = "Strike a key when ready . . . ";
    size_t first = run.output.find(prompt);
    ASSERT_NE(first, std::string::npos);
    // The header's three lines count: 20 entry lines come before the pause.
    std::vector<std::string> before = Lines(run.output.substr(0, first));
    // Four header pieces, 20 entries, and the empty piece between the last \r and the prompt.
    EXPECT_EQ(before.size(), 4 + 20 + 1u);
    EXPECT_EQ(before.back(), "");
    // After the key a line break, then 23 more lines.
    size_t second = run.output.find(prompt, first + 1);
    ASSERT_NE(second, std::string::npos);
    std::string between = run.output.substr(first + prompt.size(), second - first - prompt.size());
    // The break after the key gives one empty piece, then come 23 entries and the empty piece
    // before the prompt.
    EXPECT_EQ(Lines(between).size(), 1 + 23 + 1u);
    EXPECT_EQ(between[0], '\r');
    EXPECT_EQ(Ts().host().KeysLeft(), 0u);
    EXPECT_NE(run.output.find(Summary(52)), std::string::npos);
}

TEST_F(DirTest, CtrlCAtThePauseEndsTheListing) {
    // 25 files and the two dot entries exceed the first 20, so the pause is sure to come.
    for (int i = 1; i <= 25; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "BBS/F%02d.TXT", i);
        WriteC(name);
    }
    Enter("C:\\BBS /S");
    ShellRun run = Run("dir /p", "\x03");
    std::string tail = "\rStrike a key when ready . . . ^C\r\r";
    // Guards the subtraction below, which would wrap round if the output were shorter than the
    // tail.
    ASSERT_GT(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    EXPECT_TRUE(State().shell.breakSeen);
}

TEST_F(DirTest, CtrlCWhileListingInterruptsIt) {
    FillBbs();
    Enter("C:\\BBS /S");
    // The ^C arrives behind another key, so it must be noticed even when it is not the first one
    // waiting.
    Ts().host().TypeDuringOutput("a\x03");
    ShellRun run = Run("dir");
    EXPECT_EQ(run.output.find("bytes free"), std::string::npos);
    EXPECT_EQ(run.output.substr(run.output.size() - 4), "^C\r\r");
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    // An interrupted listing has to take its output hook down as well, or later commands would
    // still print through it.
    EXPECT_EQ(S().output.outputHook, nullptr);
}

TEST_F(DirTest, NamesAndPatterns) {
    WriteC("BBS/FOO.TXT");
    WriteC("BBS/FOO.BAK");
    WriteC("BBS/BAR.TXT");
    // FOOD begins like FOO, so it shows that "dir foo" means FOO.* and not FOO*.
    WriteC("BBS/FOOD.TXT");
    Enter("C:\\BBS /S");
    struct Row {
        const char* name;
        const char* line;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"a bare name lists NAME.*", "dir foo", {"FOO      BAK", "FOO      TXT"}},
        {"an extension alone lists *.EXT", "dir .txt", {"BAR      TXT", "FOO      TXT", "FOOD     TXT"}},
        {"one file", "dir bar.txt", {"BAR      TXT"}},
        {"a pattern", "dir f*.t?t", {"FOO      TXT", "FOOD     TXT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines = Lines(Run(row.line).output);
        std::vector<std::string> names;
        // The last two pieces are the summary and the empty end, so the loop stops before them.
        // The first 12 columns hold the name, a blank and the extension.
        for (size_t i = 4; i + 2 < lines.size(); ++i) names.push_back(lines[i].substr(0, 12));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(lines[lines.size() - 2] + "\r", Summary(static_cast<int>(row.names.size())));
    }
}

TEST_F(DirTest, Refusals) {
    WriteC("BBS/A.TXT");
    // OUT really exists, so its row below is refused for access and not for a missing directory.
    MakeDirC("OUT");
    Enter("C:\\BBS /L");
    struct Row {
        const char* name;
        const char* line;
        const char* output;
    };
    // A missing single file is refused before anything is printed, while a pattern without a match
    // has already shown the header.
    const Row rows[] = {
        {"a device", "dir con", "File not found\r\r"},
        {"a device with extension", "dir prn.txt", "File not found\r\r"},
        {"a file that does not exist", "dir nope.txt", "File not found\r\r"},
        {"outside the home directory", "dir ..", "Access Denied!\r\r"},
        {"another directory at level 5", "dir \\out", "Access Denied!\r\r"},
        {"unmapped drive", "dir q:", "Invalid drive specification\r\r"},
        {"control character in the name", "dir a\x01", "Invalid parameter\r\r"},
        {"a pattern matching nothing", "dir *.xyz",
         "\r Volume in drive C is KESTODISK\r Directory of  C:\\BBS\r\rFile not found\r\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.next, Next::ContinueQuietly);
    }
}

TEST_F(DirTest, RootHeaderAndNoLabel) {
    config_.drives[2]->volumeLabel = "";
    WriteC("A.TXT");
    Enter("C:\\ /S");
    ShellRun run = Run("dir");
    std::string header = "\r Volume in drive C has no label\r Directory of  C:\\\r\r";
    // Compares the header alone, since the entry lines depend on when the files were made. The
    // root keeps its one backslash.
    EXPECT_EQ(run.output.substr(0, header.size()), header);
}

// The listing line itself, for the country formats and the odd entries.
class DirEntryLineTest : public ShellFixture {
protected:
    void SetEntry(const char* name, uint8_t attributes, uint16_t time, uint16_t date, uint32_t size) {
        // Fills the record as a DOS file search does: attributes at 0x15, time at 0x16, date at
        // 0x18, size at 0x1A and the name, ended by 0, at 0x1E. Numbers go low byte first, so a
        // size of 1234 (0x4D2) is stored as D2 04 00 00.
        uint8_t* r = State().paths.searchRecord;
        std::memset(r, 0, kSearchRecordSize);
        r[0x15] = attributes;
        r[0x16] = static_cast<uint8_t>(time);
        r[0x17] = static_cast<uint8_t>(time >> 8);
        r[0x18] = static_cast<uint8_t>(date);
        r[0x19] = static_cast<uint8_t>(date >> 8);
        for (int i = 0; i < 4; ++i) r[0x1A + i] = static_cast<uint8_t>(size >> (8 * i));
        std::strcpy(reinterpret_cast<char*>(r + 0x1E), name);
    }
    std::string Line() {
        // The extra byte holds the ending 0, which the returned length does not count.
        uint8_t out[kDirEntryWidth + 1];
        size_t n = DirEntryLine(S(), out);
        EXPECT_EQ(out[n], 0);
        return std::string(reinterpret_cast<char*>(out), n);
    }
};

// DOS packs a date as years since 1980 from bit 9, the month from bit 5 and the day below it: 24
// December 1995 is 15, 12 and 24, or 0x1F98.
constexpr uint16_t Date(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
// Hours start at bit 11 and minutes at bit 5, so 14:05 is 0x70A0. The low five bits, for seconds,
// stay 0.
constexpr uint16_t Time(int h, int m) { return static_cast<uint16_t>((h << 11) | (m << 5)); }

TEST_F(DirEntryLineTest, CountryFormatsAndOddEntries) {
    struct Row {
        const char* name;
        const char* entry;
        uint8_t attributes;
        uint16_t time, date;
        uint32_t size;
        CountrySettings country;
        const char* line;
    };
    // The first value picks the date order: 0 month first, 1 day first, 2 year first. The two
    // separators follow, for date and time, and the last value is 0 for a 12-hour clock and 1 for
    // 24 hours.
    const CountrySettings us{0, '-', ':', 0};
    const CountrySettings europe{1, '.', '.', 1};
    const CountrySettings iso{2, '/', ':', 1};
    // A 24-hour line ends in a blank where the 12-hour one has a or p. A date of 0 ends the line
    // after the size, even though that row has a time, and a size too wide for its column shows as
    // 99999999.
    const Row rows[] = {
        {"month first, 12-hour", "REPORT.TXT", 0x20, Time(14, 5), Date(1995, 12, 24), 1234, us,
         "REPORT   TXT     1234  12-24-95   2:05p"},
        {"midnight is 12a", "A.B", 0x20, Time(0, 0), Date(2001, 1, 2), 0, us,
         "A        B          0   1-02-01  12:00a"},
        {"noon is 12p", "A", 0x20, Time(12, 30), Date(1980, 1, 1), 7, us, "A                   7   1-01-80  12:30p"},
        {"day first, 24-hour, own separators", "X.Y", 0x20, Time(9, 7), Date(1995, 12, 24), 99999999, europe,
         "X        Y   99999999  24.12.95   9.07 "},
        {"year first", "X", 0x20, Time(23, 59), Date(2005, 3, 4), 0, iso, "X                   0   5/03/04  23:59 "},
        {"directory", "SUB", 0x10, Time(9, 0), Date(1995, 3, 7), 0, us, "SUB          <DIR>      3-07-95   9:00a"},
        {"dot-dot", "..", 0x10, Time(9, 0), Date(1995, 3, 7), 0, us, "..           <DIR>      3-07-95   9:00a"},
        {"no date shows name and size only", "OLD.DAT", 0x20, Time(9, 0), 0, 512, us, "OLD      DAT      512"},
        {"size beyond eight digits", "BIG", 0x20, 0, Date(1995, 1, 1), 123456789, us,
         "BIG          99999999   1-01-95  12:00a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The country must be in the frame before Line runs, because the line is formatted from
        // session state and takes no settings as arguments.
        S().frame.country = row.country;
        SetEntry(row.entry, row.attributes, row.time, row.date, row.size);
        EXPECT_EQ(Line(), row.line);
    }
}

}  // namespace
}  // namespace kesto::testing
