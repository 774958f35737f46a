// The userlog as the module reaches it: a DOS handle that the host lends,
// served by the host itself rather than the DOS stand-in, so that the
// host's rules hold for every record the module writes: whole records only,
// the file never shortened or stretched except by one appended record, each
// write durable when it returns, and a clear password taken into the hash
// store before the record reaches the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frame/host_services.h"
#include "platform/host/userlog_store.h"

namespace kesto::host {

// Outside the DOS process's handle table, so no handle DOS opens is it.
inline constexpr uint16_t kUserlogDosHandle = 0x7FFF;

// A seek, read or write on the userlog's handle.
bool IsUserlogCall(const DosRegisters& regs);

struct UserlogCallHooks {
    // Makes the hash of a clear password (slow: the host runs it away from
    // the lines).
    std::function<std::optional<std::string>(const std::string& clear)> hash;
    // A record has been written; the live copies of its logged-on users get
    // its stored password field.
    std::function<void(uint32_t record, const UserRecord& stored)> written;
};

// Serves one such call, with DOS's registers and error codes.
void ServeUserlogCall(UserlogStore& store, DosRegisters& regs, const UserlogCallHooks& hooks);

}  // namespace kesto::host
