/*
 * Holds the open files of the DOS program and mirrors them into its memory. A handle indexes
 * handles_, which gives a slot in entries_, and several handles may share one entry and so one
 * position. SetHandle writes the handle table in memory, and Sync writes an entry; code that
 * changes an entry through the pointer from Get must call Sync afterwards. Add and Close keep the
 * handle counts, where 0 marks a free entry.
 */
#include "platform/dos/file_table.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/memory/little_endian.h"

namespace kesto::dos {

namespace {

// Slot numbers share the byte with this mark, so no slot in use may be numbered 255.
constexpr uint8_t kFreeHandle = 0xFF;

// The text must fit the name's characters, as its length is not checked here.
Name83 DeviceName(std::string_view text) {
    Name83 name = Name83::Blank();
    std::copy(text.begin(), text.end(), name.chars.begin());
    return name;
}

uint16_t DeviceInfo(Device device) {
    switch (device) {
        case Device::Con: return 0x80D3;
        case Device::Aux: return 0x80C0;
        case Device::Prn: return 0xA0C0;
        case Device::Nul: return 0x80C4;
        case Device::None: break;
    }
    return 0;
}

// Each side's sharing mode is tested against the other side's access. A file held with deny-write
// refuses a read-write open, and a file held for writing refuses a new open that asks for
// deny-write. Sharing bits that match none of the three deny modes forbid nothing.
bool Conflicts(uint8_t heldMode, uint8_t wantedMode) {
    uint8_t heldAccess = heldMode & kAccessMask;
    uint8_t heldSharing = heldMode & kSharingMask;
    uint8_t wantedAccess = wantedMode & kAccessMask;
    uint8_t wantedSharing = wantedMode & kSharingMask;
    if (heldSharing == kDenyAll || wantedSharing == kDenyAll) return true;
    if (heldSharing == kDenyWrite && wantedAccess != kAccessRead) return true;
    if (heldSharing == kDenyRead && wantedAccess != kAccessWrite) return true;
    if (wantedSharing == kDenyWrite && heldAccess != kAccessRead) return true;
    if (wantedSharing == kDenyRead && heldAccess != kAccessWrite) return true;
    return false;
}

}  // namespace

// The layout must give at least five handles and three entries, because the standard ones are
// filled in without a bounds check.
FileTable::FileTable(HostMemory& memory, const TablesLayout& layout, uint16_t ownerPsp)
    : memory_(memory),
      layout_(layout),
      ownerPsp_(ownerPsp),
      handles_(layout.handleCount, kFreeHandle),
      entries_(layout.fileCount) {
    for (uint16_t i = 0; i < entries_.size(); ++i) entries_[i].slot = i;
    // The standard handles: input, output and error on CON, then AUX and PRN.
    OpenDevice(0, Device::Con, DeviceName("CON"), 3);
    OpenDevice(1, Device::Aux, DeviceName("AUX"), 1);
    OpenDevice(2, Device::Prn, DeviceName("PRN"), 1);
    // Three handles point at slot 0, which is why CON was opened with a count of 3: closing one
    // leaves the other two working.
    SetHandle(0, 0);
    SetHandle(1, 0);
    SetHandle(2, 0);
    SetHandle(3, 1);
    SetHandle(4, 2);
}

void FileTable::OpenDevice(uint16_t slot, Device device, Name83 name, uint16_t handleCount) {
    FileEntry& entry = entries_[slot];
    entry.device = device;
    entry.openMode = kAccessReadWrite;
    entry.name = name;
    entry.handles = handleCount;
    usedSlots_ = std::max<uint16_t>(usedSlots_, static_cast<uint16_t>(slot + 1));
    Sync(entry);
}

void FileTable::SetHandle(uint16_t handle, uint8_t slot) {
    handles_[handle] = slot;
    memory_.SetByte(layout_.handleTable + handle, slot);
}

// Lets callers find out that Add would fail before they open or truncate anything on the host.
bool FileTable::HasRoom() const {
    bool handle = std::find(handles_.begin(), handles_.end(), kFreeHandle) != handles_.end();
    bool entry = std::any_of(entries_.begin(), entries_.end(), [](const FileEntry& f) { return f.handles == 0; });
    return handle && entry;
}

// Takes the lowest free handle and the first free entry.
Result<uint16_t> FileTable::Add(FileEntry file) {
    auto handle = std::find(handles_.begin(), handles_.end(), kFreeHandle);
    auto entry = std::find_if(entries_.begin(), entries_.end(), [](const FileEntry& f) { return f.handles == 0; });
    if (handle == handles_.end() || entry == entries_.end()) return DosError::TooManyOpenFiles;
    // The assignment below overwrites the slot number, so it is saved and put back.
    uint16_t slot = entry->slot;
    *entry = std::move(file);
    entry->slot = slot;
    entry->handles = 1;
    usedSlots_ = std::max<uint16_t>(usedSlots_, static_cast<uint16_t>(slot + 1));
    Sync(*entry);
    auto number = static_cast<uint16_t>(handle - handles_.begin());
    SetHandle(number, static_cast<uint8_t>(slot));
    return number;
}

// The pointer leads into the table itself. After the last handle is closed it shows an empty
// entry, which may later be reused.
FileEntry* FileTable::Get(uint16_t handle) {
    if (handle >= handles_.size() || handles_[handle] == kFreeHandle) return nullptr;
    FileEntry& entry = entries_[handles_[handle]];
    return entry.handles == 0 ? nullptr : &entry;
}

// Returns the entry only when its last handle goes, moved out whole so that CloseFile can still
// use the descriptor.
Result<std::optional<FileEntry>> FileTable::Close(uint16_t handle) {
    FileEntry* entry = Get(handle);
    if (entry == nullptr) return DosError::InvalidHandle;
    SetHandle(handle, kFreeHandle);
    if (--entry->handles > 0) {
        Sync(*entry);
        return std::optional<FileEntry>{};
    }
    uint16_t slot = entry->slot;
    FileEntry closed = std::move(*entry);
    *entry = FileEntry{};
    // The loop then lowers the mark past free entries: with slot 3 already free, closing slot 4
    // takes it from 5 to 3.
    entry->slot = slot;
    while (usedSlots_ > 0 && entries_[usedSlots_ - 1].handles == 0) --usedSlots_;
    memory_.Fill(layout_.Entry(slot), layout_.entrySize, 0);
    return std::optional<FileEntry>{std::move(closed)};
}

void FileTable::Sync(const FileEntry& file) {
    // The entry is put together here and written in one piece: this runs
    // for every read, write and copy of a file.
    std::array<uint8_t, sft::kEntrySize> bytes{};
    // The entry size in the layout must not exceed sft::kEntrySize, since the span covers that
    // array.
    std::span<uint8_t> entry(bytes.data(), layout_.entrySize);
    // A free entry is written as zeros, so Add and OpenDevice set the handle count before they
    // call this.
    if (file.handles != 0) {
        StoreLe16(entry, sft::kHandles, file.handles);
        StoreLe16(entry, sft::kOpenMode, file.openMode);
        entry[sft::kAttribute] = file.attribute;
        if (file.device != Device::None) {
            StoreLe16(entry, sft::kDeviceInfo, DeviceInfo(file.device));
            FarPtr header = file.device == Device::Aux   ? layout_.auxDevice
                            : file.device == Device::Prn ? layout_.prnDevice
                            : file.device == Device::Nul ? layout_.listOfLists + lol::kNulDevice
                                                         : layout_.conDevice;
            StoreLe16(entry, sft::kDevicePointer, header.offset);
            StoreLe16(entry, sft::kDevicePointer + 2, header.segment);
        } else {
            // The mask keeps the drive number out of the flag bits.
            uint16_t info = static_cast<uint16_t>(file.drive & 0x3F);
            if (!file.written) info |= sft::kNotWritten;
            StoreLe16(entry, sft::kDeviceInfo, info);
        }
        StoreLe16(entry, sft::kTime, file.stamp.time);
        StoreLe16(entry, sft::kDate, file.stamp.date);
        StoreLe32(entry, sft::kSize, file.size);
        StoreLe32(entry, sft::kPosition, file.position);
        std::copy(file.name.chars.begin(), file.name.chars.end(), entry.begin() + sft::kName);
        StoreLe16(entry, sft::kOwnerPsp, ownerPsp_);
    }
    memory_.Write(layout_.Entry(file.slot), entry);
}

// Compares the host's device and inode, so a file reached by another name is still recognised.
// Slots from usedSlots_ on are free and need no look.
bool FileTable::IsOpen(dev_t dev, ino_t ino) const {
    return std::any_of(entries_.begin(), entries_.begin() + usedSlots_, [&](const FileEntry& f) {
        return f.handles != 0 && f.device == Device::None && f.dev == dev && f.ino == ino;
    });
}

bool FileTable::SharingAllows(dev_t dev, ino_t ino, uint8_t mode) const {
    return std::none_of(entries_.begin(), entries_.begin() + usedSlots_, [&](const FileEntry& f) {
        return f.handles != 0 && f.device == Device::None && f.dev == dev && f.ino == ino &&
               Conflicts(static_cast<uint8_t>(f.openMode), mode);
    });
}

}  // namespace kesto::dos
