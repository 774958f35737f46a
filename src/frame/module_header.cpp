#include "frame/module_header.h"

#include <cstring>

#include "frame/old_host_layout.h"

namespace kesto::header {

namespace {

// A near jump (E9 rel16) from one header entry to the routine's offset in the
// code; the host never executes it, but the image carries it as the real one did.
void WriteJump(HostMemory& memory, uint16_t segment, uint16_t at, uint16_t target) {
    memory.SetByte(FarPtr{at, segment}, 0xE9);
    memory.SetWord(FarPtr{static_cast<uint16_t>(at + 1), segment}, static_cast<uint16_t>(target - (at + 3)));
}

// Where the entry routines sit in the image's code.
constexpr uint16_t kFitCheckCode = 0xF1BB;  // the image up to here is 61,883 bytes
constexpr uint16_t kInvokeCode = 0x0460;
constexpr uint16_t kAbortCode = 0x0520;

void WritePatchArea(HostMemory& memory, uint16_t segment) {
    static const char kNotice[] = "KESTO patch area - reserved\r\n";
    static const char kEnd[] = "END PATCH AREA";
    FarPtr at{kPatchArea, segment};
    memory.Fill(at, kPatchAreaSize, ' ');
    memory.Write(at, {reinterpret_cast<const uint8_t*>(kNotice), std::strlen(kNotice)});
    size_t endLength = std::strlen(kEnd);
    memory.Write(at + static_cast<uint16_t>(kPatchAreaSize - endLength),
                 {reinterpret_cast<const uint8_t*>(kEnd), endLength});
}

}  // namespace

void WriteImage(HostMemory& memory, uint16_t segment) {
    memory.Fill(FarPtr{0, segment}, kHeaderSize, 0);
    WriteJump(memory, segment, kFitCheckJump, kFitCheckCode);
    WriteJump(memory, segment, kInvokeJump, kInvokeCode);
    WriteJump(memory, segment, kAbortJump, kAbortCode);
    WriteJump(memory, segment, kSecondInvokeJump, kInvokeCode);
    memory.SetWord(FarPtr{kUdataParagraphs, segment}, kImageUdataParagraphs);
    memory.SetByte(FarPtr{kModuleId, segment}, kImageModuleId);
    memory.SetByte(FarPtr{kHostVersion, segment}, kImageHostVersion);
    memory.Write(FarPtr{kSignature, segment}, {reinterpret_cast<const uint8_t*>("OMU"), 3});
    memory.SetByte(FarPtr{kRevision, segment}, kImageRevision);
    WritePatchArea(memory, segment);
    WriteOldHostTables(memory, FarPtr{kOldHostTables, segment});
}

}  // namespace kesto::header
