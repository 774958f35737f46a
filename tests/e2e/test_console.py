"""The remote console through kesto serve and the real telnet client: one
caller watches while another logs on and asks who is on."""
import unittest

import pexpect

import kesto_e2e as k


def telnet(port):
    return pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=15, encoding="latin-1")


def log_on(client):
    client.expect("Name: ")
    client.send("sysop\r")
    client.expect("Password: ")
    client.send(k.SYSOP_PASSWORD + "\r")
    client.expect("Choice: ")


class ConsoleTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def test_console_follows_a_second_caller_and_esc_gives_the_menu_back(self):
        watcher = telnet(self.server.port)
        log_on(watcher)
        watcher.send("C")
        watcher.expect("System password: ")
        watcher.send(k.SYSTEM_PASSWORD + "\r")
        watcher.expect_exact("KESTO Console Monitor Version 1.21")
        # Line 1's own cell: the sysop, in the console.
        watcher.expect_exact("\x1b[8;5H SYSOP")

        caller = telnet(self.server.port)
        log_on(caller)
        # Line 2's cell changes on the watcher's next pass.
        watcher.expect_exact("\x1b[8;45H SYSOP")
        caller.send("W")
        caller.expect("Choice: ")
        self.assertRegex(caller.before, r"\n\s+1  SYSOP\s+RmCon")

        watcher.send("\x1b")
        watcher.expect_exact("\x1b[2J\x1b[H")
        watcher.expect("Choice: ")
        caller.send("W")
        caller.expect("Choice: ")
        self.assertNotIn("RmCon", caller.before)


if __name__ == "__main__":
    unittest.main()
