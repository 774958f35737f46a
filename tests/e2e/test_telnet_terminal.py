"""Backspace, the function keys and the screen clear over a real telnet
client in a terminal (tmux), as a sysop on a Linux terminal meets them, and
Backspace in kesto run on a terminal."""
import os
import subprocess
import time
import unittest

import kesto_e2e as k

SESSION = "kesto-e2e-%d" % os.getpid()


def tmux(*args):
    return subprocess.run(["tmux", "-L", SESSION, *args], check=True, stdout=subprocess.PIPE, text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", SESSION)


def wait_for(text, timeout=15):
    deadline = time.time() + timeout
    while True:
        shown = screen()
        if text in shown:
            return shown
        if time.time() > deadline:
            raise AssertionError("no %r on the screen:\n%s" % (text, shown))
        time.sleep(0.1)


def wait_until(check, what, timeout=15):
    deadline = time.time() + timeout
    while not check(screen()):
        if time.time() > deadline:
            raise AssertionError("no %s on the screen:\n%s" % (what, screen()))
        time.sleep(0.1)
    return screen()


def cleared(shown):
    # CLS shows the shell's heading and one prompt on an empty screen.
    rows = [row for row in shown.splitlines() if row]
    return len(rows) == 3 and rows[0] == HEADING and rows[2] == "C:\\BBS >"


HEADING = None


def keys(*names):
    tmux("send-keys", "-t", SESSION, *names)


def type_text(text):
    tmux("send-keys", "-t", SESSION, "-l", text)


class TelnetTerminalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = k.DataDir()
        cls.addClassCleanup(cls.data.remove)
        with open(os.path.join(cls.data.drive(), "BBS", "LONG.TXT"), "w", newline="\r\n") as f:
            f.write("".join("line %02d\n" % n for n in range(1, 61)))
        # The SYSOP's record at auto, so that his window gives his screen size.
        cls.data.screen_at_auto()
        cls.server = k.Server(cls.data)
        cls.addClassCleanup(cls.server.stop)
        cls.addClassCleanup(subprocess.run, ["tmux", "-L", SESSION, "kill-server"], stderr=subprocess.DEVNULL)
        tmux("-f", "/dev/null", "new-session", "-d", "-s", SESSION, "-x", "80", "-y", "24",
             "env TERM=xterm telnet 127.0.0.1 %d" % cls.server.port)
        wait_for("Name:")
        type_text("sysop\r")
        wait_for("Password:")
        type_text(k.SYSOP_PASSWORD + "\r")
        wait_for("Choice:")
        type_text("S")
        wait_for("System password:")
        type_text(k.SYSTEM_PASSWORD + "\r")
        global HEADING
        HEADING = wait_for("C:\\BBS >").splitlines()[0]

    def clear(self):
        type_text("CLS\r")
        wait_until(cleared, "cleared screen")

    def test_backspace_edits_the_command(self):
        self.clear()
        type_text("verxx")
        keys("BSpace", "BSpace")
        type_text("\r")
        shown = wait_for("Version")
        self.assertNotIn("Invalid or Unsupported Command", shown)
        self.assertNotIn("\u2302", shown)
        self.assertIn("C:\\BBS >ver\n", shown)

    def test_f3_repeats_the_last_command_and_f5_keeps_it(self):
        self.clear()
        type_text("ECHO one\r")
        wait_for("\none")
        keys("F3")
        type_text("\r")
        time.sleep(0.5)
        self.assertEqual(screen().count("\none"), 2)
        # F5 takes the typed line as the template without running it.
        type_text("ECHO two")
        keys("F5")
        keys("F3")
        type_text("\r")
        wait_for("\ntwo")

    def test_cls_clears_the_screen_of_an_xterm(self):
        type_text("DIR\r")
        wait_for("README")
        # On an xterm a bare form feed only moves down a line; the prompt
        # stands alone at the top only if the screen was really cleared.
        type_text("CLS\r")
        wait_until(cleared, "cleared screen")

    def test_each_page_of_type_p_starts_on_a_cleared_screen(self):
        self.clear()
        type_text("TYPE LONG.TXT /P\r")
        wait_for("-more-")
        type_text(" ")
        # The next page starts at the top, not under "-more-" and the page
        # before it.
        shown = wait_until(lambda s: "-more-" in s and "line 01" not in s, "second page")
        rows = shown.splitlines()
        self.assertRegex(rows[0], r"^line \d\d$")
        self.assertNotIn("-more-", "\n".join(rows[:-2]))
        keys("C-c")
        wait_until(lambda s: s.rstrip().endswith("C:\\BBS >"), "prompt after ^C")

    def resize(self, columns, rows):
        tmux("resize-window", "-t", SESSION, "-x", str(columns), "-y", str(rows))
        # telnet tells the new size (NAWS); the line takes it at its next key.
        deadline = time.time() + 15
        with open(os.path.join(self.data.path, "kesto.log"), encoding="latin-1") as log:
            text = ""
            while "window %dx%d" % (columns, rows) not in text:
                self.assertLess(time.time(), deadline, "no window change in the log")
                type_text("\r")
                time.sleep(0.1)
                text += log.read()

    def page_and_editor_bar(self):
        """The rows of TYPE /P's first page, and the editor's bottom bar: the
        screen row it stands on and its width up to the line number."""
        self.clear()
        type_text("TYPE LONG.TXT /P\r")
        rows = wait_for("-more-").splitlines()
        page = sum(1 for row in rows if row.startswith("line "))
        keys("C-c")
        wait_until(lambda s: s.rstrip().endswith("C:\\BBS >"), "prompt after ^C")
        type_text("EDIT LONG.TXT\r")
        shown = wait_for("Line:").splitlines()
        bar = next((n, len(row)) for n, row in enumerate(shown) if "Line:" in row)
        keys("Escape")
        wait_for("(Yes/No/Resume)?")
        type_text("n")
        wait_until(lambda s: s.rstrip().endswith("C:\\BBS >"), "prompt after the editor")
        return page, bar

    def test_a_resized_window_moves_the_page_length_and_the_editors_width(self):
        self.assertEqual(self.page_and_editor_bar(), (23, (23, 79)))
        try:
            self.resize(100, 30)
            self.assertEqual(self.page_and_editor_bar(), (29, (29, 99)))
        finally:
            self.resize(80, 24)
        self.assertEqual(self.page_and_editor_bar(), (23, (23, 79)))


class RunOnATerminalTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        subprocess.run(["tmux", "-L", SESSION, "kill-server"], stderr=subprocess.DEVNULL)
        self.data.remove()

    def test_backspace_and_f3_as_a_remote_line(self):
        tmux("-f", "/dev/null", "new-session", "-d", "-s", SESSION, "-x", "80", "-y", "24",
             "env TERM=xterm %s run --data %s --line 1 'C:\\BBS/S'; sleep 30" % (k.BINARY, self.data.path))
        wait_for("C:\\BBS >")
        type_text("verxx")
        keys("BSpace", "BSpace")
        type_text("\r")
        wait_for("Version")
        keys("F3")
        type_text("\r")
        wait_until(lambda s: s.count(">ver\n") == 2, "VER run twice")


if __name__ == "__main__":
    unittest.main(verbosity=2)
