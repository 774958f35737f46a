// DOS error codes as the module sees them in a DOS call's result, shared by
// every tool that calls DOS.
#pragma once

#include <cstdint>

#include "frame/host_services.h"

namespace kesto {

enum class DosError : uint8_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InsufficientMemory = 8,
    InvalidAccessCode = 12,
    InvalidData = 13,
    InvalidDrive = 15,
    RemoveCurrentDirectory = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtected = 19,
    DriveNotReady = 21,
    UnknownCommand = 22,
    WriteFault = 29,
    ReadFault = 30,
    GeneralFailure = 31,
    SharingViolation = 32,
    LockViolation = 33,
    // The module's own code: DOS reported success but wrote fewer bytes
    // than asked (a full disk).
    DiskFull = 37,
};

inline constexpr uint8_t kDiskFullCode = 37;
inline constexpr uint8_t kHighestDosErrorCode = 37;

// The error of a DOS call just made: the code in AX when carry is set.
inline DosError ErrorOf(const DosRegisters& regs) {
    return regs.carry ? static_cast<DosError>(regs.Al()) : DosError::None;
}

}  // namespace kesto
