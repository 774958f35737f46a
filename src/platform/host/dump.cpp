/*
 * Builds header and image in one buffer, writes it to a ".part" file and renames that to the final
 * name. Any failure returns false and leaves an earlier dump in place.
 */
#include "platform/host/dump.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/memory/little_endian.h"

namespace kesto::host {

bool WriteMemoryDump(const HostMemory& memory, const std::filesystem::path& dataDir, uint16_t requestValue,
                     uint32_t ticks) {
    std::vector<uint8_t> bytes(kDumpHeaderBytes + HostMemory::kSize);
    std::memcpy(bytes.data(), "KESTODMP", 8);
    StoreLe16(bytes, 8, kDumpHeaderBytes);
    StoreLe16(bytes, 10, requestValue);
    StoreLe32(bytes, 12, HostMemory::kSize);
    StoreLe32(bytes, 16, ticks);
    // The image starts at byte 20 and fills the rest of the buffer exactly.
    memory.Read(FarPtr{0, 0}, std::span<uint8_t>(bytes).subspan(kDumpHeaderBytes));
    // Written beside and renamed, so a dump never leaves half a file behind.
    const std::filesystem::path file = dataDir / kDumpFileName;
    std::filesystem::path part = file;
    part += ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) return false;
    bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing flushes buffered bytes and can fail too. fclose stands first so that it runs even
    // after a short write.
    whole = std::fclose(out) == 0 && whole;
    std::error_code error;
    if (whole) std::filesystem::rename(part, file, error);
    if (!whole || error) {
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

}  // namespace kesto::host
