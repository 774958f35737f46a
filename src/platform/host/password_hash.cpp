#include "platform/host/password_hash.h"

#include <sodium.h>

#include <array>

namespace kesto::host {
namespace {

// sodium_init returns 0 the first time and 1 when it has already run, so both count as ready and
// repeated calls do no harm.
bool LibraryReady() { return sodium_init() >= 0; }

constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

}  // namespace

std::optional<std::string> HashPassword(std::string_view password) {
    if (!LibraryReady()) return std::nullopt;
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
    if (!LibraryReady() || !LooksLikePasswordHash(hash)) return false;
    // The library wants the hash as a terminated string in a buffer of its size.
    std::array<char, crypto_pwhash_STRBYTES> stored{};
    // The form check has limited the size to less than the buffer, so at least one of its zeros
    // remains as the terminator.
    hash.copy(stored.data(), hash.size());
    return crypto_pwhash_str_verify(stored.data(), password.data(), password.size()) == 0;
}

const std::string& StandInPasswordHash() {
    static const std::string hash = [] {
        auto password = GeneratePassword();
        auto made = password ? HashPassword(*password) : std::nullopt;
        return made.value_or(std::string());
    }();
    return hash;
}

bool VerifyPasswordOrStandIn(const std::optional<std::string>& hash, std::string_view password) {
    if (hash && LooksLikePasswordHash(*hash)) return VerifyPassword(*hash, password);
    VerifyPassword(StandInPasswordHash(), password);
    return false;
}

bool LooksLikePasswordHash(std::string_view text) {
    if (text.size() >= crypto_pwhash_STRBYTES) return false;
    if (!text.starts_with("$argon2id$") && !text.starts_with("$argon2i$")) return false;
    for (const char c : text) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::optional<std::string> GeneratePassword(size_t length) {
    if (!LibraryReady()) return std::nullopt;
    std::string password(length, ' ');
    for (char& c : password) {
        // randombytes_uniform gives each character the same chance, which a plain remainder of a
        // random number would not.
        c = kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))];
    }
    return password;
}

}  // namespace kesto::host
