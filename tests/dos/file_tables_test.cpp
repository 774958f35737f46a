// The handle table and the system file tables in host memory, read the way
// a report of open files reads them.
#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

// Reads the open-file tables straight from the emulated memory, by the offsets a DOS program would
// use, and compares them with what the file calls did. Function 0x52 gives the list of lists,
// which points to the first table; each table points to the next. A separate table of one byte per
// handle maps a handle to its entry, so several handles can share one. Tests open and close files
// through DOS calls and look at memory in between.
class FileTables : public DosFixture {
protected:
    void SetUp() override {
        WriteHost("USERS.DAT", "users");
        WriteHost("SUB/A.C", "c");
        Start();
    }

    // Every open entry as "NAME.EXT" with its handle count, walking the
    // chain of tables from the list of lists.
    std::vector<std::pair<std::string, uint16_t>> OpenEntries() {
        DosRegisters list;
        list.SetAh(0x52);
        list = CallRegs(list);
        FarPtr block = memory_.Far(FarPtr{static_cast<uint16_t>(list.bx + 4), list.es});
        std::vector<std::pair<std::string, uint16_t>> open;
        // Each table starts with a far pointer to the next, then an entry count at 4, then entries
        // of 0x3B bytes from 6. Offset 0xFFFF marks the last table.
        while (block.offset != 0xFFFF) {
            uint16_t count = memory_.Word(block + 4);
            for (uint16_t i = 0; i < count; ++i) {
                FarPtr entry = block + static_cast<uint16_t>(6 + i * 0x3B);
                uint16_t handles = memory_.Word(entry);
                // A handle count of zero marks a free entry, whose other fields may be left over.
                if (handles == 0) continue;
                std::string name;
                for (uint16_t c = 0; c < 8; ++c)
                    name += static_cast<char>(memory_.Byte(entry + static_cast<uint16_t>(0x20 + c)));
                std::string extension;
                for (uint16_t c = 0; c < 3; ++c)
                    extension += static_cast<char>(memory_.Byte(entry + static_cast<uint16_t>(0x28 + c)));
                // For a name of blanks only, the search gives npos, and npos + 1 wraps to 0, so
                // the whole name is erased. The extension keeps its padding, hence "A.C  " in the
                // expected lists.
                name.erase(name.find_last_not_of(' ') + 1);
                if (extension != "   ") name += "." + extension;
                open.emplace_back(name, handles);
            }
            block = memory_.Far(block);
        }
        return open;
    }
};

using Entries = std::vector<std::pair<std::string, uint16_t>>;

TEST_F(FileTables, OpenFilesShowInTheSystemFileTables) {
    EXPECT_EQ(OpenEntries(), (Entries{{"CON", 3}, {"AUX", 1}, {"PRN", 1}}));
    uint16_t users = Open("C:\\USERS.DAT");
    uint16_t source = Open("C:\\SUB\\A.C", 2);
    // Handles 0 to 4 are taken by the devices: three on CON, one each on AUX and PRN.
    EXPECT_EQ(users, 5);
    EXPECT_EQ(OpenEntries(), (Entries{{"CON", 3}, {"AUX", 1}, {"PRN", 1}, {"USERS.DAT", 1}, {"A.C  ", 1}}));
    Close(users);
    EXPECT_EQ(OpenEntries(), (Entries{{"CON", 3}, {"AUX", 1}, {"PRN", 1}, {"A.C  ", 1}}));
    Close(source);
}

TEST_F(FileTables, EntriesCarryModeSizeAndPosition) {
    uint16_t handle = Open("C:\\USERS.DAT", 0x42);
    std::vector<uint8_t> buffer(3);
    DosRegisters read;
    read.SetAh(0x3F);
    read.bx = handle;
    read.cx = 3;
    read.dsDx = buffer.data();
    CallRegs(read);
    // The far pointer at 0x34 leads to the handle table. Handle 5 finds 3 there, because the first
    // three handles share the CON entry.
    uint8_t slot = memory_.Byte(FarPtr{static_cast<uint16_t>(memory_.Word(FarPtr{0x34, kTablesSegment}) + handle),
                                       memory_.Word(FarPtr{0x36, kTablesSegment})});
    EXPECT_EQ(slot, 3);  // after CON, AUX and PRN
    DosRegisters list;
    list.SetAh(0x52);
    list = CallRegs(list);
    FarPtr first = memory_.Far(FarPtr{static_cast<uint16_t>(list.bx + 4), list.es});
    FarPtr second = memory_.Far(first);
    FarPtr entry = first + static_cast<uint16_t>(6 + 3 * 0x3B);
    EXPECT_EQ(memory_.Word(entry + 0x02), 0x42);      // open mode
    // The low six bits hold the drive counted from A: as 0.
    EXPECT_EQ(memory_.Word(entry + 0x05) & 0x3F, 2);  // drive C:
    EXPECT_EQ(memory_.Dword(entry + 0x11), 5u);       // size
    EXPECT_EQ(memory_.Dword(entry + 0x15), 3u);       // position
    EXPECT_EQ(memory_.Word(entry + 0x31), kTablesSegment);
    EXPECT_NE(second.offset, 0xFFFF);
    // The chain has exactly two tables.
    EXPECT_EQ(memory_.Far(second).offset, 0xFFFF);
    Close(handle);
}

TEST_F(FileTables, RunningOutOfHandlesIsError4) {
    config_.fileTableEntries = 12;
    Start();
    std::vector<uint16_t> handles;
    uint16_t error = 0;
    // The limit of 100 only stops the loop should opening never fail. Twelve entries less three
    // for the devices leave nine handles.
    for (int i = 0; i < 100 && error == 0; ++i) {
        DosRegisters regs = Call(0x3D, "C:\\USERS.DAT");
        error = ErrorOf(regs);
        if (error == 0) handles.push_back(regs.ax);
    }
    EXPECT_EQ(error, 4);
    EXPECT_EQ(handles.size(), 12u - 3u);
    EXPECT_EQ(ErrorOf(Call(0x3C, "C:\\NEW.TXT")), 4);
    // One freed handle is enough for the next open to work.
    Close(handles.back());
    handles.pop_back();
    EXPECT_EQ(ErrorOfOpen("C:\\USERS.DAT"), 0);
    for (uint16_t handle : handles) Close(handle);
}

TEST_F(FileTables, HandlesAreSharedByAllLines) {
    DosRegisters open;
    std::string path = "C:\\USERS.DAT";
    open.SetAh(0x3D);
    open.dsDx = reinterpret_cast<uint8_t*>(path.data());
    open = CallRegs(open, 3);
    ASSERT_FALSE(open.carry);
    DosRegisters close;
    close.SetAh(0x3E);
    close.bx = open.ax;
    EXPECT_FALSE(CallRegs(close, 7).carry);
    EXPECT_EQ(ErrorOf(CallRegs(close, 3)), 6);
}

}  // namespace
}  // namespace kesto::dos::testing
