"""A raw-socket WebSocket caller for end-to-end tests and benchmarks. It
builds its frames itself, so tests can also send what a browser never would
(unmasked frames, huge lengths, storms of fragments)."""
import base64
import os
import socket
import struct
import time

from telnet_client import Caller

BINARY, TEXT, CLOSE, PING, PONG, CONTINUATION = 2, 1, 8, 9, 10, 0


def frame(opcode, payload, fin=True, masked=True, length=None):
    """One frame; length overrides the length field (the payload is still sent)."""
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload) if length is None else length
    mask_bit = 0x80 if masked else 0
    if n < 126:
        head += bytes([mask_bit | n])
    elif n < 65536:
        head += bytes([mask_bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([mask_bit | 127]) + struct.pack(">Q", n)
    if not masked:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


def handshake(port, headers=None, path="/ws", receive_buffer=None):
    """Sends an upgrade request; returns the socket and the response head."""
    sock = socket.socket()
    if receive_buffer:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    sock.settimeout(30)
    sock.connect(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    fields = {
        "Host": "127.0.0.1:%d" % port,
        "Upgrade": "websocket",
        "Connection": "Upgrade",
        "Sec-WebSocket-Key": base64.b64encode(os.urandom(16)).decode(),
        "Sec-WebSocket-Version": "13",
    }
    fields.update(headers or {})
    request = "GET %s HTTP/1.1\r\n" % path
    request += "".join("%s: %s\r\n" % (k, v) for k, v in fields.items() if v is not None) + "\r\n"
    sock.sendall(request.encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            break
        head += chunk
    return sock, head


class WebCaller(Caller):
    """A caller on a WebSocket line: the telnet caller's logon and expect,
    over frames."""

    def __init__(self, port, timeout=30, columns=80, rows=25, receive_buffer=None):
        self.sock, head = handshake(port, receive_buffer=receive_buffer)
        if not head.startswith(b"HTTP/1.1 101"):
            raise AssertionError("no upgrade: %r" % head)
        self.sock.settimeout(timeout)
        self.timeout = timeout
        self.seen = b""
        self.buffer = b""
        self.send_size(columns, rows)

    def send_size(self, columns, rows):
        self.sock.sendall(frame(TEXT, b"size %d %d" % (columns, rows)))

    def send(self, data):
        self.sock.sendall(frame(BINARY, data))

    def read_frame(self):
        """The next frame from the host as (opcode, payload), or None at the end."""
        while True:
            if len(self.buffer) >= 2:
                n = self.buffer[1] & 0x7F
                start = 2
                if n == 126:
                    n, start = struct.unpack(">H", self.buffer[2:4])[0], 4
                elif n == 127:
                    n, start = struct.unpack(">Q", self.buffer[2:10])[0], 10
                if len(self.buffer) >= start + n:
                    opcode = self.buffer[0] & 0x0F
                    payload = self.buffer[start:start + n]
                    self.buffer = self.buffer[start + n:]
                    return opcode, payload
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk

    def expect(self, text, timeout=None):
        deadline = time.time() + (timeout or self.timeout)
        while True:
            index = self.seen.find(text)
            if index >= 0:
                matched = self.seen[:index + len(text)]
                self.seen = self.seen[index + len(text):]
                return matched
            if time.time() > deadline:
                raise AssertionError("no %r in %r" % (text, self.seen[-400:]))
            got = self.read_frame()
            if got is None or got[0] == CLOSE:
                raise AssertionError("closed before %r; got %r" % (text, self.seen[-400:]))
            if got[0] == BINARY:
                self.seen += got[1]
