"""The load test over SSH: 32 callers at once on a 32-line host, each logging
on with its key and running the same shell session over and over; every
session must see the same output, and the host's memory must stay flat."""
import re
import threading
import time
import unittest

import pexpect

import kesto_e2e as k
from ssh_client import SshClientDir
from test_load import LINES, SECONDS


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
            start_rss = k.rss_kb(server.process.pid)
            results = {}
            errors = []

            def caller(index):
                outputs = []
                deadline = time.time() + SECONDS
                try:
                    while time.time() < deadline:
                        outputs.append(session(client))
                except Exception as error:  # reported below
                    errors.append("caller %d: %s" % (index, str(error)[:500]))
                results[index] = outputs

            threads = [threading.Thread(target=caller, args=(i,)) for i in range(LINES)]
            for t in threads:
                t.start()
            time.sleep(SECONDS / 3)
            warm_rss = k.rss_kb(server.process.pid)
            for t in threads:
                t.join(SECONDS + 120)
            end_rss = k.rss_kb(server.process.pid)
            self.assertEqual(errors, [])
            all_outputs = [o for outputs in results.values() for o in outputs]
            self.assertGreaterEqual(len(all_outputs), LINES)
            normalise = lambda b: re.sub(rb"\d+ bytes free", b"N bytes free", b)
            first = normalise(all_outputs[0])
            for output in all_outputs:
                self.assertEqual(normalise(output), first)
            print("\nssh sessions: %d; RSS at start %d kB, with every line used %d kB, at end %d kB"
                  % (len(all_outputs), start_rss, warm_rss, end_rss))
            self.assertLess(end_rss, warm_rss + 8 * 1024)
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
