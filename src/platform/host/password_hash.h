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

// True for a text in the form HashPassword produces.
bool LooksLikePasswordHash(std::string_view text);

inline constexpr size_t kGeneratedPasswordLength = 16;

// A random password of letters and digits, without the look-alikes 0 O 1 I l,
// so that it can be read off a screen and typed. Nothing when the library
// could not start.
std::optional<std::string> GeneratePassword(size_t length = kGeneratedPasswordLength);

}  // namespace kesto::host
