/*
 * Builds the shared DOS state and picks the buffer a line's searches write to.
 */
#include "platform/dos/dos_state.h"

namespace kesto::dos {

// Members initialise in declaration order: layout reads config, and files needs memory, layout and
// drives. WriteTables runs as an argument, so the tables exist before FileTable is constructed.
DosState::DosState(HostMemory& hostMemory, DosConfig dosConfig)
    : memory(hostMemory),
      config(std::move(dosConfig)),
      layout(TablesLayout::For(config.tablesSegment, config.handleCount, config.fileTableEntries, config.versionMajor,
                                config.pspSegment)),
      drives(config.drives, config.now),
      resolver(directories),
      files(memory, WriteTables(memory, layout, config.environmentSegment, drives.MappedCount()), layout.psp.segment),
      clock(config.now) {}

uint8_t* DosState::TransferArea(uint8_t line) {
    uint8_t* area = transferAreas[line];
    return area != nullptr ? area : defaultTransferAreas[line].data();
}

}  // namespace kesto::dos
