/*
 * Creates a uniquely named folder for each object, fills it on request and deletes it at the end.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace kesto::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesto-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X characters, so the string
    // must be modifiable.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view content) const {
    // An absolute path here would replace the temp folder instead of extending it.
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

std::filesystem::path TempDir::MakeDir(std::string_view relative) const {
    std::filesystem::path dir = path_ / relative;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace kesto::testing
