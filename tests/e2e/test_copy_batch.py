"""COPY, batch files and FIND through the real kesto binary: a batch file
with parameters in a GOTO loop ended by ^C and Y, COPY CON from piped keys,
FIND on the demo drive, and a host killed in the middle of a COPY."""
import os
import select
import signal
import subprocess
import time
import unittest

import kesto_e2e as k


class Caller:
    """`kesto run` driven like a caller: each line is typed once the screen
    shows what it waits for, so commands that drop typed-ahead keys (COPY,
    FIND) see none."""

    def __init__(self, data, optdata, *flags):
        self.process = subprocess.Popen([k.BINARY, "run", "--data", data.path, *flags, optdata],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.screen = b""
        self.seen = 0

    def type(self, keys):
        self.seen = len(self.screen)
        self.process.stdin.write(keys)
        self.process.stdin.flush()

    def wait_for(self, text, timeout=30):
        """The screen since the last typing, once it shows text."""
        deadline = time.monotonic() + timeout
        while text not in self.screen[self.seen:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("%r not shown; screen ends %r" % (text, self.screen[-400:]))
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise AssertionError("kesto ended before %r; screen ends %r" % (text, self.screen[-400:]))
                self.screen += chunk
        return self.screen[self.seen:]

    def finish(self):
        """End of input (the caller hangs up, if EXIT has not ended it)."""
        self.process.stdin.close()
        rest = self.process.stdout.read()
        errors = self.process.stderr.read()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.process.stderr.close()
        self.screen += rest
        return self.process.returncode, errors


PROMPT = b"C:\\BBS >"


class CopyBatchTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        self.bbs = os.path.join(self.data.drive(), "BBS")

    def tearDown(self):
        self.data.remove()

    def test_a_batch_file_with_parameters_loops_until_ctrl_c_and_y(self):
        with open(os.path.join(self.bbs, "LOOP.BAT"), "wb") as batch:
            batch.write(b"ECHO Start %0 %1 %2\r\n:TOP\r\nECHO Round %1\r\nGOTO TOP\r\nECHO never\r\n")
        caller = Caller(self.data, "C:\\BBS/S")
        caller.wait_for(PROMPT)
        caller.type(b"loop alpha /beta\r")
        shown = caller.wait_for(b"Round alpha\r\n")
        self.assertIn(b"Start loop alpha beta\r\n", shown)
        caller.wait_for(b"Round alpha\r\n\r\nC:\\BBS >GOTO TOP\r\n\r\nC:\\BBS >ECHO Round alpha\r\nRound alpha")
        caller.type(b"\x03")
        caller.wait_for(b"\r\nTerminate batch file (Y/N)? ")
        caller.type(b"y")
        caller.wait_for(b"y\r\n" + PROMPT)
        caller.type(b"exit\r")
        status, errors = caller.finish()
        self.assertEqual(status, 0, errors)
        self.assertNotIn(b"never", caller.screen)

    def test_copy_con_takes_the_piped_lines_up_to_ctrl_z(self):
        keys = b"copy con typed.txt\rfirst line\rsecond\x1a\rtype typed.txt\rexit\r"
        result = k.run(self.data, "C:\\BBS/S", keys)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.bbs, "TYPED.TXT"), "rb") as typed:
            self.assertEqual(typed.read(), b"first line\r\nsecond")
        self.assertIn(b"second^Z\r\n        1 File(s) copied\r\n", result.stdout)
        self.assertIn(b"type typed.txt\r\nfirst line\r\nsecond\r\n", result.stdout)

    def test_find_on_the_demo_drive(self):
        with open(os.path.join(self.bbs, "TEMP", ".HIDDEN.BAT"), "wb") as hidden:
            hidden.write(b"REM not shown by DIR\r\n")
        caller = Caller(self.data, "C:\\BBS/S")
        caller.wait_for(PROMPT)
        caller.type(b"find *.bat\r")
        shown = caller.wait_for(PROMPT)
        lines = [line for line in shown.split(b"\r\n")]
        self.assertEqual(lines[1], b"Find File - Searching...")
        directories = [line for line in lines if line.startswith(b"C:\\") and b">" not in line]
        self.assertEqual(sorted(directories), [b"C:\\BBS", b"C:\\BBS\\BATS", b"C:\\BBS\\TEMP"])
        names = sorted(line[8:20] for line in lines if line.startswith(b"        "))
        self.assertEqual(len(names), 3, names)
        self.assertIn(b"CLEANUP  BAT", names)
        self.assertIn(b"NIGHTLY  BAT", names)
        # The host's dot-file, hidden to DIR, under its generated name.
        self.assertTrue(any(name.startswith(b"HIDDEN~") for name in names), names)
        caller.type(b"ff readme.txt /w\r")
        shown = caller.wait_for(PROMPT)
        self.assertIn(b"Find File - Searching...\r\n\r\nC:\\BBS\r\n   README   TXT\r\n", shown)
        caller.type(b"exit\r")
        status, errors = caller.finish()
        self.assertEqual(status, 0, errors)

    def test_the_demo_nightly_batch_takes_its_switch(self):
        result = k.run(self.data, "C:\\BBS/S", b"nightly /X\rexit\r")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Nightly run, parameter X\r\n", result.stdout)
        self.assertNotIn(b"DEMO     ZIP", result.stdout)

    def test_a_host_killed_during_a_copy_leaves_the_old_destination(self):
        source = os.path.join(self.bbs, "BIG.DAT")
        block = bytes(range(256)) * 4096
        with open(source, "wb") as big:
            for _ in range(256):
                big.write(block)
        destination = os.path.join(self.bbs, "COPY.DAT")
        with open(destination, "wb") as old:
            old.write(b"the old copy")

        def temporaries():
            return [name for name in os.listdir(self.bbs) if name.startswith(".kesto-tmp-")]

        caller = Caller(self.data, "C:\\BBS/S")
        caller.wait_for(PROMPT)
        caller.type(b"copy big.dat copy.dat\r")
        deadline = time.monotonic() + 30
        while not temporaries() and time.monotonic() < deadline:
            time.sleep(0.0005)
        caller.process.send_signal(signal.SIGKILL)
        caller.finish()
        with open(destination, "rb") as after:
            content = after.read()
        # Either the old file or, if the copy won the race, the whole new one.
        self.assertTrue(content == b"the old copy" or len(content) == 256 * len(block), len(content))

        result = k.run(self.data, "C:\\BBS/S", b"dir /w\rexit\r")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(temporaries(), [])
        self.assertNotIn(b"KESTO", result.stdout)


if __name__ == "__main__":
    unittest.main()
