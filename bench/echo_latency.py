"""The key-to-echo loop the latency benchmarks share: a caller at the shell
prompt types x and erases it, over and over."""
import statistics
import time


def echo_samples(caller, count):
    """Milliseconds from each key sent to its echo."""
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        caller.send(b"x")
        caller.expect(b"x")
        samples.append((time.perf_counter() - start) * 1000.0)
        caller.send(b"\x08")
        caller.expect(b"\x08")
    return samples


def p50_p99(samples):
    """The median and the 99th percentile."""
    ordered = sorted(samples)
    return statistics.median(ordered), ordered[int(len(ordered) * 0.99) - 1]
