// The DOS functions (AH of an INT 21h call) the module calls and the host's
// DOS answers, and the sub-functions that travel in AL.
#pragma once

#include <cstdint>

namespace kesto {

enum class DosFunction : uint8_t {
    SelectDrive = 0x0E,
    CurrentDrive = 0x19,
    SetTransferArea = 0x1A,
    GetDate = 0x2A,
    SetDate = 0x2B,
    GetTime = 0x2C,
    SetTime = 0x2D,
    Version = 0x30,
    FreeSpace = 0x36,
    Country = 0x38,
    MakeDirectory = 0x39,
    RemoveDirectory = 0x3A,
    CreateFile = 0x3C,
    OpenFile = 0x3D,
    CloseFile = 0x3E,
    ReadFile = 0x3F,
    WriteFile = 0x40,
    DeleteFile = 0x41,
    SeekFile = 0x42,
    FileAttributes = 0x43,
    CurrentDirectory = 0x47,
    FindFirst = 0x4E,
    FindNext = 0x4F,
    CurrentProcess = 0x51,
    ListOfLists = 0x52,
    RenameFile = 0x56,
    FileStamp = 0x57,
    TrueName = 0x60,
    ProcessSegment = 0x62,
    // KESTO's own function of the host's DOS: replacing a file in one step.
    ReplaceFile = 0xCD,
    // KESTO's own function of the host's DOS: keeping a line to its home.
    ConfineLine = 0xCE,
    // KESTO's own function of the host's DOS: copying between two handles
    // inside DOS, without the bytes passing through the caller.
    CopyHandles = 0xCF,
};

// AL of OpenFile: the access asked for.
enum class OpenAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
// AL of SeekFile: where the offset counts from.
enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };
// AL of FileStamp and FileAttributes.
enum class StampOp : uint8_t { Get = 0, Set = 1 };
enum class AttributeOp : uint8_t { Get = 0, Set = 1 };
// AL of ReplaceFile.
enum class ReplaceOp : uint8_t { Create = 0, Commit = 1, Discard = 2, Replaces = 3 };
// AL of ConfineLine: how far the line may go from its home directory.
enum class LineReach : uint8_t { Anywhere = 0, HomeOnly = 1, BelowHome = 2 };

}  // namespace kesto
