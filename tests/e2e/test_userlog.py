"""The userlog editor through the real kesto binary: `kesto run "/U"` through
pipes on a userlog with tricky records, and two telnet lines, one editing
the record of the caller on the other."""
import os
import struct
import sys
import time
import unittest

import pexpect

import kesto_e2e as k

RECORD = 512


def record(name, from_text, status=0, more=0, deleted=False, classes=False):
    """A userlog record with a blank password."""
    r = bytearray(RECORD)
    area = name.encode() + b"\0" + from_text.encode() + b"\0"
    r[0:len(area)] = area
    r[0x32:0x3A] = b" " * 8
    r[0x3F] = 80
    r[0x48] = status | (0x40 if deleted else 0)
    r[0xA9] = more
    if classes:
        for n in range(1, 10):
            struct.pack_into("<HBHB", r, 0x182 + 6 * (n - 1), n * 10, n, n, n * 2)
    return bytes(r)


def append_records(data, *records):
    with open(os.path.join(data.path, "userlog.dat"), "ab") as f:
        for r in records:
            f.write(r)


def read_record(data, n):
    with open(os.path.join(data.path, "userlog.dat"), "rb") as f:
        f.seek(n * RECORD)
        return f.read(RECORD)


def caller_number(data):
    """The system's total caller number, from the SYSOP record in the file."""
    r = read_record(data, 0)
    return struct.unpack_from("<H", r, 0x7E)[0] | struct.unpack_from("<H", r, 0x9F)[0] << 16


def telnet(port):
    return pexpect.spawn("telnet 127.0.0.1 %d" % port, timeout=15, encoding="latin-1")


def log_on(client, name, password):
    client.expect("Name: ")
    client.send(name + "\r")
    client.expect("Password: ")
    client.send(password + "\r")
    client.expect("Choice: ")


def enter_editor(client):
    client.send("U")
    client.expect("System password: ")
    client.send(k.SYSTEM_PASSWORD + "\r")
    client.expect("Which one\\? ")


class PipedEditorTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        append_records(self.data,
                       record("A" * 30, "B" * 17, status=0x3F, more=23, classes=True),
                       record("GONE USER", "NOWHERE", deleted=True),
                       record("PLAIN USER", "TOWN", more=0))

    def tearDown(self):
        self.data.remove()

    def screen(self, keys):
        result = k.run(self.data, "/U", keys.encode("latin-1"), "--line", "0")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode("utf-8", "replace")

    def test_walks_every_level_of_tricky_records(self):
        # A lower-case first key does not cut the menu short, and the keys
        # typed after it wait their turn: every screen is sent whole.
        out = self.screen("lLLLg1\rllllg2\rg3\rllq")
        self.assertIn("Name(A): " + "A" * 30 + " (R) (K) (F) (N) UserNumber        1", out)
        self.assertIn("(M)ore= 24", out)
        self.assertIn("(M)ore=  0", out)
        self.assertIn("From(B): NOWHERE", out)
        self.assertIn("*Deleted*", out)
        self.assertIn("(9)    90 hr  9 min      9 hr 18 min", out)

    def test_edits_and_quits(self):
        self.screen(";;;MP300\rM*piped note\rD;Q")
        r = read_record(self.data, 3)
        self.assertEqual(r[0x3A], 44)
        self.assertEqual(r[0xAA:0xAA + 11], b"piped note\0")
        self.assertEqual(r[0x48] & 0x40, 0x40)
        with open(os.path.join(self.data.path, "kesto.log")) as log:
            self.assertIn("KESTO: Userlog Editor Invoked", log.read())

    def test_typed_ahead_keys_run_in_order(self):
        # Everything arrives at once: each command key cuts the screen before
        # it short, and every one of them still runs, in order.
        self.screen(";R;K;FQ")
        self.assertEqual(read_record(self.data, 1)[0x48], 0x3F ^ 0x10)
        self.assertEqual(read_record(self.data, 2)[0x48], 0x40 | 0x20)
        self.assertEqual(read_record(self.data, 3)[0x48], 0x01)


class TwoLinesTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()
        append_records(self.data, record("CALLER", "ELSEWHERE"))
        self.server = k.Server(self.data, lines=2)

    def tearDown(self):
        self.server.stop()
        self.data.remove()

    def sysop_and_caller(self):
        """The sysop, back at the menu after giving the caller a password in
        the editor, and the caller logged on with it."""
        sysop = telnet(self.server.port)
        log_on(sysop, "sysop", k.SYSOP_PASSWORD)
        enter_editor(sysop)
        sysop.send(";MCcall3r!\r")
        sysop.expect("\\? for menu ")
        sysop.send("Q")
        sysop.expect("Choice: ")
        caller = telnet(self.server.port)
        log_on(caller, "caller", "call3r!")
        return sysop, caller

    def test_an_edit_reaches_a_logged_on_callers_live_copy_and_the_file(self):
        sysop, caller = self.sysop_and_caller()

        enter_editor(sysop)
        sysop.send(";")
        sysop.expect("User Now Logged on to Line 0[12]!")
        sysop.expect("\\? for menu ")
        sysop.send("MN9\r")
        sysop.expect("\\? for menu ")
        sysop.send("R")
        sysop.expect("\\? for menu ")
        sysop.send("Q")
        sysop.expect("Choice: ")
        r = read_record(self.data, 1)
        self.assertEqual(r[0x3D], 9)
        self.assertEqual(r[0x48] & 0x10, 0x10)

        # The host writes the live copy back at logoff: the change was in it.
        caller.send("G")
        caller.expect("Goodbye.")
        caller.expect(pexpect.EOF)
        r = read_record(self.data, 1)
        self.assertEqual(r[0x3D], 9)
        self.assertEqual(r[0x48] & 0x10, 0x10)
        self.assertEqual(r[0x32:0x3A], b"********")
        with open(os.path.join(self.data.path, "userlog.dat"), "rb") as f:
            self.assertNotIn(b"call3r!", f.read())

        sysop.send("G")
        sysop.expect(pexpect.EOF)

    def test_a_second_line_is_refused_while_the_first_edits(self):
        a = telnet(self.server.port)
        log_on(a, "sysop", k.SYSOP_PASSWORD)
        enter_editor(a)
        b = telnet(self.server.port)
        log_on(b, "sysop", k.SYSOP_PASSWORD)
        b.send("U")
        b.expect("System password: ")
        b.send(k.SYSTEM_PASSWORD + "\r")
        b.expect("Only One line at a time may Edit Userlog. Line   [12] is now Editing it...")
        b.expect("Choice: ")
        a.send("Q")
        a.expect("Choice: ")
        b.send("U")
        b.expect("System password: ")
        b.send(k.SYSTEM_PASSWORD + "\r")
        b.expect("Which one\\? ")

    def test_every_logon_counts_a_call_and_the_editors_change_outlives_the_logoffs(self):
        a = telnet(self.server.port)
        log_on(a, "sysop", k.SYSOP_PASSWORD)
        b = telnet(self.server.port)
        log_on(b, "sysop", k.SYSOP_PASSWORD)
        self.assertEqual(caller_number(self.data), 2)

        enter_editor(a)
        a.send("#")
        a.expect_exact("Caller number now is        2, New Number? ")
        a.send("500\r")
        a.expect("\\? for menu ")
        a.send("Q")
        a.expect("Choice: ")
        # Both SYSOP lines go, each writing its live copy back: the count in
        # the file stays the editor's.
        for c in (a, b):
            c.send("G")
            c.expect(pexpect.EOF)
        self.assertEqual(caller_number(self.data), 500)

        c = telnet(self.server.port)
        log_on(c, "sysop", k.SYSOP_PASSWORD)
        self.assertEqual(caller_number(self.data), 501)
        c.send("C")
        c.expect("System password: ")
        c.send(k.SYSTEM_PASSWORD + "\r")
        c.expect("\x1b\\[21;22H\\s*502")
        c.send("\x1b")
        c.expect("Choice: ")
        c.send("G")
        c.expect(pexpect.EOF)

    def test_a_logon_is_the_records_last_on_and_keeps_the_caller_from_aging(self):
        sysop, caller = self.sysop_and_caller()
        caller.send("G")
        caller.expect(pexpect.EOF)

        today = time.strftime("%m/%d/%y")
        enter_editor(sysop)
        sysop.send(";")
        sysop.expect("Last On: " + today + "  \\d\\d:\\d\\d")
        sysop.expect("\\? for menu ")
        # Aging by 30 days with Keep protection no help: he called today.
        sysop.send("O30\rYN")
        sysop.expect("Which one\\? ")
        sysop.send("Q")
        sysop.expect("Choice: ")
        r = read_record(self.data, 1)
        self.assertEqual(r[0x48] & 0x40, 0, "marked deleted")
        self.assertEqual(struct.unpack_from("<H", r, 0x43)[0], 1)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
