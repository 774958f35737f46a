#!/usr/bin/env python3
"""Key-to-echo latency at the shell prompt over a WebSocket line against a
telnet line, on one host in one run (median and 99th percentile). The two
kinds take turns in rounds, so a disturbance of the machine falls on both.

  bench/web_latency.py build/kesto [--rounds 5] [--samples 200]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
BINARY_ARG = next((a for a in sys.argv[1:] if not a.startswith("-") and os.path.exists(a)), "build/kesto")
os.environ.setdefault("KESTO_BINARY", BINARY_ARG)

import kesto_e2e as k  # noqa: E402
from echo_latency import echo_samples, p50_p99  # noqa: E402
from telnet_client import Caller  # noqa: E402
from ws_client import WebCaller  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default="build/kesto")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--samples", type=int, default=200, help="keys per kind and round")
    args = parser.parse_args()
    data = k.DataDir()
    server = k.Server(data, lines=2, web=True)
    try:
        callers = {"telnet": Caller(server.port, timeout=60), "websocket": WebCaller(server.web_port, timeout=60)}
        for caller in callers.values():
            caller.to_shell("sysop", k.SYSOP_PASSWORD, k.SYSTEM_PASSWORD)
        samples = {name: [] for name in callers}
        for _ in range(args.rounds):
            for name, caller in callers.items():
                samples[name] += echo_samples(caller, args.samples)
        for name, values in samples.items():
            print("key-to-echo over %-9s p50 %.3f ms, p99 %.3f ms (%d keys)"
                  % (name + ":", *p50_p99(values), len(values)))
        for caller in callers.values():
            caller.close()
    finally:
        server.stop()
        data.remove()


if __name__ == "__main__":
    main()
