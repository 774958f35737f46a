// Password hashing for the host: salted, memory-hard hashes in the library's
// self-describing string form, constant-time verification, and random
// passwords for a new installation. No password is ever kept in the clear.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kesto::host {

// A salted hash of the password (with its parameters), or nothing when the
// library could not start or ran out of memory.
std::optional<std::string> HashPassword(std::string_view password);

// True when the password matches the hash. The comparison takes the same time
// wherever the two differ.
bool VerifyPassword(std::string_view hash, std::string_view password);

// Checks a password where there may be no hash to check it against (an
// unknown name, a record without a password, no system password set): then
// a stand-in hash with the same parameters is verified and the answer is
// false, so that both cases take the same time.
bool VerifyPasswordOrStandIn(const std::optional<std::string>& hash, std::string_view password);

// The stand-in: a hash of a random password, made once (the first call takes
// as long as a logon).
const std::string& StandInPasswordHash();

// True for a text in the form HashPassword produces.
bool LooksLikePasswordHash(std::string_view text);

inline constexpr size_t kGeneratedPasswordLength = 16;

// A random password of letters and digits, without the look-alikes 0 O 1 I l,
// so that it can be read off a screen and typed. Nothing when the library
// could not start.
std::optional<std::string> GeneratePassword(size_t length = kGeneratedPasswordLength);

}  // namespace kesto::host
