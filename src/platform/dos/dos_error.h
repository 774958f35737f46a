// The done-or-failed result the DOS handlers return, with DOS's error codes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "frame/dos_error.h"

namespace kesto::dos {

// The codes are the same on both sides of the DOS call.
using DosError = kesto::DosError;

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
