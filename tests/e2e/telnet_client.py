"""A raw-socket telnet caller for end-to-end tests and benchmarks: it
answers no negotiation, strips the server's IAC sequences from what it
reads, and waits for texts with a deadline."""
import socket
import time

IAC = 255


def strip_telnet(data):
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b != IAC:
            out.append(b)
            i += 1
            continue
        if i + 1 >= len(data):
            break
        cmd = data[i + 1]
        if cmd == IAC:
            out.append(IAC)
            i += 2
        elif cmd == 250:  # SB ... IAC SE
            end = data.find(bytes([IAC, 240]), i + 2)
            i = len(data) if end < 0 else end + 2
        elif cmd in (251, 252, 253, 254):
            i += 3
        else:
            i += 2
    return bytes(out)


SHELL_PROMPT = b"C:\\BBS >"


class Caller:
    def __init__(self, port, timeout=30, receive_buffer=None):
        self.sock = socket.socket()
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(timeout)
        self.sock.connect(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.raw = b""
        self.timeout = timeout

    def expect(self, text, timeout=None):
        deadline = time.time() + (timeout or self.timeout)
        while True:
            seen = strip_telnet(self.raw)
            index = seen.find(text)
            if index >= 0:
                # Keep what follows the match; the telnet framing before it is done.
                rest = seen[index + len(text):]
                self.raw = rest
                return seen[:index + len(text)]
            if time.time() > deadline:
                raise AssertionError("no %r in %r" % (text, seen[-400:]))
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("closed before %r; got %r" % (text, seen[-400:]))
            self.raw += chunk

    def send(self, data):
        self.sock.sendall(data)

    def log_on(self, name, password):
        self.expect(b"Name: ")
        self.send(name.encode() + b"\r")
        self.expect(b"Password: ")
        self.send(password.encode() + b"\r")
        self.expect(b"Choice: ")

    def to_shell(self, name, password, system_password):
        """Logs on and enters the sysop's shell (menu key S)."""
        self.log_on(name, password)
        self.send(b"S")
        self.expect(b"System password: ")
        self.send(system_password.encode() + b"\r")
        self.expect(SHELL_PROMPT)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
