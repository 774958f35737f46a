/*
 * Opens the listening socket and takes calls off it without blocking. The descriptor from
 * OpenListenSocket is what AcceptCall expects, and both report failure in the returned struct,
 * with fd left negative. An open descriptor belongs to whoever receives the result.
 */
#include "platform/host/listen_socket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kesto::host {

namespace {

constexpr int kSocketSendBuffer = 64 * 1024;

}  // namespace

AcceptedCall AcceptCall(int listenFd) {
    AcceptedCall call;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
    // asked for here.
    call.fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (call.fd < 0) {
        // EAGAIN here just means that no call was waiting.
        call.error = errno;
        return call;
    }
    int one = 1;
    setsockopt(call.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int sendBuffer = kSocketSendBuffer;
    setsockopt(call.fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // The "?" stays if the address cannot be turned into text.
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    call.address = text;
    return call;
}

ListenSocket OpenListenSocket(const std::string& address, uint16_t port) {
    // Room for a burst of callers connecting at once (the kernel caps it at
    // its own somaxconn).
    constexpr int kListenBacklog = SOMAXCONN > 4096 ? SOMAXCONN : 4096;
    ListenSocket result;
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        result.error = "not an IPv4 address: " + address;
        return result;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        result.error = std::string("cannot open a socket: ") + std::strerror(errno);
        return result;
    }
    int one = 1;
    // Lets a restarted host bind again while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(fd, kListenBacklog) != 0) {
        // The message is built before close, which may change errno.
        result.error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return result;
    }
    socklen_t length = sizeof bound;
    // Reads back the port the kernel chose when 0 was asked for.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    result.fd = fd;
    result.port = ntohs(bound.sin_port);
    return result;
}

}  // namespace kesto::host
