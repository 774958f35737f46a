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

// A call taken off a listening socket: non-blocking and close-on-exec, with
// no send delay and a small kernel send buffer, so what a silent client can
// leave unread stays bounded and its line notices in good time.
struct AcceptedCall {
    int fd = -1;          // -1 when no call was waiting or accept failed
    int error = 0;        // errno when fd is -1
    std::string address;  // the caller's IPv4 address
};

AcceptedCall AcceptCall(int listenFd);

}  // namespace kesto::host
