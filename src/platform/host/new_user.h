// A new caller's userlog record, made with the board's defaults and added
// through the userlog's name index, so that it never takes a name or a
// record number another user has. Used by `kesto user add` and by the logon
// of a new caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/userlog_store.h"

namespace kesto::host {

struct NewUserDefaults {
    uint8_t priv = 10;
    std::array<uint8_t, 4> authFlags{};  // the A1..A4 bytes
};

// The userlog's new-user record with the privilege and flags, an ANSI
// terminal with IBM graphics whose width and length are taken from the
// terminal at each call (0 = auto), and the time and call limits.
UserRecord MakeNewUserRecord(std::string_view name, const NewUserDefaults& defaults);

// Why the text cannot be a user's name, or nothing when it can: a name is
// 1 to 31 characters, what the record's Name field holds.
std::optional<std::string> UserNameProblem(std::string_view name);

// Adds the user with the password (as a line types it); the record number,
// or why not ("NAME is already in the userlog").
StoreValue<uint32_t> AddUser(UserlogStore& userlog, std::string_view name, std::string_view password,
                             const NewUserDefaults& defaults);

}  // namespace kesto::host
