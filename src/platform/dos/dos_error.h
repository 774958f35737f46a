// The done-or-failed result the DOS handlers return, with DOS's error codes:
// the contract's own types.
#pragma once

#include "frame/dos_error.h"

namespace kesto::dos {

template <class T>
using Result = DosResult<T>;

}  // namespace kesto::dos
