#!/usr/bin/env python3
"""TYPE, COPY, FIND and startup of the real `kesto run`, each side by side
with its system tool in the same run, interleaved so that the machine's
drift hits both alike. Prints the medians and KESTO's time over the peer's,
and with --syscalls the system calls per file that strace counts.

    bench/file_speed.py build/kesto [--rounds N] [--syscalls] [--only CASE]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_data(kesto, where):
    subprocess.run([kesto, "init", where, "--password", "sysoppw1", "--system-password", "syspw123"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    drive = os.path.join(where, "drives", "C")
    shutil.rmtree(os.path.join(drive, "BBS"), ignore_errors=True)
    return drive


def kesto_run(kesto, data, keys):
    """Seconds for one `kesto run` typing keys (EXIT ends it)."""
    start = time.perf_counter()
    subprocess.run([kesto, "run", "--data", data, "C:\\/S"], input=(keys + "exit\r").encode(),
                   stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


# The hand-offs between the lines and the scheduler, counted apart: they
# belong to the scheduling, not to the file work.
SCHEDULING = {"futex", "sched_yield"}


def syscalls(command, stdin_bytes=None):
    """System calls of a run, all threads, as strace counts them, without
    the scheduling hand-offs."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
        subprocess.run(["strace", "-f", "-c", "-o", out.name] + command, input=stdin_bytes,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        total = 0
        for line in out.read().splitlines():
            fields = line.split()
            # % time, seconds, usecs/call, calls, [errors,] name
            if len(fields) < 5 or not fields[0][0].isdigit() or fields[-1] in SCHEDULING | {"total"}:
                continue
            total += int(fields[3])
        return total


def report(name, ours, peer, goal, note=""):
    ratio = ours / peer if peer > 0 else float("inf")
    verdict = "meets" if ratio <= goal else "MISSES"
    print(f"{name:<44} kesto {ours * 1000:9.1f} ms  peer {peer * 1000:9.1f} ms  "
          f"ratio {ratio:5.2f} (goal <= {goal}) {verdict} {note}")
    sys.stdout.flush()


def interleave(rounds, ours, peer):
    a, b = [], []
    for _ in range(rounds):
        a.append(ours())
        b.append(peer())
    return statistics.median(a), statistics.median(b)


def with_cpu(run, cpu):
    """run, timed as before; the user and system seconds of the processes it
    ran are added to cpu."""
    def measured():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds = run()
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu.append((after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime))
        return seconds
    return measured


def cpu_note(cpu):
    return (f"user {statistics.median(u for u, _ in cpu) * 1000:.0f} ms, "
            f"system {statistics.median(s for _, s in cpu) * 1000:.0f} ms")


def case_type(kesto, root, rounds, count):
    data = os.path.join(root, "type")
    drive = make_data(kesto, data)
    line = b"0123456789 the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJ\r\n"
    with open(os.path.join(drive, "BIG.TXT"), "wb") as f:
        f.write(line * ((10 << 20) // len(line)))
    big = os.path.join(drive, "BIG.TXT")
    with open(big, "rb") as f:
        f.read()
    # The startup runs go between the others too, so that drift hits them alike.
    # Each run takes some milliseconds, and the result is the difference of
    # two medians, so three times the rounds keep one slow run from moving it.
    starts, types, cats = [], [], []
    for _ in range(3 * rounds):
        starts.append(kesto_run(kesto, data, ""))
        types.append(kesto_run(kesto, data, "type big.txt\r"))
        cats.append(timed(["cat", big]))
    ours = statistics.median(types) - statistics.median(starts)
    peer = statistics.median(cats)
    report("TYPE 10 MiB to /dev/null, net of startup, vs cat", ours, peer, 3)
    if count:
        keys = b"type big.txt\rexit\r"
        total = syscalls([kesto, "run", "--data", data, "C:\\/S"], keys)
        base = syscalls([kesto, "run", "--data", data, "C:\\/S"], b"exit\r")
        print(f"  TYPE 10 MiB: {total - base} system calls beyond startup ({base})")


def case_copy_big(kesto, root, rounds, count):
    data = os.path.join(root, "copybig")
    drive = make_data(kesto, data)
    big = os.path.join(drive, "BIG.DAT")
    block = bytes((i * 31 + 7) & 0xFF for i in range(1 << 20))
    with open(big, "wb") as f:
        for _ in range(256):
            f.write(block)
    target = os.path.join(drive, "COPY.DAT")
    peer_target = os.path.join(root, "cp.dat")

    def ours():
        if os.path.exists(target):
            os.remove(target)
        return kesto_run(kesto, data, "copy big.dat copy.dat\r")

    def peer():
        if os.path.exists(peer_target):
            os.remove(peer_target)
        return timed(["cp", big, peer_target])

    ours(), peer()  # warm
    a, b = interleave(rounds, ours, peer)
    report("COPY of one 256 MiB file, warm, vs cp", a, b, 1.25)
    os.remove(big)


def case_copy_many(kesto, root, rounds, count):
    data = os.path.join(root, "copymany")
    drive = make_data(kesto, data)
    source = os.path.join(drive, "SRC")
    os.mkdir(source)
    payload = b"x" * 1024
    for i in range(10000):
        with open(os.path.join(source, f"F{i:05d}.DAT"), "wb") as f:
            f.write(payload)
    dest = os.path.join(drive, "DST")
    peer_dest = os.path.join(root, "cpdst")

    def fresh(path):
        shutil.rmtree(path, ignore_errors=True)

    def ours():
        fresh(dest)
        os.mkdir(dest)
        return kesto_run(kesto, data, "copy src\\*.* dst\r")

    def peer():
        fresh(peer_dest)
        return timed(["cp", "-r", source, peer_dest])

    ours_cpu, peer_cpu = [], []
    a, b = interleave(rounds, with_cpu(ours, ours_cpu), with_cpu(peer, peer_cpu))
    report("COPY *.* of 10,000 1-KiB files, vs cp -r", a, b, 1.5)
    print(f"  kesto {cpu_note(ours_cpu)}; cp -r {cpu_note(peer_cpu)}")
    if count:
        fresh(dest)
        os.mkdir(dest)
        total = syscalls([kesto, "run", "--data", data, "C:\\/S"], b"copy src\\*.* dst\rexit\r")
        base = syscalls([kesto, "run", "--data", data, "C:\\/S"], b"exit\r")
        fresh(peer_dest)
        cp = syscalls(["cp", "-r", source, peer_dest])
        print(f"  system calls per file: kesto {(total - base) / 10000:.1f}, cp -r {cp / 10000:.1f}")


def make_tree(drive, folders, files_per_folder):
    for d in range(folders):
        folder = os.path.join(drive, f"D{d // 50:03d}", f"S{d % 50:03d}")
        os.makedirs(folder, exist_ok=True)
        for i in range(files_per_folder):
            open(os.path.join(folder, f"F{i:03d}.TXT"), "wb").close()


def case_find(kesto, root, rounds, count):
    data = os.path.join(root, "find")
    drive = make_data(kesto, data)
    make_tree(drive, 2000, 25)
    a, b = interleave(rounds, lambda: kesto_run(kesto, data, "find nothere.xyz\r"),
                      lambda: timed(["find", drive, "-iname", "nothere.xyz"]))
    report("FIND of a missing name, 50k files / 2k folders", a, b, 1.5)
    if count:
        total = syscalls([kesto, "run", "--data", data, "C:\\/S"], b"find nothere.xyz\rexit\r")
        peer = syscalls(["find", drive, "-iname", "nothere.xyz"])
        print(f"  system calls: kesto {total}, find {peer}")


def case_startup(kesto, root, rounds, count):
    empty = os.path.join(root, "empty")
    make_data(kesto, empty)
    full = os.path.join(root, "full")
    drive = make_data(kesto, full)
    # About 173,000 entries: 3,400 folders of 50 files.
    make_tree(drive, 3400, 50)
    a, b = interleave(rounds, lambda: kesto_run(kesto, full, ""), lambda: kesto_run(kesto, empty, ""))
    report("kesto run startup, 173k-entry drive vs empty", a, b, 1.2)


CASES = {"type": case_type, "copybig": case_copy_big, "copymany": case_copy_many, "find": case_find,
         "startup": case_startup}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kesto")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--syscalls", action="store_true")
    parser.add_argument("--only", choices=sorted(CASES), action="append")
    args = parser.parse_args()
    kesto = os.path.abspath(args.kesto)
    with tempfile.TemporaryDirectory(prefix="kesto-bench-") as root:
        for name in args.only or CASES:
            CASES[name](kesto, root, args.rounds, args.syscalls)


if __name__ == "__main__":
    main()
