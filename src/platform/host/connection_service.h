// The host's side of a line's connection, alike for every kind of line that
// reads its caller from a socket on the host's own loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
#include "platform/host/line_services.h"

namespace kesto::host {

// One poll round of a telnet or browser line's connection: output moves
// on; the caller's keys, as many as the type-ahead takes, and a new window
// size go to the line; a caller who floods the line before logon is hung
// up; and a connection that has closed drops its line. keysWaiting: the
// connection holds keys already read, so it is read without poll's word.
template <typename Connection>
void ServiceConnection(Host& host, int line, Connection& connection, short revents, bool keysWaiting = false) {
    if (revents & POLLOUT) connection.Flush();
    // A caller gone while his type-ahead is full: nothing more can be read,
    // and poll would report the hang-up again at once.
    if ((revents & (POLLHUP | POLLERR)) && host.InputRoom(line) == 0) connection.Close();
    if ((revents & (POLLIN | POLLHUP | POLLERR)) || keysWaiting) {
        std::vector<uint8_t> keys = connection.ReadAvailable(host.InputRoom(line));
        if (connection.TakeResized()) host.WindowChanged(line);
        host.DeliverBytes(line, keys);
        // Before logon a caller types a name and a password; more than a
        // whole type-ahead is a flood.
        if (!host.Line(line).authenticated && connection.DataBytesReceived() > kTypeAheadKeys && !connection.Closed()) {
            host.Log().Line(line, "input flood before logon; hanging up");
            connection.Close();
        }
    }
    if (connection.Closed()) {
        host.Log().Line(line, "connection closed");
        host.DropLine(line);
    }
}

// Starts a caller's program on a line whose terminal is the connection.
// However the call ends, the connection closes with it and the line is free
// again.
template <typename Connection>
void StartCallOnLine(Host& host, int line, Connection& connection, std::string address,
                     std::function<void(LineServices&)> program) {
    host.StartLine(
        line, &connection,
        [&host, &connection, line, address = std::move(address), program = std::move(program)](LineServices& services) {
            services.Line().peerAddress = address;
            try {
                program(services);
            } catch (const LineDropped&) {
            }
            connection.Close();
            host.Line(line).terminal = nullptr;
            host.Line(line).peerAddress.clear();
            host.Log().Line(line, "call ended");
        });
}

}  // namespace kesto::host
