// Passwords as the sysop gives them on the command line or a terminal
// (UTF-8), turned into what a caller types on a line: CP437 bytes, the form
// the host hashes and checks. A password must be typeable on every line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kesto::app {

inline constexpr size_t kPasswordShortest = 8;
inline constexpr size_t kPasswordLongest = 32;  // what the logon prompt takes

struct PasswordText {
    std::optional<std::string> cp437;  // the password as a line types it
    std::string error;                 // why it cannot be used
};

// The password in CP437, or why not: shorter than 8 or longer than 32
// characters, a control character, or a character CP437 does not have.
PasswordText PasswordForLines(std::string_view utf8);

enum class Entry : uint8_t { Given, Empty, NoTerminal };

struct AskedPassword {
    Entry entry = Entry::NoTerminal;
    std::string cp437;
};

// Asks twice on the terminal without echo until the two entries match and
// the password can be used; an empty first entry leaves the choice to the
// caller (who then generates one).
AskedPassword AskNewPassword(const char* what);

struct ChosenPassword {
    std::optional<std::string> cp437;  // as a line types it
    bool generated = false;            // to be shown once
    std::string error;
};

enum class Asking : uint8_t { OnTerminal, Never };

// The given password (flag names it in an error), one asked on a terminal,
// or a generated one.
ChosenPassword ChoosePassword(const std::optional<std::string>& given, const char* what, std::string_view flag,
                              Asking asking);

}  // namespace kesto::app
