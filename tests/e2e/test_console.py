"""The remote console through kesto serve and the real telnet client: one
caller watches while another logs on and asks who is on; the sysop watches
a caller's shell and chats with him; the host stopped by SIGTERM."""
import os
import signal
import time
import unittest

import pexpect

import kesto_e2e as k


def telnet(port, term=None):
    env = dict(os.environ, TERM=term) if term else None
    return pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=15, encoding="latin-1", env=env)


def log_on(client):
    client.expect("Name: ")
    client.send("sysop\r")
    client.expect("Password: ")
    client.send(k.SYSOP_PASSWORD + "\r")
    client.expect("Choice: ")


def enter(client, key):
    """A menu entry behind the system password."""
    client.send(key)
    client.expect("System password: ")
    client.send(k.SYSTEM_PASSWORD + "\r")


def open_console(port, term=None):
    """A sysop at the console; on an xterm the host translates his keys."""
    client = telnet(port, term)
    log_on(client)
    enter(client, "C")
    client.expect_exact("KESTO Console Monitor Version 1.21")
    return client


class ConsoleTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def test_console_follows_a_second_caller_and_esc_gives_the_menu_back(self):
        watcher = open_console(self.server.port)
        # Line 1's own cell: the sysop, in the console, which says what it
        # does in the function's place.
        watcher.expect(r"\x1b\[8;5H SYSOP(?:(?!\x1b\[\d+;\d+H).)*RmCon")

        caller = telnet(self.server.port)
        log_on(caller)
        # Line 2's cell changes on the watcher's next pass.
        watcher.expect_exact("\x1b[8;45H SYSOP")
        # In the shell the caller runs the module: its own type number.
        enter(caller, "S")
        caller.expect(r"C:\\BBS >")
        watcher.expect(r"\x1b\[8;45H SYSOP(?:(?!\x1b\[\d+;\d+H).)*UD205")
        caller.send("exit\r")
        caller.expect("Choice: ")
        caller.send("W ")
        caller.expect("Choice: ")
        self.assertRegex(caller.before, r"\n\s+1  SYSOP\s+RmCon")

        watcher.send("\x1b")
        watcher.expect_exact("\x1b[2J\x1b[H")
        watcher.expect("Choice: ")
        caller.send("W ")
        caller.expect("Choice: ")
        self.assertNotIn("RmCon", caller.before)

    def test_the_sysop_chats_with_a_watched_caller_whose_shell_then_goes_on(self):
        sysop = open_console(self.server.port, "xterm")
        caller = telnet(self.server.port, "xterm")
        log_on(caller)
        enter(caller, "S")
        caller.expect_exact("C:\\BBS >")
        # F2, Right to line 2, Enter: the console watches the caller's shell.
        sysop.send("\x1bOQ")
        sysop.send("\x1b[C")
        sysop.send("\r")
        time.sleep(1)
        caller.send("ver\r")
        sysop.expect_exact("DOS Version")
        caller.expect_exact("C:\\BBS >")

        sysop.send("\x1bOP")  # F1
        sysop.expect_exact("Chat with line 2 - Esc ends it\r\n")
        caller.expect_exact("Chat with the sysop - Esc ends it\r\n")
        caller.send("hello sysop\r")
        sysop.expect_exact("hello sysop\r\n")
        sysop.send("hi, caller\r")
        caller.expect_exact("hello sysop\r\nhi, caller\r\n")
        caller.send("\x1b")
        caller.expect_exact("Chat ended\r\n")
        sysop.expect_exact("Chat ended\r\n")

        # His shell got none of the chat's keys, and goes on.
        caller.send("ver\r")
        caller.expect_exact("DOS Version")
        caller.expect_exact("C:\\BBS >")
        self.assertNotIn("Invalid or Unsupported Command", caller.before)
        # The watch goes on after the chat.
        sysop.expect_exact("DOS Version")


class StopTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def sigterm_with_a_console_open(self, signals):
        """Seconds from the first SIGTERM until the host has stopped."""
        self.server = k.Server(self.data, lines=2)
        sysop = open_console(self.server.port, "xterm")
        sysop.expect_exact("Esc=Exit")
        started = time.time()
        self.server.process.terminate()
        sysop.expect_exact("System Shutting Down for External Event!", timeout=5)
        if signals == 2:
            self.server.process.terminate()
        else:
            sysop.expect_exact("The host is shutting down; goodbye.", timeout=5)
        self.assertEqual(self.server.process.wait(timeout=10), 0)
        return time.time() - started

    def test_sigterm_shows_the_console_the_external_event_then_stops(self):
        # The default grace is 2 s.
        self.assertLess(self.sigterm_with_a_console_open(1), 3.5)

    def test_the_consoles_log_off_ends_a_long_grace(self):
        # The console shows the event for 2 s, then asks to log off: the host
        # stops then, not when the 30 s are over.
        self.data.set_server(stop_grace_seconds=30)
        self.assertLess(self.sigterm_with_a_console_open(1), 6)

    def test_a_second_sigterm_stops_at_once(self):
        self.data.set_server(stop_grace_seconds=30)
        self.assertLess(self.sigterm_with_a_console_open(2), 5)

    def test_with_no_line_in_the_toolkit_sigterm_stops_at_once(self):
        self.data.set_server(stop_grace_seconds=30)
        self.server = k.Server(self.data, lines=2)
        caller = telnet(self.server.port)
        log_on(caller)
        started = time.time()
        self.server.process.terminate()
        caller.expect_exact("The host is shutting down; goodbye.", timeout=5)
        self.assertEqual(self.server.process.wait(timeout=10), 0)
        self.assertLess(time.time() - started, 2)

    def test_a_hang_up_stops_at_once_and_cleanly(self):
        self.data.set_server(stop_grace_seconds=30)
        self.server = k.Server(self.data, lines=2)
        sysop = open_console(self.server.port, "xterm")
        sysop.expect_exact("Esc=Exit")
        self.server.process.send_signal(signal.SIGHUP)
        sysop.expect_exact("The host is shutting down; goodbye.", timeout=5)
        self.assertEqual(self.server.process.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
