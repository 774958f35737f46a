#!/usr/bin/env python3
"""Telnet lines under load, measured on the real host.

  bench/telnet_latency.py build/kesto
      key-to-echo latency at the shell prompt (median and 99th percentile)
      with the host idle, then with --busy other lines (31) running
      --command (dir) over and over; with the host's CPU use meanwhile.
  bench/telnet_latency.py build/kesto --idle 96
      the host's CPU use with that many callers idle at the shell prompt.
  bench/telnet_latency.py build/kesto --type-mib 64
      TYPE of a file that size to one caller, against `cat FILE | nc` over
      loopback (a socket fed from cat by a plain copy loop).
  bench/telnet_latency.py build/kesto --per-line
      bytes and system calls per 80-column line that TYPE sends (strace -c).
"""
import argparse
import concurrent.futures
import multiprocessing
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
BINARY_ARG = next((a for a in sys.argv[1:] if not a.startswith("-") and os.path.exists(a)), "build/kesto")
os.environ.setdefault("KESTO_BINARY", BINARY_ARG)

import kesto_e2e as k  # noqa: E402
from echo_latency import echo_samples, p50_p99  # noqa: E402
from telnet_client import Caller  # noqa: E402

SAMPLES = 400
PROMPT = b"C:\\BBS >"
LINE80 = b"%07d The quick brown fox jumps over the lazy dog; pack my box with five dozen\r\n"  # 80 + CR LF


def to_shell(port):
    c = Caller(port, timeout=120)
    c.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
    return c


def busy(port, command, ready, stop):
    c = to_shell(port)
    ready.release()
    try:
        # Only the prompt's arrival matters here; reading light keeps the
        # busy callers from taking the machine's time from the host.
        tail = b""
        while not stop.is_set():
            c.send(command + b"\r")
            while not tail.endswith(PROMPT):
                tail = (tail + c.sock.recv(65536))[-16:]
            tail = b""
    finally:
        c.close()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(port, pid):
    c = to_shell(port)
    cpu, wall = cpu_seconds(pid), time.perf_counter()
    samples = echo_samples(c, SAMPLES)
    cores = (cpu_seconds(pid) - cpu) / (time.perf_counter() - wall)
    c.close()
    return (*p50_p99(samples), cores)


def server_for(lines):
    data = k.DataDir()
    # Every caller comes from the loopback address at once.
    data.set_server(unauthenticated_per_address=lines)
    return data, k.Server(data, lines=lines)


def latency(args):
    data, server = server_for(args.busy + 1)
    pid = server.process.pid
    try:
        median, p99, cores = measure(server.port, pid)
        print("key-to-echo, idle host:             p50 %.3f ms, p99 %.3f ms, host CPU %.2f cores"
              % (median, p99, cores))
        # The busy callers are processes of their own, so that their work
        # does not delay the measuring caller's reads.
        stop = multiprocessing.Event()
        ready = multiprocessing.Semaphore(0)
        command = args.command.encode()
        callers = [multiprocessing.Process(target=busy, args=(server.port, command, ready, stop))
                   for _ in range(args.busy)]
        for p in callers:
            p.start()
        for _ in callers:
            ready.acquire()
        time.sleep(1)
        median, p99, cores = measure(server.port, pid)
        stop.set()
        for p in callers:
            p.join(30)
        print("key-to-echo, %2d lines busy (%s): p50 %.3f ms, p99 %.3f ms, host CPU %.2f cores"
              % (args.busy, args.command, median, p99, cores))
    finally:
        server.stop()
        data.remove()


def idle(args):
    data, server = server_for(args.idle)
    try:
        with concurrent.futures.ThreadPoolExecutor(32) as pool:
            callers = list(pool.map(lambda _: to_shell(server.port), range(args.idle)))
        time.sleep(1)
        cpu, wall = cpu_seconds(server.process.pid), time.perf_counter()
        time.sleep(5)
        cores = (cpu_seconds(server.process.pid) - cpu) / (time.perf_counter() - wall)
        print("%d lines idle at the prompt: host CPU %.3f cores" % (args.idle, cores))
        for c in callers:
            c.close()
    finally:
        server.stop()
        data.remove()


def write_text(path, size):
    with open(path, "wb") as f:
        written, n = 0, 0
        while written < size:
            line = LINE80 % n
            f.write(line)
            written += len(line)
            n += 1
    return n


def read_all(sock, until):
    """Reads until the tail ends with until; the bytes read."""
    total, tail = 0, b""
    while not tail.endswith(until):
        chunk = sock.recv(1 << 20)
        if not chunk:
            break
        total += len(chunk)
        tail = (tail + chunk)[-32:]
    return total


def cat_nc(path):
    """cat FILE | nc: cat's output copied to a loopback socket; seconds."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)

    def serve():
        conn, _ = listener.accept()
        cat = subprocess.Popen(["cat", path], stdout=subprocess.PIPE)
        while True:
            block = cat.stdout.read1(65536)
            if not block:
                break
            conn.sendall(block)
        cat.wait()
        conn.close()

    thread = threading.Thread(target=serve)
    thread.start()
    client = socket.create_connection(listener.getsockname())
    start = time.perf_counter()
    while client.recv(1 << 20):
        pass
    seconds = time.perf_counter() - start
    thread.join()
    client.close()
    listener.close()
    return seconds


def type_throughput(args):
    data, server = server_for(1)
    try:
        size = args.type_mib << 20
        write_text(os.path.join(data.drive(), "BBS", "BIG.TXT"), size)
        c = to_shell(server.port)
        rounds = []
        for _ in range(3):
            c.send(b"type big.txt\r")
            start = time.perf_counter()
            read_all(c.sock, PROMPT)
            kesto = time.perf_counter() - start
            peer = cat_nc(os.path.join(data.drive(), "BBS", "BIG.TXT"))
            rounds.append((kesto, peer))
        c.close()
        kesto = statistics.median(r[0] for r in rounds)
        peer = statistics.median(r[1] for r in rounds)
        mib = size / (1 << 20)
        print("TYPE of %d MiB over telnet: %.0f MB/s; cat | nc: %.0f MB/s; ratio %.2fx the throughput"
              % (args.type_mib, mib / kesto, mib / peer, peer / kesto))
    finally:
        server.stop()
        data.remove()


def per_line(args):
    data, server = server_for(1)
    try:
        lines = write_text(os.path.join(data.drive(), "BBS", "LINES.TXT"), 4 << 20)
        c = to_shell(server.port)
        out = tempfile.NamedTemporaryFile(suffix=".strace", delete=False)
        tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out.name, "-p", str(server.process.pid)],
                                  stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        c.send(b"type lines.txt\r")
        received = read_all(c.sock, PROMPT)
        tracer.send_signal(2)
        tracer.wait(30)
        c.close()
        with open(out.name) as f:
            report = f.read()
        os.unlink(out.name)
        total = re.search(r"^\s*100\.00\s+\S+\s+\S+\s+(\d+)\s+(\d+)?\s*total", report, re.M)
        calls = int(total.group(1)) if total else 0
        sends = sum(int(m.group(1)) for m in
                    re.finditer(r"^\s*\S+\s+\S+\s+\S+\s+(\d+)\s+(?:\d+\s+)?(?:sendto|write|sendmsg)$", report, re.M))
        print("TYPE of %d 80-column lines over telnet: %.1f bytes, %.4f sends, %.4f system calls per line"
              % (lines, received / lines, sends / lines, calls / lines))
    finally:
        server.stop()
        data.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default="build/kesto")
    parser.add_argument("--busy", type=int, default=31, help="busy lines beside the measured one")
    parser.add_argument("--command", default="dir", help="what the busy lines run over and over")
    parser.add_argument("--idle", type=int, help="measure the host's CPU with this many idle lines")
    parser.add_argument("--type-mib", type=int, help="TYPE throughput with a file of this size")
    parser.add_argument("--per-line", action="store_true", help="bytes and system calls per line")
    args = parser.parse_args()
    if args.idle:
        idle(args)
    elif args.type_mib:
        type_throughput(args)
    elif args.per_line:
        per_line(args)
    else:
        latency(args)


if __name__ == "__main__":
    main()
