"""kesto serve with the real telnet client and with raw sockets."""
import os
import socket
import sys
import time
import unittest

import pexpect

import kesto_e2e as k


def telnet(port):
    return pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=10, encoding="latin-1")


def log_on(client, name="sysop", password=k.SYSOP_PASSWORD):
    client.expect("Name: ")
    client.send(name + "\r")
    client.expect("Password: ")
    client.send(password + "\r")


class RawClient:
    """A socket that answers no telnet negotiation at all."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.seen = b""

    def expect(self, text, timeout=10):
        deadline = time.time() + timeout
        while text not in self.seen:
            if time.time() > deadline:
                raise AssertionError("no %r in %r" % (text, self.seen[-300:]))
            chunk = self.sock.recv(4096)
            if not chunk:
                raise AssertionError("closed before %r; got %r" % (text, self.seen[-300:]))
            self.seen += chunk
        index = self.seen.index(text) + len(text)
        before, self.seen = self.seen[:index], self.seen[index:]
        return before

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        self.sock.close()


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def test_logon_menu_who_and_logoff_with_telnet(self):
        c = telnet(self.server.port)
        log_on(c)
        c.expect("Choice: ")
        self.assertIn("Who is on", c.before)
        c.send("W ")
        c.expect("Choice: ")
        self.assertRegex(c.before, r"\n\s+1  SYSOP\s+On")
        c.send("G")
        c.expect("Goodbye.")
        c.expect(pexpect.EOF)

    def test_two_callers_in_separate_shells_keep_their_own_directories(self):
        a = telnet(self.server.port)
        b = telnet(self.server.port)
        for c in (a, b):
            log_on(c)
            c.expect("Choice: ")
            c.send("S")
            c.expect("System password: ")
            c.send(k.SYSTEM_PASSWORD + "\r")
            c.expect(r"C:\\BBS >")
        a.send("cd files\r")
        a.expect(r"C:\\BBS\\FILES >")
        b.send("cd temp\r")
        b.expect(r"C:\\BBS\\TEMP >")
        a.send("dir\r")
        a.expect(r"DEMO     ZIP")
        a.expect(r"C:\\BBS\\FILES >")
        b.send("dir\r")
        b.expect(r"OLD      TMP")
        b.expect(r"C:\\BBS\\TEMP >")
        for c in (a, b):
            c.send("exit\r")
            c.expect("Choice: ")
            c.send("G")
            c.expect(pexpect.EOF)

    def test_three_wrong_passwords_hang_up_and_the_password_is_not_logged(self):
        c = telnet(self.server.port)
        for _ in range(3):
            log_on(c, password="not-it")
            c.expect("Logon failed.")
        c.expect("Too many tries; goodbye.")
        c.expect(pexpect.EOF)
        with open(self.data.path + "/kesto.log") as log:
            text = log.read()
        self.assertIn('failed logon as "sysop"', text)
        self.assertNotIn("not-it", text)

    def test_sysop_shell_asks_the_system_password_on_remote_lines(self):
        c = telnet(self.server.port)
        log_on(c)
        c.expect("Choice: ")
        c.send("S")
        c.expect("System password: ")
        c.send("wrong\r")
        c.expect("Wrong password.")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)

    def test_connections_beyond_the_lines_are_told_and_closed(self):
        first = RawClient(self.server.port)
        first.expect(b"Name: ")
        second = RawClient(self.server.port)
        second.expect(b"Name: ")
        for _ in range(500):
            extra = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
            data = b""
            while True:
                chunk = extra.recv(4096)
                if not chunk:
                    break
                data += chunk
            self.assertIn(b"All lines are busy", data)
            extra.close()
        first.close()
        second.close()

    def test_a_dropped_caller_frees_the_line_for_the_next(self):
        for _ in range(2):
            c = RawClient(self.server.port)
            c.expect(b"Name: ")
            c.send(b"sysop\r")
            c.expect(b"Password: ")
            c.close()
        a = RawClient(self.server.port)
        a.expect(b"Name: ")
        b = RawClient(self.server.port)
        b.expect(b"Name: ")
        a.close()
        b.close()

    def test_garbage_and_long_subnegotiation_do_not_stop_the_host(self):
        c = RawClient(self.server.port)
        c.expect(b"Name: ")
        c.send(b"\xff\xfa\x18" + b"x" * 200000)
        time.sleep(0.2)
        c.close()
        d = RawClient(self.server.port)
        d.expect(b"Name: ")
        d.send(b"sysop\r" + k.SYSOP_PASSWORD.encode() + b"\r")
        d.expect(b"Choice: ")
        d.send(b"G")
        d.expect(b"Goodbye.")
        d.close()


@unittest.skipIf(os.environ.get("KESTO_SANITIZED") == "1",
                 "the sanitizers' own checks need file descriptors and report falsely without them")
class DescriptorShortageTest(unittest.TestCase):
    """With the host out of file descriptors, accepting must not spin."""

    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def cpu_seconds(self, pid):
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def test_running_out_of_descriptors_pauses_accepting(self):
        import subprocess
        import re
        # Every connection comes from the loopback address.
        self.data.set_server(unauthenticated_per_address=40)
        process = subprocess.Popen(
            ["bash", "-c", 'ulimit -n 16; exec "$0" serve --data "$1" --listen 127.0.0.1:0 --ssh-listen "" --no-console --lines 16',
             k.BINARY, self.data.path],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r"telnet 127\.0\.0\.1 (\d+)", process.stderr.readline()).group(1))
            holders = []
            for _ in range(40):
                try:
                    holders.append(socket.create_connection(("127.0.0.1", port), timeout=5))
                except OSError:
                    break
            time.sleep(1.0)
            before = self.cpu_seconds(process.pid)
            time.sleep(2.0)
            spent = self.cpu_seconds(process.pid) - before
            self.assertLess(spent, 0.5, "the accept loop spins while descriptors are short")
            with open(self.data.path + "/kesto.log") as log:
                self.assertIn("out of file descriptors; accepting paused", log.read())
            for h in holders:
                h.close()
            time.sleep(1.5)
            c = RawClient(port)
            c.expect(b"Name: ")
            c.close()
        finally:
            process.terminate()
            process.wait(timeout=10)


class SlowClientTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        config = self.data.path + "/kesto.toml"
        with open(config) as f:
            text = f.read()
        with open(config, "w") as f:
            f.write(text.replace("output_timeout_seconds = 60", "output_timeout_seconds = 15"))
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def test_a_caller_who_stops_reading_is_dropped_and_stalls_no_one(self):
        silent = socket.socket()
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        silent.connect(("127.0.0.1", self.server.port))
        silent.sendall(b"sysop\r" + k.SYSOP_PASSWORD.encode() + b"\rS" + k.SYSTEM_PASSWORD.encode() + b"\r")
        # More than a type-ahead before logon would be a flood: the rest
        # follows once the caller is on.
        deadline = time.time() + 60
        while time.time() < deadline:
            with open(self.data.path + "/kesto.log") as log:
                if "line  1 logged on as record" in log.read():
                    break
            time.sleep(0.05)
        silent.sendall(b"dir\r" * 6000)
        started = time.time()
        other = RawClient(self.server.port)
        other.expect(b"Name: ")
        other.send(b"sysop\r" + k.SYSOP_PASSWORD.encode() + b"\r")
        other.expect(b"Choice: ")
        other.send(b"W ")
        other.expect(b"Choice: ")
        # Well inside the silent line's output time-out: nobody waited for it.
        self.assertLess(time.time() - started, 10.0, "the silent caller held the others up")
        # The silent caller's line hangs up once its output has waited too
        # long; the test never reads from it, which would end the wait.
        deadline = time.time() + 60
        closed = False
        while time.time() < deadline and not closed:
            with open(self.data.path + "/kesto.log") as log:
                closed = "line  1 the caller takes no output; hanging up" in log.read()
            time.sleep(0.2)
        self.assertTrue(closed)
        silent.close()
        other.send(b"G")
        other.expect(b"Goodbye.")
        other.close()


if __name__ == "__main__":
    unittest.main()
