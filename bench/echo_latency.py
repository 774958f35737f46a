"""The key-to-echo loop the latency benchmarks share: a caller at the shell
prompt types x and erases it, over and over."""
import statistics
import time


def echo_ms(caller):
    """Milliseconds from one key sent to its echo (the key is erased again)."""
    start = time.perf_counter()
    caller.send(b"x")
    caller.expect(b"x")
    elapsed = (time.perf_counter() - start) * 1000.0
    caller.send(b"\x08")
    caller.expect(b"\x08")
    return elapsed


def echo_samples(caller, count):
    return [echo_ms(caller) for _ in range(count)]


def p50_p99(samples):
    """The median and the 99th percentile."""
    ordered = sorted(samples)
    return statistics.median(ordered), ordered[max(0, int(len(ordered) * 0.99) - 1)]
