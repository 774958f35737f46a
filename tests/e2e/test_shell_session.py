"""A short sysop session through `kesto run` and pipes, checked byte for
byte, and a second run that finds the prompt the first one saved."""
import os
import re
import time
import unittest

import kesto_e2e as k

BANNER = ("\x1b[2J\x1b[HVORN Online Restricted DOS Emulator Version 1.2a...\r\n"
          "Type EXIT to return to VORN (? for HELP)\r\n\r\n")

SESSION_OUTPUT = BANNER + "\r\n".join([
    "C:\\BBS >help",
    "",
    "Commands supported under this DOS emulator are:",
    "",
    "CD        CHDIR     CLS       COPY      D         DATE      DEL",
    "DIR       ERASE     EXIT      FF        FILES     FIND      HELP",
    "MD        MEMORY    MKDIR     MOVE      MV        PROMPT    RD",
    "REMSYSOP  REN       RENAME    RMDIR     TIME      TYPE      U",
    "VER       WHO",
    "",
    "Type EXIT to return to VORN...",
    "",
    "C:\\BBS >dir",
    "",
    " Volume in drive C has no label",
    " Directory of  C:\\BBS",
    "",
    ".            <DIR>     12-24-26  10:30a",
    "..           <DIR>     12-24-26  10:30a",
    "NEWS     TXT       12  12-24-26  10:30a",
    "FILES        <DIR>     12-24-26  10:30a",
    "        4 File(s)  FREE bytes free",
    "",
    "C:\\BBS >md work",
    "",
    "C:\\BBS >cd work",
    "",
    "C:\\BBS\\WORK >cd ..",
    "",
    "C:\\BBS >ren news.txt news.bak",
    "",
    "C:\\BBS >del news.bak",
    "",
    "C:\\BBS >prompt $p$g",
    "",
    "C:\\BBS>exit",
    "",
])


def make_drive(root):
    """A drive of its own, so that the listing does not follow the demo tree."""
    os.makedirs(os.path.join(root, "BBS", "FILES"))
    with open(os.path.join(root, "BBS", "NEWS.TXT"), "wb") as news:
        news.write(b"Board news\r\n")


def fixed_times(root):
    stamp = time.mktime((2026, 12, 24, 10, 30, 0, 0, 0, -1))
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            os.utime(os.path.join(folder, name), (stamp, stamp))
        os.utime(folder, (stamp, stamp))


class ShellSessionTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.drive = os.path.join(self.data.root, "drive")
        make_drive(self.drive)
        fixed_times(self.drive)

    def run_shell(self, keys, *flags):
        return k.run(self.data, "C:\\BBS/S", keys, "--drive", "C=" + self.drive, *flags)

    def tearDown(self):
        self.data.remove()

    def test_sysop_session_and_the_saved_prompt(self):
        keys = b"help\rdir\rmd work\rcd work\rcd ..\rren news.txt news.bak\rdel news.bak\rprompt $p$g\rexit\r"
        result = self.run_shell(keys)
        self.assertEqual(result.returncode, 0, result.stderr)
        output = re.sub(rb"File\(s\) +\d+ bytes free", b"File(s)  FREE bytes free", result.stdout)
        self.assertEqual(output.decode("latin-1"), SESSION_OUTPUT)
        drive = self.drive
        self.assertTrue(os.path.isdir(os.path.join(drive, "BBS", "WORK")) or
                        os.path.isdir(os.path.join(drive, "BBS", "work")))
        self.assertFalse(os.path.exists(os.path.join(drive, "BBS", "NEWS.TXT")))

        again = self.run_shell(b"exit\r")
        self.assertEqual(again.stdout.decode("latin-1"), BANNER + "C:\\BBS>exit\r\n")

    def test_end_of_input_is_a_dropped_caller_not_an_error(self):
        result = k.run(self.data, "C:\\BBS/S", b"dir")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.endswith(b"C:\\BBS >dir"))

    def test_dovorn_1_and_50_stay_on_the_screen_until_a_key(self):
        rows = [("the help file", b"dovorn 1", b"this help"),
                ("who is on", b"dovorn 50", b"SYSOP                           In KESTO")]
        wait = b"\r\n- Press Any Key -"
        for name, command, shown in rows:
            with self.subTest(name=name):
                # The caller drops at the wait: the text is still there and
                # the banner has not cleared it.
                held = k.run(self.data, "C:\\BBS /D", command + b"\r").stdout.split(command, 1)[1]
                self.assertIn(shown, held)
                self.assertTrue(held.endswith(wait), held[-200:])
                # After the key the banner comes back, and no second wait.
                after = k.run(self.data, "C:\\BBS /D", command + b"\r exit\r").stdout.split(command, 1)[1]
                self.assertEqual(after.count(b"Press Any Key"), 1)
                self.assertIn(wait + b"\r" + b" " * 17 + b"\r" + BANNER.encode("latin-1") + b"\r\nC:\\BBS >exit",
                              after)

    def test_bad_flags_and_data_directories_exit_non_zero(self):
        for args in (["--line", "200"], ["--drive", "CC"], ["--host-version", "zz"]):
            with self.subTest(args=args):
                result = k.run(self.data, "C:\\BBS/S", b"", *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertTrue(result.stderr)
        os.remove(os.path.join(self.data.path, "kesto.toml"))
        with open(os.path.join(self.data.path, "kesto.toml"), "w") as config:
            config.write("[host]\nversion = \"high\"\n")
        result = k.run(self.data, "C:\\BBS/S", b"")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"kesto.toml:2", result.stderr)

    def test_standalone_refusal(self):
        import subprocess
        result = subprocess.run([k.BINARY, "standalone"], stdout=subprocess.PIPE)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.endswith(
            b"\r\n\r\n*** A VORN Option Module may not be run as a stand-alone program! ***\r\n"))
        self.assertTrue(result.stdout.startswith(b"KESTO Version 1.21\r\n"))


if __name__ == "__main__":
    unittest.main()
