"""Helpers for end-to-end tests of the real kesto binary."""
import os
import re
import shutil
import subprocess
import tempfile
import time

BINARY = os.environ.get("KESTO_BINARY", "kesto")
SYSOP_PASSWORD = "sysop-pass-1"
SYSTEM_PASSWORD = "system-pass-2"


class DataDir:
    """A data directory made by `kesto init` with known passwords."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kesto-e2e-")
        self.path = os.path.join(self.root, "data")
        subprocess.run([BINARY, "init", self.path, "--password", SYSOP_PASSWORD,
                        "--system-password", SYSTEM_PASSWORD],
                       check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    def set_server(self, **values):
        """Changes settings of kesto.toml's [server] table."""
        self.set_table("server", **values)

    def set_table(self, table, **values):
        """Changes settings of one of kesto.toml's tables."""
        path = os.path.join(self.path, "kesto.toml")
        with open(path) as f:
            lines = f.read().split("\n")
        start = lines.index("[%s]" % table)
        for key, value in values.items():
            text = "%s = %s" % (key, '"%s"' % value if isinstance(value, str) else value)
            for i in range(start + 1, len(lines)):
                if lines[i].startswith("["):
                    lines.insert(i, text)
                    break
                if lines[i].startswith(key + " "):
                    lines[i] = text
                    break
        with open(path, "w") as f:
            f.write("\n".join(lines))

    def screen_at_auto(self, record=0):
        """Sets a userlog record's screen width and length to auto (0), so
        that the caller's window gives them (init's SYSOP has 80 by 24)."""
        with open(os.path.join(self.path, "userlog.dat"), "r+b") as f:
            for offset in (0x3F, 0xA9):  # Width, More
                f.seek(record * 512 + offset)
                f.write(b"\0")

    def drive(self, letter="C"):
        return os.path.join(self.path, "drives", letter)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def rss_kb(pid):
    """The resident memory of a process, in kB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run(data, optdata, keys, *flags, timeout=30):
    """`kesto run` through pipes: keys in, the terminal's bytes out."""
    result = subprocess.run([BINARY, "run", "--data", data.path, *flags, optdata],
                            input=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    return result


class Server:
    """`kesto serve` on a free loopback port, headless."""

    def __init__(self, data, lines=None, web=False, ssh=False):
        args = [BINARY, "serve", "--data", data.path, "--listen", "127.0.0.1:0", "--no-console"]
        # The web page and SSH on free ports too, or none.
        args += ["--web-listen", "127.0.0.1:0" if web else ""]
        args += ["--ssh-listen", "127.0.0.1:0" if ssh else ""]
        if lines is not None:
            args += ["--lines", str(lines)]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stderr.readline()
        match = re.search(r"telnet 127\.0\.0\.1 (\d+)", line)
        if not match:
            self.process.kill()
            raise RuntimeError("kesto serve did not start: " + line)
        self.port = int(match.group(1))
        if ssh:
            line = self.process.stderr.readline()
            match = re.search(r"ssh -p (\d+) .*host key (\S+)", line)
            if not match:
                self.process.kill()
                raise RuntimeError("kesto serve did not offer SSH: " + line)
            self.ssh_port = int(match.group(1))
            self.fingerprint = match.group(2)
        self.web_port = None
        if web:
            line = self.process.stderr.readline()
            match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
            if not match:
                self.process.kill()
                raise RuntimeError("kesto serve has no web page: " + line)
            self.web_port = int(match.group(1))

    def stop(self):
        self.process.terminate()
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
