/*
 * Writes a fixed table of small files below a given root, making folders as it goes and stopping
 * at the first error. The files are compiled in as path and content pairs, so adding one takes
 * only a new table entry.
 */
#include "app/demo_tree.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace kesto::app {

namespace {

using namespace std::string_view_literals;

// The content is a string_view because the archive holds NUL bytes. Its sv suffix keeps the full
// length; a plain literal would be measured up to the first NUL and give only 4 bytes.
struct DemoFile {
    std::string_view path;
    std::string_view content;
};

// Text files use CR LF line ends, as DOS files do.
constexpr DemoFile kFiles[] = {
    {"BBS/README.TXT",
     "Welcome to the KESTO demo drive.\r\n"
     "\r\n"
     "This is drive C: of your board. Try DIR, CD FILES, TYPE README.TXT,\r\n"
     "MD WORK, REN, DEL and HELP at the prompt; EXIT leaves the shell.\r\n"},
    {"BBS/NEWS.TXT",
     "Board news\r\n"
     "Item\tDate\tNote\r\n"
     "Opening\t12-22-26\tLines 1 to 16 are up.\r\n"
     "Files\t12-22-26\tNew uploads live in C:\\BBS\\FILES.\r\n"},
    {"BBS/NIGHTLY.BAT",
     "ECHO OFF\r\n"
     "REM Nightly chores: call as NIGHTLY [/X]\r\n"
     "ECHO Nightly run, parameter %1\r\n"
     "IF \"%1\"==\"X\" GOTO SKIP\r\n"
     "DIR C:\\BBS\\FILES\r\n"
     ":SKIP\r\n"
     "ECHO Done.\r\n"},
    {"BBS/FILES/DEMO.ZIP", "PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv},
    {"BBS/FILES/FILES.BBS", "DEMO.ZIP     An empty archive to try COPY and DEL on\r\n"},
    {"BBS/BATS/CLEANUP.BAT",
     "ECHO Cleaning up the temporary folder\r\n"
     "DEL C:\\BBS\\TEMP\\*.TMP\r\n"},
    {"BBS/TEMP/OLD.TMP", "scratch\r\n"},
};

}  // namespace

std::string WriteDemoTree(const std::filesystem::path& root) {
    std::error_code ec;
    for (const DemoFile& file : kFiles) {
        std::filesystem::path path = root / std::filesystem::path(std::string(file.path));
        // Two entries can share a folder, as in BBS/FILES; for one that exists this does nothing
        // and reports no error.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return "cannot create " + path.parent_path().string() + ": " + ec.message();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
        // A failed open leaves the stream in its fail state, so this also catches a file that
        // could not be opened.
        if (!out) return "cannot write " + path.string();
    }
    return {};
}

}  // namespace kesto::app
