"""32 callers at once on a 32-line host, each running scripted shell
sessions over and over for a bounded time; every session must see the same
output, and the host's memory must stay flat."""
import re
import threading
import time
import unittest

import kesto_e2e as k
from telnet_client import Caller
from ws_client import WebCaller

LINES = 32
SECONDS = 12


def session(connect):
    # Logons queue for the password check, two at a time; under the
    # sanitizers on a small machine that takes a while.
    c = connect()
    try:
        c.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
        c.send(b"dir\r")
        listing = c.expect(b"C:\\BBS >")
        c.send(b"type readme.txt\r")
        text = c.expect(b"C:\\BBS >")
        c.send(b"exit\r")
        c.expect(b"Choice: ")
        c.send(b"G")
        c.expect(b"Goodbye.")
        # The host hangs up; the line is free once the connection is gone.
        while c.sock.recv(4096):
            pass
        return listing + text
    finally:
        c.close()


def run_callers(test, server, session, kind="telnet"):
    """LINES callers at once, each running session() over and over for SECONDS;
    every output must be the same, and the host's memory must stay flat."""
    start_rss = k.rss_kb(server.process.pid)
    results = {}
    errors = []

    def caller(index):
        outputs = []
        deadline = time.time() + SECONDS
        try:
            while time.time() < deadline:
                outputs.append(session())
        except Exception as error:  # reported below
            errors.append("caller %d: %s" % (index, error))
        results[index] = outputs

    threads = [threading.Thread(target=caller, args=(i,)) for i in range(LINES)]
    for t in threads:
        t.start()
    # Once every line has been used the host's memory must not grow.
    time.sleep(SECONDS / 3)
    warm_rss = k.rss_kb(server.process.pid)
    for t in threads:
        t.join(SECONDS + 120)
    end_rss = k.rss_kb(server.process.pid)
    test.assertEqual(errors, [])
    all_outputs = [o for outputs in results.values() for o in outputs]
    test.assertGreaterEqual(len(all_outputs), LINES)
    # The listing's time stamps and free space are the same for every
    # session of a run; anything else differing is a fault.
    normalise = lambda b: re.sub(rb"\d+ bytes free", b"N bytes free", b)
    first = normalise(all_outputs[0])
    for output in all_outputs:
        test.assertEqual(normalise(output), first)
    print("\n%s sessions: %d; RSS at start %d kB, with every line used %d kB, at end %d kB"
          % (kind, len(all_outputs), start_rss, warm_rss, end_rss))
    test.assertLess(end_rss, warm_rss + 8 * 1024)


class LoadTest(unittest.TestCase):
    def test_thirty_two_callers_run_sessions_at_once(self):
        self.run_callers(web=False)

    def test_thirty_two_web_callers_run_sessions_at_once(self):
        self.run_callers(web=True)

    def run_callers(self, web):
        data = k.DataDir()
        # Every caller comes from the loopback address at once.
        data.set_server(unauthenticated_per_address=LINES)
        server = k.Server(data, lines=LINES, web=web)
        if web:
            connect = lambda: WebCaller(server.web_port, timeout=120)
        else:
            connect = lambda: Caller(server.port, timeout=120)
        try:
            run_callers(self, server, lambda: session(connect), "web" if web else "telnet")
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
