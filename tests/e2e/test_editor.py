"""EDIT from the shell over a telnet line: the real telnet client in tmux,
the screen read with tmux capture-pane, a file edited and saved."""
import os
import subprocess
import time
import unittest

import kesto_e2e as k


class Tmux:
    """A terminal of 80x24 in a tmux server of its own, running one command."""

    def __init__(self, command):
        self.socket = "kesto-e2e-editor-%d" % os.getpid()
        self.tmux("new-session", "-d", "-s", "t", "-x", "80", "-y", "24", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "t", "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t").split("\n")

    def wait_for(self, *texts, timeout=30):
        """The screen once every text shows on it: a screen is drawn in
        pieces, so wait for each part that is looked at."""
        deadline = time.time() + timeout
        while True:
            rows = self.screen()
            if all(any(text in row for row in rows) for text in texts):
                return rows
            if time.time() > deadline:
                raise AssertionError("no %r on the screen:\n%s" % (texts, "\n".join(rows)))
            time.sleep(0.1)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)


class EditorOverTelnetTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.file = os.path.join(self.data.drive(), "BBS", "NOTE.TXT")
        with open(self.file, "wb") as f:
            f.write(b"Hello from the test\r\nsecond line\r\n")
        self.server = k.Server(self.data, lines=2)
        self.term = Tmux("TERM=xterm telnet 127.0.0.1 %d" % self.server.port)

    def tearDown(self):
        self.term.close()
        self.server.stop()
        self.data.remove()

    def test_edit_and_save_a_file(self):
        t = self.term
        t.wait_for("Name:")
        t.type("SYSOP")
        t.keys("Enter")
        t.wait_for("Password:")
        t.type(k.SYSOP_PASSWORD)
        t.keys("Enter")
        t.wait_for("Choice:")
        t.type("S")
        t.wait_for("assword")
        t.type(k.SYSTEM_PASSWORD)
        t.keys("Enter")
        t.wait_for("C:\\BBS >")
        t.type("EDIT NOTE.TXT")
        t.keys("Enter")
        rows = t.wait_for("Mode: Insert", "Hello from the test", "Line:     1")
        self.assertEqual(rows[0].rstrip(), " C:\\BBS\\NOTE.TXT" + " " * 46 + "Mode: Insert")
        self.assertEqual(rows[1], "Hello from the test" + " " * 60 + "<")
        self.assertEqual(rows[23].rstrip(),
                         " <Esc>=Exit  Ctrl-Z=Help  Ctrl-V=Overwrite" + " " * 26 + "Line:     1")

        # Down, End (Ctrl-P), then typing: the line grows where it is.
        t.keys("Down", "C-p")
        t.type(" - typed over telnet")
        rows = t.wait_for("Line:     2", "second line - typed over telnet")
        self.assertEqual(rows[2], "second line - typed over telnet" + " " * 48 + "<")

        t.keys("Escape")
        t.wait_for("Would you like to save this file (Yes/No/Resume)?")
        t.type("Y")
        t.wait_for("C:\\BBS >")
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b"Hello from the test\r\nsecond line - typed over telnet\r\n")


if __name__ == "__main__":
    unittest.main()
