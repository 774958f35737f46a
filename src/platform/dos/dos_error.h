// DOS error codes and the done-or-failed result the handlers return.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace kesto::dos {

enum class DosError : uint8_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidAccessCode = 12,
    InvalidDrive = 15,
    CurrentDirectory = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    DriveNotReady = 21,
    WriteFault = 29,
    ReadFault = 30,
    SharingViolation = 32,
};

// A value or the DOS error that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(DosError error) : error_(error) {}

    bool Ok() const { return value_.has_value(); }
    DosError Error() const { return error_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    DosError error_ = DosError::None;
};

}  // namespace kesto::dos
