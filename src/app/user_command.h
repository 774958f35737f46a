// The userlog and the passwords from the command line: kesto user list, add
// and passwd, and kesto system-password. They edit the files the host uses,
// and refuse while a host runs on the data directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesto::app {

struct UserCommandOptions {
    std::filesystem::path dataDir = "kesto-data";
    std::string name;
    std::optional<int> level;
    std::optional<std::string> password;  // nothing: asked on a terminal, or generated
};

int ListUsers(const UserCommandOptions& options);
int AddUserCommand(const UserCommandOptions& options);
int SetUserPassword(const UserCommandOptions& options);
int SetSystemPassword(const UserCommandOptions& options);

// The configuration text with [system] password_hash set to hash; the rest
// of the text (and its comments) stays as it was.
std::string WithSystemPasswordHash(const std::string& text, const std::string& hash);

}  // namespace kesto::app
