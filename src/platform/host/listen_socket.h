// The non-blocking listening TCP socket every kind of line is called on.
#pragma once

#include <cstdint>
#include <string>

namespace kesto::host {

struct ListenSocket {
    int fd = -1;
    uint16_t port = 0;  // the one bound, when 0 was asked for
    std::string error;  // empty when listening
};

ListenSocket OpenListenSocket(const std::string& address, uint16_t port);

}  // namespace kesto::host
