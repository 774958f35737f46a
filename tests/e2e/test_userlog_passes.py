"""The userlog editor's templates, new users and passes through the real
kesto binary: the sample template a new data directory comes with, and a
host killed in the middle of a pass over 10,000 records."""
import os
import select
import signal
import subprocess
import time
import unittest

import kesto_e2e as k

RECORD = 512
USERS = 10000


def userlog(data):
    return os.path.join(data.path, "userlog.dat")


def make_users(data, count):
    with open(userlog(data), "ab") as f:
        for i in range(count):
            r = bytearray(RECORD)
            area = b"U%05d\0TOWN\0" % i
            r[0:len(area)] = area
            r[0x32:0x3A] = b" " * 8
            r[0x3F] = 80
            r[0x4A:0x4D] = bytes([6, 15, 80])  # last on 15 June 1980
            f.write(r)


def records(data):
    with open(userlog(data), "rb") as f:
        content = f.read()
    return [content[i:i + RECORD] for i in range(0, len(content), RECORD)]


class SampleTemplateTest(unittest.TestCase):
    def test_template_one_works_out_of_the_box(self):
        data = k.DataDir()
        try:
            result = k.run(data, "/U", b"+new guy\rT1Q", "--line", "0")
            self.assertEqual(result.returncode, 0, result.stderr)
            screen = result.stdout.decode("latin-1")
            self.assertIn("Which Template to use? 1", screen)
            self.assertNotIn("***", screen)
            new = records(data)[1]
            self.assertEqual(new[0:9], b"NEW GUY\0 ")
            self.assertEqual(new[0x3A], 10)     # Priv
            self.assertEqual(new[0x49], 60)     # Min Per Call
            self.assertEqual(new[0x3B], 0xC0)   # A1
            self.assertEqual(new[0x48], 0x10)   # Reviewed
        finally:
            data.remove()


def changed_by_gang(before, after):
    """Only A1 bit 0 set: the gang pass below."""
    expected = bytearray(before)
    expected[0x3B] |= 0x01
    return after == bytes(expected)


def changed_by_aging(before, after):
    expected = bytearray(before)
    expected[0x48] |= 0x40
    return after == bytes(expected)


GANG = b"A" + b".......X" + b"........" * 7
AGING = b"O30\rYN"


class KilledMidPassTest(unittest.TestCase):
    """SIGKILL at several points of a pass: every record is as it was or as
    the pass makes it, and the userlog keeps its length."""

    def kill_during(self, keys, delay, changed):
        data = k.DataDir()
        try:
            make_users(data, USERS)
            before = records(data)
            size = os.path.getsize(userlog(data))
            process = subprocess.Popen([k.BINARY, "run", "--data", data.path, "--line", "0", "/U"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL)
            process.stdin.write(keys)
            process.stdin.flush()
            seen = b""
            deadline = time.time() + 60
            while b"userlog ." not in seen and time.time() < deadline:
                ready, _, _ = select.select([process.stdout], [], [], 1)
                if ready:
                    seen += os.read(process.stdout.fileno(), 65536)
            self.assertIn(b"userlog .", seen)
            time.sleep(delay)
            process.send_signal(signal.SIGKILL)
            process.wait()
            process.stdin.close()
            process.stdout.close()
            self.assertEqual(os.path.getsize(userlog(data)), size)
            after = records(data)
            done = 0
            for n, (b, a) in enumerate(zip(before, after)):
                if a != b:
                    self.assertTrue(changed(b, a), "record %d is neither before nor after" % n)
                    done += 1
            return done
        finally:
            data.remove()

    def test_gang_and_aging_passes(self):
        for keys, changed in ((GANG, changed_by_gang), (AGING, changed_by_aging)):
            done = [self.kill_during(keys, delay, changed) for delay in (0.0, 0.3, 1.5)]
            # At least one of the points fell inside the pass.
            self.assertTrue(any(0 < d < USERS for d in done), done)


if __name__ == "__main__":
    unittest.main()
