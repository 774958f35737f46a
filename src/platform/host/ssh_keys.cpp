/*
 * Makes or loads the SSH host key, and turns authorized_keys text into a list of keys with logon
 * names. EnsureHostKey relies on libssh for the key and its fingerprint and reports trouble in the
 * result's error text. ParseAuthorizedKeys works on text alone: it cuts a line into
 * blank-separated words, decides whether the first is an options field or a key type, and has a
 * second scanner search the options for the name. Nothing is kept between calls, and the key data
 * itself is not decoded here.
 */
#include "platform/host/ssh_keys.h"

#include <sys/stat.h>

#include <libssh/libssh.h>

namespace kesto::host {

namespace {

struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using KeyPtr = std::unique_ptr<ssh_key_struct, KeyDeleter>;

// Gives an empty string when either library call fails, which EnsureHostKey turns into an error.
// Both the hash and the text are allocated by libssh and go back through its own free functions.
std::string FingerprintOf(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) return {};
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // Freed before text is tested, so the failing path releases the hash too.
    ssh_clean_pubkey_hash(&hash);
    if (text == nullptr) return {};
    std::string fingerprint = text;
    ssh_string_free_char(text);
    return fingerprint;
}

// Only the prefix is compared: enough to tell a type from an options field, but no proof that the
// library knows the algorithm.
bool IsKeyType(std::string_view word) {
    return word.starts_with("ssh-") || word.starts_with("ecdsa-sha2-") || word.starts_with("sk-");
}

// The next word of text from pos; inside double quotes, blanks belong to
// the word (options such as kesto-user="JOHN SMITH").
std::string_view NextWord(std::string_view text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    size_t start = pos;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        // The quotes stay part of the word, and an unclosed quote carries it on to the end of the
        // text.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) break;
    }
    return text.substr(start, pos - start);
}

// The value of kesto-user in a comma-separated options field, if there.
std::optional<std::string> KestoUser(std::string_view options) {
    size_t pos = 0;
    while (pos < options.size()) {
        size_t end = pos;
        bool quoted = false;
        for (; end < options.size(); ++end) {
            if (options[end] == '"') quoted = !quoted;
            // A comma inside quotes does not end an option: no-pty,kesto-user="OPS, NIGHT" splits
            // into two options, and the second yields OPS, NIGHT.
            if (!quoted && options[end] == ',') break;
        }
        std::string_view option = options.substr(pos, end - pos);
        constexpr std::string_view kKey = "kesto-user=";
        if (option.starts_with(kKey)) {
            std::string_view value = option.substr(kKey.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // The first kesto-user wins; later ones are not looked at.
            return std::string(value);
        }
        pos = end + 1;
    }
    return std::nullopt;
}

}  // namespace

HostKeyResult EnsureHostKey(const std::filesystem::path& path) {
    HostKeyResult result;
    ssh_key raw = nullptr;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) {
        if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &raw) != SSH_OK) {
            result.error = "cannot read the SSH host key " + path.string();
            return result;
        }
    } else {
        if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &raw) != SSH_OK) {
            result.error = "cannot make an SSH host key";
            return result;
        }
        // Made private before the key is written into it.
        mode_t old = umask(077);
        int written = ssh_pki_export_privkey_file(raw, nullptr, nullptr, nullptr, path.c_str());
        // The mask belongs to the whole process, so the old one is restored before either outcome
        // is handled.
        umask(old);
        if (written != SSH_OK || chmod(path.c_str(), 0600) != 0) {
            // No KeyPtr owns raw yet, so this early return has to free it by hand.
            ssh_key_free(raw);
            result.error = "cannot write the SSH host key " + path.string();
            return result;
        }
        result.created = true;
    }
    KeyPtr key(raw);
    result.fingerprint = FingerprintOf(key.get());
    // created may already be true here: a newly written file stays on disk although the result
    // counts as failed.
    if (result.fingerprint.empty()) result.error = "cannot take the SSH host key's fingerprint";
    return result;
}

AuthorizedKeysParse ParseAuthorizedKeys(std::string_view text) {
    AuthorizedKeysParse parse;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines count as well, so a fault gives the number an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t pos = 0;
        std::string_view first = NextWord(line, pos);
        if (first.empty() || first.front() == '#') continue;
        std::string_view options;
        std::string_view type = first;
        // With kesto-user="OPS" ssh-ed25519 AAAA the first word is the options and the second the
        // type; with ssh-ed25519 AAAA there are no options, and the line ends as a fault for want
        // of a name.
        if (!IsKeyType(first)) {
            options = first;
            type = NextWord(line, pos);
        }
        std::string_view blob = NextWord(line, pos);
        auto fault = [&](const std::string& why) {
            parse.faults.push_back("line " + std::to_string(number) + ": " + why);
        };
        if (!IsKeyType(type) || blob.empty()) {
            fault("not a key");
            continue;
        }
        std::optional<std::string> name = KestoUser(options);
        if (!name || name->empty()) {
            fault("no kesto-user=\"NAME\" option");
            continue;
        }
        parse.keys.push_back(AuthorizedKey{*name, std::string(type), std::string(blob)});
    }
    return parse;
}

}  // namespace kesto::host
