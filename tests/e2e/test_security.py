"""What a hostile caller meets: private files, the host's text function."""
import os
import socket
import stat
import time
import unittest

import kesto_e2e as k
from telnet_client import Caller


class PrivateFilesTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def test_data_directory_configuration_and_log_are_the_owners_only(self):
        k.run(self.data, "C:\\BBS /S", b"exit\r")
        for name, mode in [("", 0o700), ("kesto.toml", 0o600), ("kesto.log", 0o600),
                           ("userlog.pwd", 0o600)]:
            with self.subTest(name=name or "data directory"):
                path = os.path.join(self.data.path, name)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode)

    def test_host_text_function_shows_the_help_and_the_text_folder_only(self):
        os.makedirs(os.path.join(self.data.path, "text"))
        with open(os.path.join(self.data.path, "text", "NEWS.TXT"), "w") as f:
            f.write("board news\r\n")
        os.symlink(os.path.join(self.data.path, "userlog.pwd"),
                   os.path.join(self.data.path, "text", "LINK.TXT"))
        with open(os.path.join(self.data.path, "kesto.log"), "a") as f:
            f.write("2026-12-22 10:00:00 host    a line of the log\n")
        hidden = b"$argon2id$"
        rows = [
            ("the help file", "", b"KESTO", True),
            ("the help file by name", "kesto.hlp", b"KESTO", True),
            ("a text folder file", "NEWS.TXT", b"board news", True),
            ("the password hashes", "userlog.pwd", hidden, False),
            ("the userlog", "userlog.dat", b"SYSOP", False),
            ("the configuration", "kesto.toml", b"[server]", False),
            ("the log", "kesto.log", b"a line of the log", False),
            ("a link in the text folder", "LINK.TXT", hidden, False),
        ]
        for name, parameter, text, shown in rows:
            with self.subTest(name=name):
                result = k.run(self.data, "C:\\BBS /D", ("dovorn 1 %s\r exit\r" % parameter).encode())
                output = result.stdout.split(b"dovorn 1", 1)[1]
                self.assertEqual(text in output, shown, output[:300])


def closed_within(sock, seconds):
    """Reads until the host closes the socket; what came, or None on time-out."""
    sock.settimeout(seconds)
    seen = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return seen
            seen += chunk
    except (socket.timeout, ConnectionResetError):
        return None


class LimitsTest(unittest.TestCase):
    """The limits a caller meets before and after logon, each with a short
    setting of its own."""

    def serve(self, lines=4, **settings):
        self.data = k.DataDir()
        self.data.set_server(**settings)
        self.server = k.Server(self.data, lines=lines)
        return self.server

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def log(self):
        with open(os.path.join(self.data.path, "kesto.log")) as f:
            return f.read()

    def test_a_flood_before_logon_is_hung_up_and_memory_stays_flat(self):
        server = self.serve(lines=16, unauthenticated_per_address=16)
        callers = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(16)]
        time.sleep(0.5)
        start = k.rss_kb(server.process.pid)
        chunk = b"A" * 65536
        sent = [0] * len(callers)
        deadline = time.time() + 10
        open_callers = list(range(len(callers)))
        while open_callers and time.time() < deadline:
            for i in list(open_callers):
                try:
                    callers[i].setblocking(False)
                    sent[i] += callers[i].send(chunk)
                except BlockingIOError:
                    pass
                except OSError:
                    open_callers.remove(i)
        grown = k.rss_kb(server.process.pid) - start
        for c in callers:
            c.close()
        self.assertEqual(open_callers, [], "a flooding caller stayed on")
        self.assertLess(grown, 20 * 1024, "the host grew by %d kB" % grown)
        self.assertEqual(self.log().count("input flood before logon; hanging up"), 16)

    def test_type_ahead_after_logon_pushes_back_on_the_caller(self):
        server = self.serve()
        with open(os.path.join(self.data.drive(), "BBS", "BIG.TXT"), "wb") as f:
            f.write(b"a line of a long listing that keeps the line busy for a while\r\n" * 100000)
        c = Caller(server.port)
        c.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
        start = k.rss_kb(server.process.pid)
        # The listing is not read, so the line stops; the keys sent meanwhile
        # fill its type-ahead, then the kernel's buffers, then no more go.
        c.send(b"type big.txt\r")
        c.sock.setblocking(False)
        sent, quiet_since = 0, time.time()
        while time.time() - quiet_since < 2 and sent < 64 << 20:
            try:
                sent += c.sock.send(b"x" * 65536)
                quiet_since = time.time()
            except BlockingIOError:
                time.sleep(0.05)
        grown = k.rss_kb(server.process.pid) - start
        c.close()
        self.assertLess(sent, 8 << 20, "the host took %d bytes of type-ahead" % sent)
        self.assertLess(grown, 20 * 1024, "the host grew by %d kB" % grown)

    def test_each_address_may_have_only_so_many_callers_not_yet_on(self):
        server = self.serve(lines=6, unauthenticated_per_address=2)
        first = [Caller(server.port) for _ in range(2)]
        third = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        self.assertIn(b"Too many calls from your address", closed_within(third, 10) or b"")
        self.assertIn("call from 127.0.0.1 refused: too many from there not yet logged on", self.log())
        # Once one of them is on, another may call.
        first[0].log_on("sysop", k.SYSOP_PASSWORD)
        fourth = Caller(server.port)
        fourth.expect(b"Name: ")
        for c in first + [fourth]:
            c.close()

    def test_time_limits_before_and_after_logon(self):
        server = self.serve(first_byte_timeout_seconds=3, logon_timeout_seconds=3, idle_timeout_seconds=4)
        rows = []
        # Nothing at all: closed after the first-byte time-out.
        silent = socket.create_connection(("127.0.0.1", server.port))
        started = time.time()
        self.assertIsNotNone(closed_within(silent, 10))
        rows.append(("silent", time.time() - started, 2.9, 5.0))
        # A key now and then: the logon time-out is for the whole logon.
        slow = Caller(server.port)
        started = time.time()
        slow.expect(b"Name: ")
        try:
            for _ in range(20):
                slow.send(b"a")
                time.sleep(0.5)
        except OSError:
            pass
        self.assertIsNotNone(closed_within(slow.sock, 10))
        rows.append(("slow logon", time.time() - started, 2.9, 6.0))
        # On, then idle: a warning, then the hang-up.
        idle = Caller(server.port)
        idle.log_on("sysop", k.SYSOP_PASSWORD)
        started = time.time()
        idle.expect(b"this line hangs up soon", timeout=10)
        warned = time.time() - started
        self.assertIsNotNone(closed_within(idle.sock, 10))
        rows.append(("idle warning", warned, 1.5, 3.5))
        rows.append(("idle hang-up", time.time() - started, 3.5, 6.0))
        for name, seconds, low, high in rows:
            with self.subTest(name=name):
                self.assertTrue(low <= seconds <= high, "%.2f s" % seconds)
        self.assertIn("nothing received from 127.0.0.1; hanging up", self.log())
        self.assertIn("no key for 4 seconds; hanging up", self.log())

    def test_three_wrong_system_passwords_end_the_call(self):
        server = self.serve()
        c = Caller(server.port)
        c.log_on("sysop", k.SYSOP_PASSWORD)
        for _ in range(3):
            c.send(b"S")
            c.expect(b"System password: ")
            c.send(b"guess\r")
            c.expect(b"Wrong password.")
        c.expect(b"Goodbye.")
        self.assertIsNotNone(closed_within(c.sock, 10))
        self.assertIn("too many wrong system passwords; the call ends", self.log())

    def test_failed_logons_from_one_address_wait_longer_each_time(self):
        server = self.serve()
        c = Caller(server.port)
        times = []
        for attempt in range(6):
            if attempt == 3:
                # Three tries per call; the address is remembered.
                c.expect(b"Too many tries")
                c.close()
                c = Caller(server.port)
            c.expect(b"Name: ")
            c.send(b"sysop\r")
            c.expect(b"Password: ")
            started = time.time()
            c.send(b"wrong-%d\r" % attempt)
            c.expect(b"Logon failed.")
            times.append(time.time() - started)
        c.close()
        # The first three cost only the check; then each try waits for the
        # one before: 1 s (spent calling again), 2 s, 4 s.
        self.assertLess(max(times[:4]), 0.9, times)
        self.assertGreater(times[4], 1.7, times)
        self.assertGreater(times[5], 3.7, times)
        self.assertIn('failed logon as "sysop" from 127.0.0.1', self.log())


class InterruptTest(unittest.TestCase):
    def test_ctrl_c_ends_a_large_type_within_one_buffer(self):
        data = k.DataDir()
        server = k.Server(data, lines=2)
        try:
            with open(os.path.join(data.drive(), "BBS", "BIG.TXT"), "wb") as f:
                for n in range(200000):  # 16 MB
                    f.write(b"%07d the same line over and over, long enough to fill eighty columns.....\r\n" % n)
            # A small window, so that what is in flight is the host's alone.
            c = Caller(server.port, timeout=60, receive_buffer=65536)
            c.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
            c.send(b"type big.txt\r")
            c.expect(b"0001000 the same line")
            c.send(b"\x03")
            rest = c.expect(b"C:\\BBS >")
            # The host's queue, its flush size and the kernel's buffers: far
            # below the 16 MB the listing would have sent.
            self.assertLess(len(rest), 1 << 20, "%d bytes after the ^C" % len(rest))
            c.send(b"exit\r")
            c.expect(b"Choice: ")
            c.close()
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
