"""The load test over SSH: 32 callers at once on a 32-line host, each logging
on with its key and running the same shell session over and over; every
session must see the same output, and the host's memory must stay flat."""
import re
import unittest

import pexpect

import kesto_e2e as k
from ssh_client import SshClientDir
from test_load import LINES, run_callers


def session(client):
    c = client.with_key(timeout=120)
    try:
        c.expect(b"Choice: ")
        c.send(b"S")
        c.expect(b"System password: ")
        c.send(k.SYSTEM_PASSWORD.encode() + b"\r")
        c.expect(re.escape(b"C:\\BBS >"))
        c.send(b"dir\r")
        c.expect(re.escape(b"C:\\BBS >"))
        listing = c.before
        c.send(b"type readme.txt\r")
        c.expect(re.escape(b"C:\\BBS >"))
        text = c.before
        c.send(b"exit\r")
        c.expect(b"Choice: ")
        c.send(b"G")
        c.expect(b"Goodbye.")
        c.expect(pexpect.EOF)
        return listing + text
    finally:
        c.close()


class SshLoadTest(unittest.TestCase):
    def test_thirty_two_ssh_callers_run_sessions_at_once(self):
        data = k.DataDir()
        # Every caller comes from the loopback address, all at once.
        data.set_table("ssh", pending_limit=64, pending_per_address=64)
        server = k.Server(data, lines=LINES, ssh=True)
        client = SshClientDir(data, server)
        client.authorize(data)
        try:
            run_callers(self, server, lambda: session(client), "ssh")
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
