// The SSH host key and the callers' authorized keys, both kept in the data
// directory. The host key is Ed25519, readable by the host's user only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::host {

inline constexpr std::string_view kSshHostKeyFile = "ssh_host_ed25519_key";
inline constexpr std::string_view kAuthorizedKeysFile = "authorized_keys";

struct HostKeyResult {
    std::string fingerprint;  // "SHA256:..." as ssh prints it; empty on failure
    bool created = false;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// Loads the host key at path, or makes a new one there (mode 0600) when the
// file does not exist. A key file that exists but does not load is an error,
// never silently replaced.
HostKeyResult EnsureHostKey(const std::filesystem::path& path);

// One line of authorized_keys: the key, and the userlog name it logs on as,
// from the line's kesto-user="NAME" option.
struct AuthorizedKey {
    std::string name;
    std::string type;    // "ssh-ed25519", "ssh-rsa", ...
    std::string base64;  // the key blob as written
};

struct AuthorizedKeysParse {
    std::vector<AuthorizedKey> keys;
    std::vector<std::string> faults;  // "line 3: ..." for lines left out
};

// Reads authorized_keys text: "[options] TYPE BASE64 [comment]" per line,
// blank lines and # comments skipped. A key without kesto-user is left out.
AuthorizedKeysParse ParseAuthorizedKeys(std::string_view text);

}  // namespace kesto::host
