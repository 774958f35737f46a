"""The board's page and its WebSocket lines through the real kesto binary:
the files served and nothing else, a whole call, and bad input that ends
its own connection and nothing else."""
import os
import socket
import time
import unittest
import urllib.error
import urllib.request

import kesto_e2e as k
import ws_client as ws
from telnet_client import Caller


def get(port, path, method="GET"):
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), method=method)
    try:
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status, response.headers.get("Content-Type"), response.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Content-Type"), error.read()


def ended(sock, timeout=10):
    """True when the host ends the connection (a close frame counts) in time."""
    sock.settimeout(timeout)
    deadline = time.time() + timeout
    data = b""
    try:
        while time.time() < deadline:
            chunk = sock.recv(65536)
            if not chunk:
                return True
            data += chunk
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False
    return False


def shell(caller):
    caller.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)


class WebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = k.DataDir()
        cls.server = k.Server(cls.data, web=True)
        cls.port = cls.server.web_port

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.data.remove()

    def test_the_page_and_its_files_are_served_and_nothing_else(self):
        status, kind, body = get(self.port, "/")
        self.assertEqual((status, kind), (200, "text/html; charset=utf-8"))
        self.assertIn(b'<script src="xterm.js">', body)
        for path, kind in [("/xterm.js", "text/javascript"), ("/addon-fit.js", "text/javascript"),
                           ("/kesto.js", "text/javascript"), ("/xterm.css", "text/css"),
                           ("/kesto.css", "text/css"), ("/pc.ttf", "font/ttf")]:
            with self.subTest(path):
                status, got, body = get(self.port, path)
                self.assertEqual(status, 200)
                self.assertTrue(got.startswith(kind), got)
                self.assertGreater(len(body), 0)
        for path in ["/kesto.toml", "/../kesto.toml", "/drives/C/README.TXT", "/index.html", "/web/",
                     "/%2e%2e/kesto.toml", "/node_modules/@xterm/xterm/package.json"]:
            with self.subTest(path):
                self.assertEqual(get(self.port, path)[0], 404)
        self.assertEqual(get(self.port, "/", method="POST")[0], 405)

    def test_a_call_over_the_websocket_is_a_line(self):
        caller = ws.WebCaller(self.port)
        try:
            shell(caller)
            caller.send(b"dir\r")
            listing = caller.expect(b"C:\\BBS >")
            self.assertIn(b"bytes free", listing)
            caller.send(b"exit\r")
            caller.expect(b"Choice: ")
            caller.send(b"G")
            caller.expect(b"Goodbye.")
            self.assertTrue(ended(caller.sock))
        finally:
            caller.close()
        with open(os.path.join(self.data.path, "kesto.log")) as log:
            self.assertRegex(log.read(), r"web connection from 127\.0\.0\.1\n")

    def test_bad_input_ends_its_own_connection_and_nothing_else(self):
        def upgraded(headers=None):
            sock, head = ws.handshake(self.port, headers)
            self.assertTrue(head.startswith(b"HTTP/1.1 101"), head)
            return sock

        def refused(headers, status):
            sock, head = ws.handshake(self.port, headers)
            self.assertTrue(head.startswith(b"HTTP/1.1 " + status), head)
            return sock

        def send(sock, data):
            try:
                sock.sendall(data)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the host may hang up while the flood is on its way
            return sock

        def half_closed():
            sock = upgraded()
            sock.shutdown(socket.SHUT_WR)
            return sock

        def header_flood():
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            return send(sock, b"GET / HTTP/1.1\r\n" + b"X-Flood: y\r\n" * 20000)

        big = b"x" * 60000
        cases = [
            ("no upgrade headers", lambda: refused({"Upgrade": None, "Connection": None}, b"400")),
            ("wrong version", lambda: refused({"Sec-WebSocket-Version": "8"}, b"400")),
            ("wrong origin", lambda: refused({"Origin": "http://evil.example"}, b"403")),
            ("unmasked client frame", lambda: send(upgraded(), ws.frame(ws.BINARY, b"dir\r", masked=False))),
            ("oversized frame", lambda: send(upgraded(), ws.frame(ws.BINARY, b"x" * 1000, length=1 << 20))),
            ("fragment storm", lambda: send(upgraded(), ws.frame(ws.BINARY, big, fin=False) +
                                             ws.frame(ws.CONTINUATION, big, fin=False))),
            ("ping flood", lambda: send(upgraded(), ws.frame(ws.PING, b"p" * 125) * 40000)),
            ("half-closed socket", half_closed),
            ("header flood", header_flood),
        ]
        # Two callers in the middle of a call, one of each kind, see the
        # cases through.
        bystander = ws.WebCaller(self.port)
        telnet = Caller(self.server.port)
        try:
            shell(bystander)
            shell(telnet)
            for name, case in cases:
                with self.subTest(name):
                    sock = case()
                    try:
                        self.assertTrue(ended(sock), "still open")
                    finally:
                        sock.close()
            for caller in (bystander, telnet):
                caller.send(b"ver\r")
                self.assertIn(b"Version", caller.expect(b"C:\\BBS >"))
        finally:
            bystander.close()
            telnet.close()
        with open(os.path.join(self.data.path, "kesto.log")) as log:
            self.assertIn("refused: its page is on another site, http://evil.example", log.read())

    def test_callers_not_yet_logged_on_count_over_both_kinds_of_line(self):
        # Three telnet callers at the name prompt use up the address's share.
        waiting = [Caller(self.server.port) for _ in range(3)]
        try:
            for caller in waiting:
                caller.expect(b"Name: ")
            sock, head = ws.handshake(self.port)
            sock.close()
            self.assertTrue(head.startswith(b"HTTP/1.1 429"), head)
        finally:
            for caller in waiting:
                caller.close()


class SilentBrowserTest(unittest.TestCase):
    def test_a_browser_that_stops_reading_is_dropped_and_stalls_no_one(self):
        data = k.DataDir()
        config = data.path + "/kesto.toml"
        with open(config) as f:
            text = f.read()
        with open(config, "w") as f:
            f.write(text.replace("output_timeout_seconds = 60", "output_timeout_seconds = 5"))
        server = k.Server(data, lines=2, web=True)
        try:
            # Logs on, then sends a long run of commands and reads no more.
            silent = ws.WebCaller(server.web_port, receive_buffer=4096)
            silent.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
            silent.send(b"dir\r" * 6000)
            started = time.time()
            other = Caller(server.port)
            other.log_on("sysop", k.SYSOP_PASSWORD)
            other.send(b"W ")
            other.expect(b"Choice: ")
            self.assertLess(time.time() - started, 4.0, "the silent browser held the others up")
            deadline = time.time() + 60
            dropped = False
            while time.time() < deadline and not dropped:
                with open(data.path + "/kesto.log") as log:
                    dropped = "the caller takes no output; hanging up" in log.read()
                time.sleep(0.2)
            self.assertTrue(dropped)
            silent.close()
            other.send(b"G")
            other.expect(b"Goodbye.")
            other.close()
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
