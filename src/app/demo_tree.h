// The small drive C: a new data directory starts with, for a sysop to try
// the shell on.
#pragma once

#include <filesystem>
#include <string>

namespace kesto::app {

// Creates the tree under root; returns an error message, empty when done.
std::string WriteDemoTree(const std::filesystem::path& root);

}  // namespace kesto::app
