#!/usr/bin/env python3
"""The userlog editor's aging pass and gang pass over 10,000 records on one
telnet line while another line types at the shell prompt: the time each
pass takes and that line's key-to-echo median and 99th percentile during
the passes (goal: p99 under 20 ms).
Run: bench/userlog_pass_latency.py build/kesto"""
import multiprocessing
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("KESTO_BINARY", sys.argv[1] if len(sys.argv) > 1 else "build/kesto")

import kesto_e2e as k  # noqa: E402
from echo_latency import echo_ms, p50_p99  # noqa: E402
from telnet_client import Caller  # noqa: E402
from test_userlog_passes import make_users  # noqa: E402

USERS = 10000
PASSES = (("aging", b"O30\rYN"), ("gang", b"A.......X" + b"........" * 7))


def log_on(port):
    c = Caller(port, timeout=600)
    c.log_on("sysop", k.SYSOP_PASSWORD)
    return c


def run_passes(port, started, results):
    c = log_on(port)
    c.send(b"U")
    c.expect(b"System password: ")
    c.send(k.SYSTEM_PASSWORD.encode() + b"\r")
    c.expect(b"Which one? ")
    started.set()
    for name, keys in PASSES:
        c.send(keys)
        c.expect(b"userlog .")
        start = time.perf_counter()
        # The pass ends at record 0 with the menu.
        c.expect(b"Which one? ")
        results.put((name, time.perf_counter() - start))
    c.send(b"Q")
    c.close()


def main():
    data = k.DataDir()
    make_users(data, USERS)  # all last on in 1980: old
    server = k.Server(data, lines=4)
    try:
        shell = log_on(server.port)
        shell.send(b"S")
        shell.expect(b"System password: ")
        shell.send(k.SYSTEM_PASSWORD.encode() + b"\r")
        shell.expect(b"C:\\BBS >")

        started = multiprocessing.Event()
        results = multiprocessing.Queue()
        editor = multiprocessing.Process(target=run_passes, args=(server.port, started, results))
        editor.start()
        started.wait(60)
        samples = []
        while editor.is_alive() and results.qsize() < len(PASSES):
            samples.append(echo_ms(shell))
            time.sleep(0.005)
        editor.join(60)
        for _ in PASSES:
            name, seconds = results.get(timeout=10)
            print("%-5s pass over %d records: %.2f s (%.3f ms per record)" %
                  (name, USERS + 1, seconds, seconds * 1000.0 / (USERS + 1)))
        print("other line's key-to-echo during the passes: %d samples, median %.3f ms, p99 %.3f ms (goal < 20 ms)"
              % (len(samples), *p50_p99(samples)))
        shell.close()
    finally:
        server.stop()
        data.remove()


if __name__ == "__main__":
    main()
