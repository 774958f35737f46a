"""WHO and FILES across two telnet callers of `kesto serve`."""
import os
import unittest

import pexpect

import kesto_e2e as k


def shell(port):
    c = pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=10, encoding="latin-1")
    c.expect("Name: ")
    c.send("sysop\r")
    c.expect("Password: ")
    c.send(k.SYSOP_PASSWORD + "\r")
    c.expect("Choice: ")
    c.send("S")
    c.expect("System password: ")
    c.send(k.SYSTEM_PASSWORD + "\r")
    c.expect(r"C:\\BBS >")
    return c


class InspectTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        with open(os.path.join(self.data.drive(), "BBS", "LONG.TXT"), "w") as f:
            f.writelines("line %d\r\n" % n for n in range(200))
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def test_files_lists_the_file_another_line_has_paused_and_who_lists_both(self):
        a = shell(self.server.port)
        b = shell(self.server.port)
        a.send("type long.txt /p\r")
        a.expect("-more- ")

        b.send("files\r")
        b.expect("Files/Devices Currently Open \\(all users\\):")
        b.expect("any other key to exit . . . ")
        self.assertIn("LONG.TXT", b.before)
        self.assertIn("CON", b.before)
        b.send("x")
        b.expect(r"C:\\BBS >")

        # Once the pager is left, the file is closed and a refresh drops it.
        a.send("\x03")
        a.expect(r"C:\\BBS >")
        b.send("files\r")
        b.expect("any other key to exit . . . ")
        self.assertNotIn("LONG.TXT", b.before)
        b.send("x")
        b.expect(r"C:\\BBS >")

        b.send("who\r ")
        b.expect(r"C:\\BBS >")
        self.assertRegex(b.before, r"\n\s+1  SYSOP\s+In KESTO")
        self.assertRegex(b.before, r"\n\s+2  SYSOP\s+In KESTO")

        b.send("memory\r")
        b.expect(r"C:\\BBS >")
        self.assertIn("System configured for 3 users:  2 ports + local console", b.before)
        self.assertIn("Total Expanded Memory", b.before)
        for c in (a, b):
            c.send("exit\r")
            c.expect("Choice: ")
            c.send("G")
            c.expect(pexpect.EOF)


if __name__ == "__main__":
    unittest.main()
