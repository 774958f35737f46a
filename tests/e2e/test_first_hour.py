"""A new sysop's first hour through the real binary: start-up faults, kesto
init's passwords, users from the command line, what the log records and what
callers are told."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import pexpect

import kesto_e2e as k
from telnet_client import Caller


def kesto(*args, stdin=subprocess.DEVNULL):
    return subprocess.run([k.BINARY, *args], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=60)


def set_setting(data, section, key, value):
    path = os.path.join(data.path, "kesto.toml")
    with open(path) as f:
        text = f.read()
    text = re.sub(r"(\[%s\][^\[]*?)^%s = [^\n]*$" % (re.escape(section), key),
                  lambda m: m.group(1) + "%s = %s" % (key, value), text, count=1, flags=re.M | re.S)
    with open(path, "w") as f:
        f.write(text)


def log_text(data):
    with open(os.path.join(data.path, "kesto.log"), encoding="latin-1") as f:
        return f.read()


class StartUpFaultTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def assertRefused(self, result, text):
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn(result.returncode, (-6, 134), "aborted")
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn(text, lines[0])

    def serve(self, *extra):
        return kesto("serve", "--data", self.data.path, "--no-console", "--listen", "127.0.0.1:0", *extra)

    def test_faults_stop_serve_and_run_with_one_line(self):
        log = os.path.join(self.data.path, "kesto.log")
        drive = self.data.drive()
        passwords = os.path.join(self.data.path, "userlog.pwd")
        cases = [
            ("unwritable log", lambda: (os.path.exists(log) and os.remove(log), os.mkdir(log)),
             lambda: os.rmdir(log), "cannot write the log"),
            ("missing drive C", lambda: os.rename(drive, drive + ".gone"),
             lambda: os.rename(drive + ".gone", drive), "drive C: has no folder"),
            ("missing password file", lambda: os.rename(passwords, passwords + ".gone"),
             lambda: os.rename(passwords + ".gone", passwords), "no password file"),
        ]
        for name, breaks, mends, text in cases:
            with self.subTest(name):
                breaks()
                try:
                    self.assertRefused(self.serve(), text)
                    self.assertRefused(kesto("run", "--data", self.data.path, "C:\\BBS/S"), text)
                finally:
                    mends()

    def test_listen_address_fault(self):
        result = kesto("serve", "--data", self.data.path, "--no-console", "--listen", "300.1.2.3:23")
        self.assertRefused(result, "not an IPv4 address")

    def test_a_mistyped_data_directory_is_not_made(self):
        missing = os.path.join(self.data.root, "nope")
        for command in ("serve", "run"):
            with self.subTest(command):
                result = kesto(command, "--data", missing, *(["C:\\BBS/S"] if command == "run" else []))
                self.assertRefused(result, "kesto init " + missing)
                self.assertFalse(os.path.exists(missing))

    def test_version(self):
        result = kesto("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^kesto \d+\.\d+\.\d+\n$")


class InstallTest(unittest.TestCase):
    def test_cmake_install_puts_the_program_man_page_and_unit_in_place(self):
        prefix = tempfile.mkdtemp(prefix="kesto-install-")
        try:
            build = os.path.dirname(os.path.abspath(k.BINARY))
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL, timeout=120)
            installed = subprocess.run([os.path.join(prefix, "bin", "kesto"), "--version"],
                                       stdout=subprocess.PIPE, text=True, check=True)
            self.assertTrue(installed.stdout.startswith("kesto "))
            with open(os.path.join(prefix, "share", "man", "man1", "kesto.1")) as f:
                page = f.read()
            self.assertIn(".TH KESTO 1", page)
            self.assertIn("kesto user add NAME", page)
            with open(os.path.join(prefix, "share", "kesto", "kesto.service")) as f:
                self.assertIn("ExecStart=/usr/local/bin/kesto serve", f.read())
        finally:
            shutil.rmtree(prefix, ignore_errors=True)


class InitPasswordTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kesto-e2e-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_passwords_a_line_cannot_take_are_refused(self):
        cases = [("short", "seven77", "shorter than 8"),
                 ("outside CP437", "パスワードです", "cannot send"),
                 ("control", "tab\there123", "control character")]
        for name, password, text in cases:
            with self.subTest(name):
                path = os.path.join(self.root, name)
                result = kesto("init", path, "--password", password, "--system-password", "syspw1234")
                self.assertEqual(result.returncode, 2)
                self.assertIn("--password: ", result.stderr)
                self.assertIn(text, result.stderr)
                self.assertFalse(os.path.exists(path))

    def test_a_non_ascii_password_from_init_logs_on_from_a_utf8_terminal(self):
        path = os.path.join(self.root, "data")
        password = "ÄÖ-ümlaut"
        kesto("init", path, "--password", password, "--system-password", "syspw1234")
        data = k.DataDir.__new__(k.DataDir)
        data.root, data.path = self.root, path
        server = k.Server(data)
        try:
            caller = Caller(server.port)
            caller.expect(b"Name: ")
            caller.send(b"sysop\r")
            caller.expect(b"Password: ")
            caller.send(password.encode("utf-8") + b"\r")
            caller.expect(b"Choice: ")
            caller.close()
        finally:
            server.stop()


class UsersFromTheCommandLineTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def test_add_list_log_on_and_reset_the_sysop_password(self):
        added = kesto("user", "add", "alice", "--level", "20", "--password", "alice-pw-1", "--data", self.data.path)
        self.assertEqual(added.returncode, 0, added.stderr)
        self.assertIn("Added ALICE as record 1, level 20.", added.stdout)
        refused = [("", "a user's name cannot be empty"),
                   ("x" * 32, "x" * 32 + " is too long: a user's name has at most 31 characters")]
        for name, reason in refused:
            with self.subTest(name=name):
                result = kesto("user", "add", name, "--password", "some-pw-11", "--data", self.data.path)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, "kesto user add: " + reason + "\n")
        again = kesto("user", "add", "ALICE", "--password", "alice-pw-1", "--data", self.data.path)
        self.assertEqual(again.returncode, 2)
        self.assertIn("already in the userlog", again.stderr)
        # NEW at "Name:" makes an account: a user of that name could not log on.
        new = kesto("user", "add", "New", "--password", "new-pw-11", "--data", self.data.path)
        self.assertEqual(new.returncode, 2)
        self.assertIn("NEW cannot be a user's name", new.stderr)
        listed = kesto("user", "list", "--data", self.data.path)
        self.assertRegex(listed.stdout, r"\n\s+0  SYSOP\s+255  set\n\s+1  ALICE\s+20  set\n")
        reset = kesto("user", "passwd", "sysop", "--password", "new-sysop-9", "--data", self.data.path)
        self.assertEqual(reset.returncode, 0, reset.stderr)
        system = kesto("system-password", "--password", "new-system-9", "--data", self.data.path)
        self.assertEqual(system.returncode, 0, system.stderr)

        server = k.Server(self.data)
        try:
            alice = Caller(server.port)
            alice.log_on("alice", "alice-pw-1")
            sysop = Caller(server.port)
            sysop.log_on("sysop", "new-sysop-9")
            sysop.send(b"S")
            sysop.expect(b"System password: ")
            sysop.send(b"new-system-9\r")
            sysop.expect(b">")
            # While the host runs, the userlog is its own.
            busy = kesto("user", "passwd", "alice", "--password", "other-pw-1", "--data", self.data.path)
            self.assertEqual(busy.returncode, 2)
            self.assertIn("a KESTO host is running", busy.stderr)
            for c in (alice, sysop):
                c.close()
        finally:
            server.stop()

    def test_a_new_caller_makes_an_account_when_the_board_allows_it(self):
        def sign_up(port):
            caller = Caller(port)
            caller.expect(b"Name: ")
            caller.send(b"NEW\r")
            return caller

        closed = k.Server(self.data)
        try:
            caller = sign_up(closed.port)
            caller.expect(b"Password: ")  # an ordinary name while new users are off
            caller.close()
        finally:
            closed.stop()
        set_setting(self.data, "logon", "new_users", "true")
        set_setting(self.data, "logon", "new_user_level", "15")
        server = k.Server(self.data)
        try:
            caller = sign_up(server.port)
            caller.expect(b"Your name: ")
            caller.send(b"Bob Newman\r")
            caller.expect(b"characters): ")
            caller.send(b"bobs-pw-11\r")
            caller.expect(b"Password again: ")
            caller.send(b"bobs-pw-11\r")
            caller.expect(b"Choice: ")
            caller.close()
            again = Caller(server.port)
            again.log_on("bob newman", "bobs-pw-11")
            again.close()
        finally:
            server.stop()
        listed = kesto("user", "list", "--data", self.data.path)
        self.assertRegex(listed.stdout, r"\n\s+1  BOB NEWMAN\s+15  set\n")
        self.assertIn("new user Bob Newman added as record 1", log_text(self.data))
        self.assertNotIn("bobs-pw-11", log_text(self.data))


class WindowSizeTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def lines_per_page(self, name, password, rows):
        server = k.Server(self.data)
        try:
            caller = Caller(server.port)
            # The client's window: IAC WILL NAWS, then its size.
            caller.send(bytes([255, 251, 31, 255, 250, 31, 0, 100, 0, rows, 255, 240]))
            caller.log_on(name, password)
            caller.send(b"F")
            caller.expect(b"FILES >")
            caller.send(b"TYPE LONG.TXT /P\r")
            page = caller.expect(b"-more-")
            caller.close()
            return page.count(b"row ")
        finally:
            server.stop()

    def test_a_caller_at_auto_gets_the_window_size_for_the_call(self):
        with open(os.path.join(self.data.drive(), "BBS", "FILES", "LONG.TXT"), "w", newline="\r\n") as f:
            f.write("".join("row %02d\n" % n for n in range(1, 81)))
        kesto("user", "add", "carol", "--password", "carol-pw-1", "--data", self.data.path)
        # A 40-row window pages 39 lines for carol, whose record says auto;
        # the SYSOP's record says 24 rows, and that stays.
        self.assertEqual(self.lines_per_page("carol", "carol-pw-1", 40), 39)
        self.assertEqual(self.lines_per_page("sysop", k.SYSOP_PASSWORD, 40), 23)
        # Nothing of the window went into the stored record.
        with open(os.path.join(self.data.path, "userlog.dat"), "rb") as f:
            record = f.read()[512:1024]
        self.assertEqual((record[0x3F], record[0xA9]), (0, 0))

    def test_the_local_consoles_window_is_followed_during_the_call(self):
        with open(os.path.join(self.data.drive(), "BBS", "LONG.TXT"), "w", newline="\r\n") as f:
            f.write("".join("row %02d\n" % n for n in range(1, 81)))
        self.data.screen_at_auto()
        console = pexpect.spawn(k.BINARY, ["serve", "--data", self.data.path, "--listen", "127.0.0.1:0",
                                           "--ssh-listen", "", "--web-listen", ""],
                                dimensions=(24, 80), timeout=15, encoding="latin-1")
        try:
            console.expect("Choice: ")
            console.send("S")
            console.expect(r"C:\\BBS >")

            def page():
                console.send("type long.txt /p\r")
                console.expect("-more-")
                rows = console.before.count("row ")
                console.send("\x03")
                console.expect(r"C:\\BBS >")
                return rows

            self.assertEqual(page(), 23)
            console.setwinsize(30, 100)
            deadline = time.time() + 10
            while "line  0 window 100x30" not in log_text(self.data):
                self.assertLess(time.time(), deadline, "no window change in the log")
                console.send("\r")
                console.expect(r"C:\\BBS >")
            self.assertEqual(page(), 29)
            console.send("exit\r")
            console.expect("Choice: ")
            console.send("G")
            console.expect("Q stops the host")
            console.send("Q")
            console.expect(pexpect.EOF)
        finally:
            console.close(force=True)


class LogAndCallerMessagesTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def test_the_log_tells_who_called_and_never_a_password(self):
        server = k.Server(self.data, lines=2)
        try:
            caller = Caller(server.port)
            caller.log_on("sysop", k.SYSOP_PASSWORD)
            wrong = Caller(server.port)
            wrong.expect(b"Name: ")
            wrong.send(b"sysop\r")
            wrong.expect(b"Password: ")
            wrong.send(b"guess-pw-42\r")
            wrong.expect(b"Logon failed.")
            busy = Caller(server.port)
            busy.expect(b"All lines are busy")
            busy.close()
            caller.send(b"S")
            caller.expect(b"System password: ")
            caller.send(b"not-the-one-7\r")
            caller.expect(b"Wrong password.")
            for c in (caller, wrong):
                c.close()
        finally:
            server.stop()
        log = log_text(self.data)
        self.assertIn("telnet connection from 127.0.0.1", log)
        self.assertIn("call from 127.0.0.1 refused: all lines busy", log)
        self.assertIn("logged on as SYSOP (record 0)", log)
        self.assertIn("wrong system password", log)
        for secret in (k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD, "not-the-one-7", "guess-pw-42"):
            self.assertNotIn(secret, log)

    def test_a_prompt_that_cannot_be_saved_is_logged(self):
        userdata = os.path.join(self.data.path, "userdata")
        shutil.rmtree(userdata, ignore_errors=True)
        with open(userdata, "w") as blocker:
            blocker.write("not a folder")
        result = k.run(self.data, "C:\\BBS/S", b"PROMPT $p$g\rEXIT\r")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("cannot save the user's stored settings", log_text(self.data))

    def test_idle_at_name_and_host_shutdown_are_told(self):
        set_setting(self.data, "server", "logon_timeout_seconds", "1")
        server = k.Server(self.data)
        try:
            idle = Caller(server.port)
            idle.expect(b"Name: ")
            idle.expect(b"No logon within the time allowed; goodbye.", timeout=10)
            on = Caller(server.port)
            on.log_on("sysop", k.SYSOP_PASSWORD)
        finally:
            server.stop()
        on.expect(b"The host is shutting down; goodbye.")
        self.assertIn("logon timed out", log_text(self.data))


class ShellFaultTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.bbs = os.path.join(self.data.drive(), "BBS")

    def tearDown(self):
        self.data.remove()

    def test_find_cuts_an_over_long_pattern_to_8_3(self):
        for name in ("ALPHA.TXT", "ABCDEFGH.TXT"):
            with open(os.path.join(self.bbs, name), "w") as f:
                f.write("x")
        for pattern, found in (("ALPHA.TXTX", b"ALPHA    TXT"), ("ABCDEFGHIJ.*", b"ABCDEFGH TXT"),
                               ("ABCDEFGH.TXTX", b"ABCDEFGH TXT")):
            with self.subTest(pattern):
                result = k.run(self.data, "C:\\BBS/S", ("FIND %s\r" % pattern).encode())
                self.assertIn(found, result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
