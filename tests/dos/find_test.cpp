// Find-first and find-next: wildcards, attribute rules, the volume label and
// the transfer area.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "dos/dos_fixture.h"
#include "frame/dos_attributes.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

// Runs find-first and find-next over a small folder of known files and checks names, attributes,
// errors and the bytes of the transfer area. Find and Names carry a search through to its end;
// tests about the state of a search issue the calls themselves. That state belongs to the transfer
// area in use, so whoever interleaves searches must switch areas around each call. Order comes
// from the host, which is why most comparisons go through Set.
class FindFiles : public DosFixture {
protected:
    void SetUp() override {
        // Each file contains its own name, so its size is the length of the name: README has 6
        // bytes.
        for (const char* name : {"A.TXT", "AB.TXT", "ABC.DOC", "README", "B.C", "LONGFILE.TXT"}) WriteHost(name, name);
        WriteHost(".hidden", "");
        fs::create_directory(root_ / "SUB");
        WriteHost("SUB/X.TXT", "x");
        Start();
    }

    static std::set<std::string> Set(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }
};

TEST_F(FindFiles, WildcardsMatchAsInDos) {
    struct Row {
        const char* name;
        std::string pattern;
        std::set<std::string> expected;
    } rows[] = {
        {"all files", "C:\\*.*", {"A.TXT", "AB.TXT", "ABC.DOC", "README", "B.C", "LONGFILE.TXT"}},
        {"star alone: names without extension", "C:\\*", {"README"}},
        {"question mark matches a blank", "C:\\A?.TXT", {"A.TXT", "AB.TXT"}},
        {"one character name", "C:\\?.TXT", {"A.TXT"}},
        {"star fills the name", "C:\\A*.TXT", {"A.TXT", "AB.TXT"}},
        {"characters after a star are ignored", "C:\\A*Z.TXT", {"A.TXT", "AB.TXT"}},
        {"star in the extension", "C:\\*.T*", {"A.TXT", "AB.TXT", "LONGFILE.TXT"}},
        {"question marks in the extension", "C:\\*.?", {"README", "B.C"}},
        {"lower case pattern", "c:\\*.doc", {"ABC.DOC"}},
        {"a plain name", "C:\\README", {"README"}},
        {"an over-long name is cut to 8", "C:\\LONGFILEXYZ.TXT", {"LONGFILE.TXT"}},
        {"an over-long extension is cut to 3", "C:\\A.TXTX", {"A.TXT"}},
        {"a star after the cut", "C:\\LONGFILEXYZ*.*", {"LONGFILE.TXT"}},
        {"in a subdirectory", "C:\\SUB\\*.*", {"X.TXT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Set(Names(row.pattern, 0)), row.expected);
    }
}

// A pattern without a match gives 18, no more files, while a plain name gives 2. Faults in the
// directory part give 3, including a wildcard there.
TEST_F(FindFiles, FailuresCarryDosErrors) {
    struct Row {
        const char* name;
        std::string pattern;
        uint16_t error;
    } rows[] = {
        {"no match for a pattern", "C:\\*.XYZ", 18},
        {"no such file", "C:\\NOPE.TXT", 2},
        {"no such directory", "C:\\NODIR\\*.*", 3},
        {"a pattern in a directory name", "C:\\S*\\*.*", 3},
        {"nothing to match", "C:\\", 3},
        {"unmapped drive", "Q:\\*.*", 15},
        {"an over-long name is cut, then not found", "C:\\ABCDEFGHI.TXT", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint16_t error = 0;
        EXPECT_TRUE(Find(row.pattern, 0x16, &error).empty());
        EXPECT_EQ(error, row.error);
    }
}

// The mask 0x16 asks for hidden, system and directory entries. Each bit adds entries to the
// ordinary files and does not filter them out.
TEST_F(FindFiles, HiddenAndDirectoryEntriesOnlyWhenAskedFor) {
    std::set<std::string> files = Set(Names("C:\\*.*", 0));
    EXPECT_EQ(files.count("SUB"), 0u);
    EXPECT_EQ(files.count("HIDDEN~1"), 0u);
    std::set<std::string> all = Set(Names("C:\\*.*", 0x16));
    EXPECT_EQ(all.count("SUB"), 1u);
    EXPECT_EQ(all.count("HIDDEN~1"), 1u);
    std::set<std::string> directories = Set(Names("C:\\*.*", 0x10));
    EXPECT_EQ(directories.count("SUB"), 1u);
    EXPECT_EQ(directories.count("HIDDEN~1"), 0u);
    EXPECT_EQ(directories.count("A.TXT"), 1u);  // inclusive: files as well
}

TEST_F(FindFiles, SubdirectoriesListDotAndDotDotFirst) {
    EXPECT_EQ(Names("C:\\SUB\\*.*", 0x10), (std::vector<std::string>{".", "..", "X.TXT"}));
    EXPECT_EQ(Names("C:\\SUB\\*.*", 0), (std::vector<std::string>{"X.TXT"}));
    // The root has no parent and so lists no dot entries.
    EXPECT_EQ(Set(Names("C:\\*.*", 0x10)).count(".."), 0u);
}

// The views read before still name the folder that went; the search must
// reach the one there now, whether the old one had been read or not.
TEST_F(FindFiles, AFolderSwappedOnTheHostIsSearchedAsItIsNow) {
    for (bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "old folder read before" : "old folder never read");
        // The first pass leaves both folders behind; remove_all does nothing for one that is
        // absent.
        fs::remove_all(root_ / "SUB");
        fs::remove_all(root_ / "OLD");
        fs::create_directory(root_ / "SUB");
        WriteHost("SUB/X.TXT", "x");
        Start();
        EXPECT_EQ(Set(Names("C:\\*.*", 0x10)).count("SUB"), 1u);
        if (readBefore) {
            EXPECT_EQ(Names("C:\\SUB\\*.*", 0), (std::vector<std::string>{"X.TXT"}));
        }
        // The old folder lives on as OLD, so a search still tied to it would return X.TXT instead
        // of failing.
        fs::rename(root_ / "SUB", root_ / "OLD");
        fs::create_directory(root_ / "SUB");
        WriteHost("SUB/NEW.TXT", "n");
        EXPECT_EQ(Names("C:\\SUB\\*.*", 0), (std::vector<std::string>{"NEW.TXT"}));
    }
}

TEST_F(FindFiles, VolumeLabelIsFoundAloneInTheRoot) {
    std::vector<Found> label = Find("C:\\*.*", 0x08);
    ASSERT_EQ(label.size(), 1u);
    // The label is reported like a file name, with a dot after its first eight characters, the
    // blank included.
    EXPECT_EQ(label[0].name, "KESTO DA.TA");
    EXPECT_EQ(label[0].attributes, 0x08);
    // As soon as the label bit is in the mask, the label comes alone, even when the other bits are
    // set too.
    EXPECT_TRUE(Find("C:\\*.*", 0x3F).size() == 1);
    uint16_t error = 0;
    EXPECT_TRUE(Find("C:\\SUB\\*.*", 0x08, &error).empty());
    EXPECT_EQ(error, 18);
    config_.drives[2]->volumeLabel = "";
    Start();
    EXPECT_TRUE(Find("C:\\*.*", 0x08).empty());
}

TEST_F(FindFiles, TransferAreaHoldsTheEntry) {
    fs::last_write_time(root_ / "README",
                        fs::file_time_type::clock::from_sys(std::chrono::sys_days{std::chrono::year{2003} / 4 / 5} +
                                                            std::chrono::hours{13} + std::chrono::minutes{14} +
                                                            std::chrono::seconds{16}));
    std::vector<Found> found = Find("C:\\README");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].attributes, 0x20);
    EXPECT_EQ(found[0].size, 6u);
    // The date packs to 23 << 9 | 4 << 5 | 5 = 11909. In the time, 16 seconds are stored as 8.
    EXPECT_EQ(found[0].date, ((2003 - 1980) << 9) | (4 << 5) | 5);
    EXPECT_EQ(found[0].time, (13 << 11) | (14 << 5) | 8);
    EXPECT_EQ(transferArea_[0], 3);  // drive C:, as DOS keeps it
    // The eleven bytes after the drive hold the name searched for, padded with blanks and without
    // a dot.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&transferArea_[1]), 11), "README     ");
}

TEST_F(FindFiles, EntriesComeInDirectoryOrder) {
    std::vector<std::string> host;
    DIR* dir = opendir(root_.c_str());
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Mask 0 leaves out the hidden file and the directory, so they are dropped here too. The
        // remaining names already fit 8 + 3, so host and DOS names can be compared directly.
        if (name != "." && name != ".." && name != ".hidden" && name != "SUB") host.push_back(name);
    }
    closedir(dir);
    EXPECT_EQ(Names("C:\\*.*", 0), host);
}

TEST_F(FindFiles, NestedSearchesWithTheirOwnTransferAreas) {
    for (int i = 0; i < 3; ++i) WriteHost("SUB/F" + std::to_string(i) + ".TXT", "");
    // 43 bytes is the size of a DOS search record, including the part that find-next continues
    // from.
    std::vector<uint8_t> outer(43), inner(43);
    std::string outerPattern = "C:\\*.*", innerPattern = "C:\\SUB\\*.*";
    auto setArea = [&](std::vector<uint8_t>& area) {
        DosRegisters set;
        set.SetAh(0x1A);
        set.dsDx = area.data();
        CallRegs(set);
    };
    auto find = [&](uint8_t function, std::string* pattern) {
        DosRegisters regs;
        regs.SetAh(function);
        regs.cx = 0;
        // Only find-first takes a pattern; find-next goes on from the current transfer area.
        if (pattern != nullptr) regs.dsDx = reinterpret_cast<uint8_t*>(pattern->data());
        return !CallRegs(regs).carry;
    };
    int outerCount = 0, innerCount = 0;
    setArea(outer);
    for (bool more = find(0x4E, &outerPattern); more; more = find(0x4F, nullptr)) {
        ++outerCount;
        setArea(inner);
        for (bool in = find(0x4E, &innerPattern); in; in = find(0x4F, nullptr)) ++innerCount;
        // The outer area must be current again before the loop calls find-next, or that call would
        // continue the finished inner search.
        setArea(outer);
    }
    EXPECT_EQ(outerCount, 6);
    // The inner search finds X.TXT and the three new files, four names for each of the six outer
    // files.
    EXPECT_EQ(innerCount, 6 * 4);
}

// The area belongs to the caller and may hold anything, so its content must be checked before it
// is used. Asking again after a search has ended gives 18 as well.
TEST_F(FindFiles, FindNextOnAStaleOrGarbageAreaEndsQuietly) {
    std::fill(transferArea_.begin(), transferArea_.end(), 0xA5);
    EXPECT_EQ(ErrorOf(Call(0x4F)), 18);
    EXPECT_EQ(Names("C:\\README").size(), 1u);
    EXPECT_EQ(ErrorOf(Call(0x4F)), 18);
}

// A probe asks whether anything matches and what comes first: exactly the
// full search's first entry (or its error), and nothing after it.
TEST_F(FindFiles, AFirstOnlySearchFindsTheFullSearchsFirstEntryAlone) {
    struct Row {
        const char* name;
        std::string pattern;
        uint16_t attributes;
    } rows[] = {
        {"files of a pattern", "C:\\*.TXT", 0},
        {"dot first in a subdirectory", "C:\\SUB\\*.*", 0x10},
        {"a hidden file passed over", "C:\\*.*", 0},
        {"a plain name", "C:\\README", 0},
        {"a directory", "C:\\SUB", 0x10},
        {"a device", "C:\\CON", 0},
        {"the volume label", "C:\\*.*", 0x08},
        {"no match", "C:\\*.XYZ", 0x16},
        {"no such file", "C:\\NOPE.TXT", 0x16},
        {"no such directory", "C:\\NODIR\\*.*", 0x16},
    };
    auto same = [](const Found& a, const Found& b) {
        return a.name == b.name && a.attributes == b.attributes && a.time == b.time && a.date == b.date &&
               a.size == b.size;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint16_t fullError = 0, firstError = 0;
        std::vector<Found> full = Find(row.pattern, row.attributes, &fullError);
        // The extra bit travels in the attribute mask next to the ordinary ones.
        std::vector<Found> first = Find(row.pattern, row.attributes | kSearchFirstOnly, &firstError);
        EXPECT_EQ(firstError, fullError);
        // This stops the test on a mismatch, so full[0] below is not read from an empty list.
        ASSERT_EQ(first.size(), full.empty() ? 0u : 1u);
        if (!first.empty()) {
            EXPECT_TRUE(same(first[0], full[0])) << first[0].name << " against " << full[0].name;
        }
    }
}

// The host folder holds no file named CON; the entry comes from the device name alone and is
// marked with 0x40.
TEST_F(FindFiles, DevicesAreFoundInEveryDirectory) {
    std::vector<Found> found = Find("C:\\SUB\\CON");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "CON");
    EXPECT_EQ(found[0].attributes, 0x40);
}

}  // namespace
}  // namespace kesto::dos::testing
