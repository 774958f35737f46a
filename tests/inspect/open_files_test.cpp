#include "inspect/open_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/file_tables.h"
#include "inspect/inspect_fixture.h"

namespace kesto {
namespace {

// System file tables drawn by hand in a memory of their own.
class Tables {
public:
    static constexpr uint16_t kSegment = 0x2000;

    // Starts a block of count entries at offset; returns its address.
    FarPtr Block(uint16_t offset, uint16_t count, uint16_t entrySize = sft::kEntrySize) {
        FarPtr block{offset, kSegment};
        memory.SetFar(block + sft::kNextBlock, FarPtr{sft::kEndOfChain, 0xFFFF});
        memory.SetWord(block + sft::kCount, count);
        // The newest block is the end of the chain until the next call links it onward, so the
        // order of the calls is the order of the chain.
        if (!last_.IsNull()) memory.SetFar(last_ + sft::kNextBlock, block);
        last_ = block;
        // Entry has to step by the size the block was drawn with.
        entrySize_ = entrySize;
        return block;
    }
    // Fills entry index of the last block: handles, then the 11 characters
    // of the name field and the extension field.
    void Entry(uint16_t index, uint16_t handles, std::string_view nameAndExtension) {
        // With entries of 0x3B bytes, index 2 starts 2 * 59 = 118 bytes after the first.
        FarPtr entry = last_ + static_cast<uint16_t>(sft::kFirstEntry + index * entrySize_);
        memory.SetWord(entry + sft::kHandles, handles);
        // A short text is padded with blanks over both fields: "CON" leaves 5 blanks of name and 3
        // of extension.
        for (uint16_t i = 0; i < 11; ++i) {
            uint8_t c = i < nameAndExtension.size() ? static_cast<uint8_t>(nameAndExtension[i]) : ' ';
            memory.SetByte(entry + static_cast<uint16_t>(sft::kName + i), c);
        }
    }
    std::string Listing(FarPtr first, uint16_t entrySize = sft::kEntrySize, size_t room = kFilesListingSize) {
        // The filler is not 0, so the 0 found at out[n] below must have been written by the
        // listing itself.
        std::vector<uint8_t> out(room, 0xEE);
        size_t n = BuildFilesListing(memory, first, entrySize, out);
        EXPECT_EQ(out[n], 0);
        return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }

    HostMemory memory;

private:
    FarPtr last_;
    uint16_t entrySize_ = sft::kEntrySize;
};

// Pads to the 14 columns of a slot: "USERS.DAT" gets 5 blanks. A name longer than 14 would make
// the unsigned difference wrap.
std::string Slot(std::string_view name) { return std::string(name) + std::string(14 - name.size(), ' '); }

TEST(FilesListing, SlotNamesStopAtTheFirstBlankAndKeepTheExtensionAsItStands) {
    // The literal with \x01 is split because the C and D after it are hex digits and would join
    // the escape. The row with a 0 inside gives its length, or the view would end there.
    struct Row {
        std::string_view field;  // 8 name characters, 3 extension characters
        const char* shown;
    } rows[] = {
        {"CON        ", "CON"},
        {"USERS   DAT", "USERS.DAT"},
        {"A       C  ", "A.C  "},
        {"LONGNAMEEXT", "LONGNAME.EXT"},
        {"AB\x01"
         "CD   TXT",
         "AB.TXT"},
        {"        DAT", ".DAT"},
        // Bytes that would end the listing's text.
        {std::string_view("AB\x80"
                          "     X\0Y",
                          11),
         "AB?.X?Y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Tables t;
        FarPtr first = t.Block(0x100, 1);
        t.Entry(0, 1, row.field);
        EXPECT_EQ(t.Listing(first), Slot(row.shown));
    }
}

// The slot count runs on from block to block: the first block lists four names, so the line break
// falls after F0, the first entry of the second block. The last, unfilled line gets no break.
TEST(FilesListing, FiveSlotsALineOverEveryBlockOfTheChain) {
    Tables t;
    FarPtr first = t.Block(0x100, 5);
    t.Entry(0, 3, "CON");
    t.Entry(1, 0, "FREE");  // free entries are not listed
    t.Entry(2, 1, "AUX");
    t.Entry(3, 1, "PRN");
    t.Entry(4, 2, "USERS   DAT");
    t.Block(0x300, 10);
    for (uint16_t i = 0; i < 8; ++i) t.Entry(i, 1, "F" + std::to_string(i) + "      TXT");
    std::string expected = Slot("CON") + Slot("AUX") + Slot("PRN") + Slot("USERS.DAT") + Slot("F0.TXT") + "\r" +
                           Slot("F1.TXT") + Slot("F2.TXT") + Slot("F3.TXT") + Slot("F4.TXT") + Slot("F5.TXT") + "\r" +
                           Slot("F6.TXT") + Slot("F7.TXT");
    EXPECT_EQ(t.Listing(first), expected);
}

TEST(FilesListing, ElevenEntriesMakeTwoFullLinesAndOneSlot) {
    Tables t;
    FarPtr first = t.Block(0x100, 11);
    for (uint16_t i = 0; i < 11; ++i) t.Entry(i, 1, "CON");
    std::string line = Slot("CON") + Slot("CON") + Slot("CON") + Slot("CON") + Slot("CON") + "\r";
    EXPECT_EQ(t.Listing(first), line + line + Slot("CON"));
}

// The second name is found only if the walk steps by the same shorter size the block was drawn
// with.
TEST(FilesListing, EntriesOfDosThreeAreShorter) {
    Tables t;
    FarPtr first = t.Block(0x100, 2, sft::kEntrySizeBeforeDos4);
    t.Entry(0, 1, "CON");
    t.Entry(1, 1, "USERS   DAT");
    EXPECT_EQ(t.Listing(first, sft::EntrySize(3)), Slot("CON") + Slot("USERS.DAT"));
    EXPECT_EQ(sft::EntrySize(4), 0x3B);
}

TEST(FilesListing, ADamagedChainEndsTheWalkAndAFullListingStops) {
    Tables t;
    FarPtr first = t.Block(0x100, 2);
    t.Entry(0, 1, "CON");
    t.Entry(1, 1, "AUX");
    t.memory.SetFar(first + sft::kNextBlock, first);  // the block names itself
    std::string looped = t.Listing(first);
    EXPECT_FALSE(looped.empty());
    EXPECT_LT(looped.size(), kFilesListingSize);

    // Empty blocks that name each other.
    Tables empty;
    FarPtr a = empty.Block(0x100, 0);
    FarPtr b = empty.Block(0x200, 0);
    empty.memory.SetFar(b + sft::kNextBlock, a);
    EXPECT_EQ(empty.Listing(a), "");

    // Room for two slots, the line break and the 0: the third does not fit.
    EXPECT_EQ(t.Listing(first, sft::kEntrySize, 2 * 14 + 2), Slot("CON") + Slot("AUX"));
}

// FILES through the DOS stand-in, as the shell runs it.
class ShowOpenFilesTest : public testing::InspectFixture {
protected:
    std::string Heading() {
        // The literal is split because the F of "Files" is a hex digit and would join the \x0C
        // escape.
        return "\x0C"
               "Files/Devices Currently Open (all users):\r\r";
    }
    std::string Prompt() { return "\r<Space> to update, <R> for repeat, any other key to exit . . . "; }
};

TEST_F(ShowOpenFilesTest, ListsWhatEveryLineHoldsOpenAndRefreshesOnSpace) {
    c_.Write("USERS.DAT", "u");
    c_.Write("SRC/A.C", "c");
    Open("C:\\USERS.DAT");
    // Space draws the report again and x leaves it, which gives the two headings expected below.
    ts_.host().Type(" x");
    InspectSession s = Inspect();
    EXPECT_EQ(ShowOpenFiles(s), ReportEnd::Done);
    // The listing is a message: its trailing blanks go.
    std::string listing = Slot("CON") + Slot("AUX") + Slot("PRN") + "USERS.DAT\r";
    EXPECT_EQ(ts_.host().Output(), Heading() + listing + Prompt() + Heading() + listing + Prompt() + "\r");

    // A file opened meanwhile shows at the next refresh.
    Open("C:\\SRC\\A.C");
    ts_.host().ClearOutput();
    ts_.host().Type("q");
    EXPECT_EQ(ShowOpenFiles(s), ReportEnd::Done);
    EXPECT_NE(ts_.host().Output().find(Slot("USERS.DAT") + "A.C\r"), std::string::npos) << ts_.host().Output();
}

TEST_F(ShowOpenFilesTest, ReadsTheShorterEntriesOfDosThree) {
    config_.versionMajor = 3;
    c_.Write("USERS.DAT", "u");
    Open("C:\\USERS.DAT");
    ts_.host().Type("x");
    InspectSession s = Inspect();
    ShowOpenFiles(s);
    EXPECT_NE(ts_.host().Output().find(Slot("PRN") + "USERS.DAT\r"), std::string::npos) << ts_.host().Output();
}

TEST_F(ShowOpenFilesTest, ControlCShowsAndReportsTheBreak) {
    ts_.host().Type("\x03");
    InspectSession s = Inspect();
    EXPECT_EQ(ShowOpenFiles(s), ReportEnd::Break);
    std::string out = ts_.host().Output();
    // Compares just the tail of the output: the prompt and the 3 characters of "^C\r".
    EXPECT_EQ(out.substr(out.size() - Prompt().size() - 3), Prompt() + "^C\r");
}

TEST_F(ShowOpenFilesTest, RepeatRedrawsEveryTimerPeriodUntilAKeyWhichIsThenHandled) {
    struct Row {
        const char* name;
        const char* laterKeys;  // typed 35 s after R
        // The first drawing, one for R, and the periods ending at ticks 1000, 2000 and 3000,
        // before the key at 3500.
        size_t listings;
        uint32_t endTick;
    } rows[] = {
        // R, a redraw every 1000 ticks, then the key ends repeat mode and
        // leaves.
        {"any other key leaves", "x", 1 + 1 + 3, 3500},
        // Space after repeat refreshes once; the next key leaves.
        {"space refreshes once", " x", 1 + 1 + 3 + 1, 3500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ts_.host().ClearOutput();
        // Both rows share one host whose clock runs on, so key times and the elapsed time are
        // taken relative to Now().
        ts_.host().Type("R", ts_.host().Now());
        ts_.host().Type(row.laterKeys, ts_.host().Now() + 3500);
        uint32_t start = ts_.host().Now();
        InspectSession s = Inspect();
        EXPECT_EQ(ShowOpenFiles(s), ReportEnd::Done);
        std::string out = ts_.host().Output();
        size_t listings = 0;
        for (size_t at = out.find(Heading()); at != std::string::npos; at = out.find(Heading(), at + 1)) ++listings;
        EXPECT_EQ(listings, row.listings);
        EXPECT_EQ(ts_.host().Now() - start, row.endTick);
    }
}

}  // namespace
}  // namespace kesto
