// A folder under the system's temp directory, removed with everything in it
// when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace kesto::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes a file (creating its folders) below the temp folder.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const;
    std::filesystem::path MakeDir(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace kesto::testing
