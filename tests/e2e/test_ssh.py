"""kesto serve's SSH lines with the real OpenSSH client."""
import os
import signal
import socket
import subprocess
import time
import unittest

import pexpect

import kesto_e2e as k
from ssh_client import SshClientDir
from telnet_client import Caller


class SshTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.server = k.Server(self.data, lines=2, ssh=True)
        self.client = SshClientDir(self.data, self.server)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def log(self):
        with open(os.path.join(self.data.path, "kesto.log"), encoding="latin-1") as f:
            return f.read()

    def test_the_fingerprint_printed_is_the_host_keys(self):
        host_key = os.path.join(self.data.path, "ssh_host_ed25519_key")
        listed = subprocess.run(["ssh-keygen", "-l", "-f", host_key], check=True, capture_output=True,
                                text=True).stdout
        self.assertIn(self.server.fingerprint, listed)
        self.assertEqual(os.stat(host_key).st_mode & 0o777, 0o600)

    def test_password_logon_skips_the_boards_prompts_and_the_shell_asks_the_system_password(self):
        c = self.client.with_password()
        before = c.expect(["Choice: ", "Name: "])
        self.assertEqual(before, 0)
        self.assertIn("Main menu", c.before)
        c.send("S")
        c.expect("System password: ")
        c.send(k.SYSTEM_PASSWORD + "\r")
        c.expect(r"C:\\BBS >")
        c.send("cd files\r")
        c.expect(r"C:\\BBS\\FILES >")
        c.send("dir\r")
        c.expect(r"DEMO     ZIP")
        c.expect(r"C:\\BBS\\FILES >")
        c.send("exit\r")
        c.expect("Choice: ")
        c.send("G")
        c.expect("Goodbye.")
        c.expect(pexpect.EOF)
        self.assertRegex(self.log(), r"ssh connection from 127\.0\.0\.1")
        self.assertIn("logged on as SYSOP (record 0)", self.log())

    def test_wrong_password_and_unknown_name_are_refused(self):
        for user, password in (("SYSOP", "not-the-password"), ("NOBODY", k.SYSOP_PASSWORD)):
            c = self.client.with_password(user, password)
            c.expect("Permission denied")
            c.expect(pexpect.EOF)
            self.assertIn('failed logon as "%s"' % user, self.log())

    def test_failed_ssh_logons_slow_down_telnet_logons_from_the_same_address(self):
        # Three free failures, then the tries wait 1 s, then 2 s, and the
        # next try after those waits 4 s, here on a telnet line.
        for _ in range(5):
            c = self.client.with_password("SYSOP", "not-the-password")
            c.expect("Permission denied")
            c.expect(pexpect.EOF)
        caller = Caller(self.server.port)
        caller.expect(b"Name: ")
        caller.send(b"SYSOP\r")
        caller.expect(b"Password: ")
        start = time.monotonic()
        caller.send(k.SYSOP_PASSWORD.encode() + b"\r")
        caller.expect(b"Choice: ")
        self.assertGreaterEqual(time.monotonic() - start, 1.0)
        caller.close()

    def test_public_key_logon_reaches_the_menu_only_for_the_keys_own_name(self):
        self.client.authorize(self.data, "SYSOP")
        c = self.client.with_key("sysop", encoding="latin-1")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)
        self.assertIn("logged on as SYSOP (record 0)", self.log())
        # The key is the sysop's: it does not log on as anyone else.
        c = self.client.with_key("GUEST", encoding="latin-1")
        c.expect("Permission denied")
        c.expect(pexpect.EOF)

    def shell(self, c):
        c.expect("Choice: ")
        c.send("S")
        c.expect("System password: ")
        c.send(k.SYSTEM_PASSWORD + "\r")
        c.expect(r"C:\\BBS >")

    def test_the_ptys_terminal_type_chooses_the_character_set_and_the_screen_clear(self):
        with open(os.path.join(self.data.drive(), "BBS", "LINE.TXT"), "wb") as f:
            f.write(b"\xc4\xc4\r\n")
        for term, expected, clear in (("xterm-256color", "\xe2\x94\x80\xe2\x94\x80", "\x1b[2J\x1b[H"),
                                      ("ansi", "\xc4\xc4", "\x0c")):
            c = self.client.with_password(env=dict(os.environ, TERM=term))
            self.shell(c)
            # TYPE /P starts its page with a form feed.
            c.send("type line.txt /p\r")
            c.expect(r"C:\\BBS >")
            self.assertIn("/p\r\n" + clear + expected, c.before, term)
            c.send("exit\r")
            c.expect("Choice: ")
            c.send("G")
            c.expect(pexpect.EOF)

    def test_an_xterms_keys_reach_the_shell_and_the_console_as_pc_keys(self):
        c = self.client.with_password(env=dict(os.environ, TERM="xterm"))
        self.shell(c)
        # Backspace (DEL) edits the line; F3 brings the last command back.
        c.send("verxx\x7f\x7f\r")
        c.expect(r"C:\\BBS >")
        self.assertIn("Version", c.before)
        c.send("echo again\r")
        c.expect(r"C:\\BBS >")
        c.send("\x1bOR\r")
        c.expect(r"C:\\BBS >")
        self.assertIn("echo again\r\n", c.before)
        c.send("exit\r")
        # F1 opens the console's help and closes it again.
        c.expect("Choice: ")
        c.send("C")
        c.expect("System password: ")
        c.send(k.SYSTEM_PASSWORD + "\r")
        c.expect_exact("F1=Help")
        c.send("\x1bOP")
        c.expect_exact("Esc: Exit Remote Console")
        c.send("\x1bOP\x1b")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)

    def test_a_window_resize_during_the_call_moves_the_callers_width_and_length(self):
        # The SYSOP's record at auto, so that his window gives both.
        self.server.stop()
        self.data.screen_at_auto()
        with open(os.path.join(self.data.drive(), "BBS", "LONG.TXT"), "w", newline="\r\n") as f:
            f.write("".join("row %02d\n" % n for n in range(1, 81)))
        self.server = k.Server(self.data, lines=2, ssh=True)
        self.client.follow(self.server)
        c = self.client.with_password(env=dict(os.environ, TERM="xterm"))
        self.shell(c)

        def page_and_editor():
            """The rows TYPE /P shows in a page, and the editor's bar: its
            width and the row it stands on."""
            c.send("type long.txt /p\r")
            c.expect("-more-")
            rows = c.before.count("row ")
            c.send("\x03")
            c.expect(r"C:\\BBS >")
            c.send("edit long.txt\r")
            c.expect(r"\x1b\[0;30;46m([^\x1b]*)\x1b\[(\d+);1H")
            bar = (len(c.match.group(1)), int(c.match.group(2)))
            c.send("\x1b")
            c.expect_exact("(Yes/No/Resume)? ")
            c.send("n")
            c.expect(r"C:\\BBS >")
            return rows, bar

        self.assertEqual(page_and_editor(), (23, (80, 24)))
        c.setwinsize(40, 100)
        # The line takes the new size when it next runs, at a key.
        deadline = time.time() + 10
        while "window 100x40" not in self.log():
            self.assertLess(time.time(), deadline, "no window change in the log")
            c.send("\r")
            c.expect(r"C:\\BBS >")
        self.assertEqual(page_and_editor(), (39, (100, 40)))
        c.send("exit\r")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)

    def test_a_second_session_over_one_connection_is_refused(self):
        control = os.path.join(self.client.dir, "control")
        first = self.client.with_password()
        first.expect("Choice: ")
        first.close()
        c = self.client.spawn("SYSOP", "-o", "PubkeyAuthentication=no", "-o", "ControlMaster=yes", "-o",
                     "ControlPath=" + control)
        c.expect("password: ")
        c.sendline(k.SYSOP_PASSWORD)
        c.expect("Choice: ")
        second = subprocess.run(["ssh", "-F", "/dev/null", "-o", "ControlPath=" + control, "-o", "ControlMaster=no",
                                 "-p", str(self.client.port), "SYSOP@127.0.0.1", "dir"],
                                capture_output=True, text=True, timeout=15)
        self.assertNotEqual(second.returncode, 0)
        exec_call = subprocess.run(["ssh", "-F", "/dev/null", "-o", "ControlPath=" + control, "-o",
                                    "ControlMaster=no", "-p", str(self.client.port), "-N", "-L",
                                    "9:127.0.0.1:9", "SYSOP@127.0.0.1"], capture_output=True, text=True,
                                   timeout=15)
        self.assertNotEqual(exec_call.returncode, 0)
        # The first session goes on.
        c.send("W ")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)

    def test_a_caller_who_stops_reading_drops_alone(self):
        self.server.stop()
        self.data.set_server(output_timeout_seconds=2)
        with open(os.path.join(self.data.drive(), "BBS", "BIG.TXT"), "w") as f:
            f.write(("x" * 70 + "\r\n") * 40000)
        self.server = k.Server(self.data, lines=2, ssh=True)
        self.client.follow(self.server)
        stalled = self.client.with_password()
        stalled.expect("Choice: ")
        stalled.send("S")
        stalled.expect("System password: ")
        stalled.send(k.SYSTEM_PASSWORD + "\r")
        stalled.expect(r"C:\\BBS >")
        stalled.send("type big.txt\r")
        stalled.expect("xxxx")
        os.kill(stalled.pid, signal.SIGSTOP)
        try:
            other = self.client.with_password()
            other.expect("Choice: ")
            deadline = time.time() + 30
            while "the caller takes no output; hanging up" not in self.log():
                self.assertLess(time.time(), deadline, "the stalled line did not hang up")
                other.send("W ")
                other.expect("Choice: ")
                time.sleep(0.2)
            other.send("G")
            other.expect(pexpect.EOF)
        finally:
            os.kill(stalled.pid, signal.SIGCONT)
        stalled.expect(pexpect.EOF, timeout=30)

    def test_silent_and_garbage_connections_hold_only_a_pending_slot(self):
        silent = [socket.create_connection(("127.0.0.1", self.client.port), timeout=10) for _ in range(3)]
        time.sleep(0.3)
        extra = socket.create_connection(("127.0.0.1", self.client.port), timeout=10)
        # Beyond the pending slots for one address: closed at once.
        self.assertEqual(extra.recv(4096), b"")
        extra.close()
        for s in silent:
            s.close()
        garbage = socket.create_connection(("127.0.0.1", self.client.port), timeout=10)
        garbage.sendall(b"GET / HTTP/1.0\r\n\r\n" + bytes(range(256)) * 4)
        # Closed, with or without the unread garbage resetting it.
        try:
            while garbage.recv(4096):
                pass
        except ConnectionResetError:
            pass
        garbage.close()
        # The lines are all still free for real callers.
        for _ in range(2):
            c = self.client.with_password()
            c.expect("Choice: ")
        self.assertNotIn("All lines are busy", c.before)


if __name__ == "__main__":
    unittest.main()
