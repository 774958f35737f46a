#!/usr/bin/env python3
"""Key-to-echo latency at the shell prompt over SSH against telnet, on one
host in one run. Prints the median and the 99th percentile of each.
Run: bench/ssh_latency.py build/kesto"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("KESTO_BINARY", sys.argv[1] if len(sys.argv) > 1 else "build/kesto")

import kesto_e2e as k  # noqa: E402
from echo_latency import echo_samples, p50_p99  # noqa: E402
from ssh_client import SshClientDir  # noqa: E402
from telnet_latency import SAMPLES, to_shell  # noqa: E402


def ssh_shell(client):
    c = client.with_key()
    c.expect(b"Choice: ")
    c.send(b"S")
    c.expect(b"System password: ")
    c.send(k.SYSTEM_PASSWORD.encode() + b"\r")
    c.expect(re.escape(b"C:\\BBS >"))
    c.delaybeforesend = None  # pexpect's own pause before each send
    return c


def main():
    data = k.DataDir()
    server = k.Server(data, lines=4, ssh=True)
    client = SshClientDir(data, server)
    client.authorize(data)
    try:
        for name, connect in (("telnet", lambda: to_shell(server.port)), ("ssh", lambda: ssh_shell(client))):
            c = connect()
            median, p99 = p50_p99(echo_samples(c, SAMPLES))
            c.close()
            print("key-to-echo over %-6s median %.3f ms, p99 %.3f ms" % (name + ":", median, p99))
    finally:
        server.stop()
        data.remove()


if __name__ == "__main__":
    main()
