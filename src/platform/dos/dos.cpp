#include "platform/dos/dos.h"

namespace kesto::dos {

Dos::Dos(HostMemory& memory, DosConfig config) : memory_(memory), config_(std::move(config)) {}
Dos::~Dos() = default;

void Dos::Call(uint8_t, DosRegisters& regs) {
    // FIXME: the drive services arrive with the DOS stand-in.
    regs.carry = true;
    regs.ax = 1;
}

}  // namespace kesto::dos
