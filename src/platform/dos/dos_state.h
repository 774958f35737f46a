// Everything the DOS stand-in keeps: one DOS process shared by all lines.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "frame/find_record.h"
#include "platform/dos/directory_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_tables.h"
#include "platform/dos/drives.h"
#include "platform/dos/file_table.h"
#include "platform/dos/resolver.h"
#include "platform/dos/search_table.h"

namespace kesto::dos {

inline constexpr size_t kTransferAreaBytes = find_record::kSize;

// The directories a line's walk of a tree has found so far.
using WalkSeen = std::unordered_set<DirKey, DirKeyHash>;
inline constexpr size_t kMaxWalkSeen = 1 << 20;

struct DosState {
    DosState(HostMemory& hostMemory, DosConfig dosConfig);

    // The transfer area searches write to: the one the line set, or the
    // line's own default one.
    uint8_t* TransferArea(uint8_t line);

    // Lines take turns, but the host may run them on threads of their own.
    std::mutex mutex;
    HostMemory& memory;
    DosConfig config;
    TablesLayout layout;
    Drives drives;
    DirectoryCache directories;
    Resolver resolver;
    FileTable files;
    SearchTable searches;
    DosClock clock;
    std::array<uint8_t*, 256> transferAreas{};
    std::array<Confinement, 256> confinements;
    std::array<WalkSeen, 256> walks;
    std::array<std::array<uint8_t, 128>, 256> defaultTransferAreas{};
};

}  // namespace kesto::dos
