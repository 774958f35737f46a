// DOS error codes, the same on both sides of a DOS call: the host's DOS
// answers with them and every tool that calls DOS reads them. A call's
// result is a value or the error that prevented it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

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

inline constexpr uint8_t kDiskFullCode = static_cast<uint8_t>(DosError::DiskFull);
// The highest code the module has a report text for.
inline constexpr uint8_t kHighestDosErrorCode = kDiskFullCode;

// The error of a DOS call just made: the code in AX when carry is set.
inline DosError ErrorOf(const DosRegisters& regs) {
    return regs.carry ? static_cast<DosError>(regs.Al()) : DosError::None;
}

// A value or the DOS error that prevented it.
template <class T>
class [[nodiscard]] DosResult {
public:
    DosResult(T value) : value_(std::move(value)) {}
    DosResult(DosError error) : error_(error) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    DosError Error() const { return error_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    DosError error_ = DosError::None;
};

}  // namespace kesto
