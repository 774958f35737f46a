#!/usr/bin/env python3
"""Key-to-echo latency on a telnet line at the shell prompt, with 0 and with
31 other lines busy running DIR over and over. Prints the median and the
99th percentile. Run: bench/telnet_latency.py build/kesto"""
import os
import statistics
import sys
import multiprocessing
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("KESTO_BINARY", sys.argv[1] if len(sys.argv) > 1 else "build/kesto")

import kesto_e2e as k  # noqa: E402
from telnet_client import Caller  # noqa: E402

SAMPLES = 400


def to_shell(port):
    c = Caller(port)
    c.log_on("sysop", k.SYSOP_PASSWORD)
    c.send(b"S")
    c.expect(b"System password: ")
    c.send(k.SYSTEM_PASSWORD.encode() + b"\r")
    c.expect(b"C:\\BBS >")
    return c


def busy(port, stop):
    c = to_shell(port)
    try:
        # Only the prompt's arrival matters here; reading light keeps the
        # busy callers from taking the machine's time from the host.
        tail = b""
        while not stop.is_set():
            c.send(b"dir\r")
            while not tail.endswith(b"C:\\BBS >"):
                tail = (tail + c.sock.recv(65536))[-16:]
            tail = b""
    finally:
        c.close()


def measure(port):
    c = to_shell(port)
    samples = []
    for _ in range(SAMPLES):
        start = time.perf_counter()
        c.send(b"x")
        c.expect(b"x")
        samples.append((time.perf_counter() - start) * 1000.0)
        c.send(b"\x08")
        c.expect(b"\x08")
    c.close()
    samples.sort()
    return statistics.median(samples), samples[int(len(samples) * 0.99) - 1]


def main():
    data = k.DataDir()
    data.set_server(unauthenticated_per_address=32)
    server = k.Server(data, lines=32)
    try:
        median, p99 = measure(server.port)
        print("key-to-echo, idle host:          median %.3f ms, p99 %.3f ms" % (median, p99))
        # The busy callers are processes of their own, so that their work
        # does not delay the measuring caller's reads.
        stop = multiprocessing.Event()
        callers = [multiprocessing.Process(target=busy, args=(server.port, stop)) for _ in range(31)]
        for p in callers:
            p.start()
        time.sleep(2)
        median, p99 = measure(server.port)
        stop.set()
        for p in callers:
            p.join(30)
        print("key-to-echo, 31 lines busy (DIR): median %.3f ms, p99 %.3f ms" % (median, p99))
    finally:
        server.stop()
        data.remove()


if __name__ == "__main__":
    main()
