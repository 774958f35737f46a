#!/usr/bin/env python3
"""Password guessing against the real host: 16 parallel connections from one
address try wrong passwords for SYSOP as fast as the host answers, calling
again whenever the host hangs up. Prints the guesses per second answered,
overall and in the last third of the run.
Run: bench/logon_guessing.py build/kesto [seconds]"""
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("KESTO_BINARY", sys.argv[1] if len(sys.argv) > 1 else "build/kesto")

import kesto_e2e as k  # noqa: E402
from telnet_client import Caller  # noqa: E402

CONNECTIONS = 16


def guesser(port, stop, answers):
    while not stop.is_set():
        try:
            c = Caller(port, timeout=5)
            while not stop.is_set():
                c.expect(b"Name: ", timeout=60)
                c.send(b"sysop\r")
                c.expect(b"Password: ")
                c.send(b"guess%d\r" % len(answers))
                c.expect(b"Logon failed.", timeout=60)
                answers.append(time.time())
        except (AssertionError, OSError):
            pass
        finally:
            c.close()
        time.sleep(0.05)


def main():
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    data = k.DataDir()
    server = k.Server(data, lines=CONNECTIONS)
    try:
        stop = threading.Event()
        answers = []
        start = time.time()
        threads = [threading.Thread(target=guesser, args=(server.port, stop, answers)) for _ in range(CONNECTIONS)]
        for t in threads:
            t.start()
        time.sleep(seconds)
        stop.set()
        for t in threads:
            t.join(70)
        late = [a for a in answers if a - start > seconds * 2 / 3]
        print("%d guesses in %.0f s: %.2f per second; in the last third %.2f per second"
              % (len(answers), seconds, len(answers) / seconds, len(late) / (seconds / 3)))
    finally:
        server.stop()
        data.remove()


if __name__ == "__main__":
    main()
