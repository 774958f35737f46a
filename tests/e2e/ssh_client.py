"""The OpenSSH client against a `kesto serve` with SSH: a client directory
with known_hosts pinned to the host key and a key the sysop may log on with."""
import os
import subprocess

import pexpect

import kesto_e2e as k


class SshClientDir:
    def __init__(self, data, server):
        self.dir = os.path.join(data.root, "client")
        os.makedirs(self.dir, 0o700, exist_ok=True)
        self.known_hosts = os.path.join(self.dir, "known_hosts")
        host_key = os.path.join(data.path, "ssh_host_ed25519_key")
        self.host_public_key = subprocess.run(["ssh-keygen", "-y", "-f", host_key], check=True,
                                              capture_output=True, text=True).stdout.strip()
        self.follow(server)
        self.key = os.path.join(self.dir, "id_ed25519")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "caller@elsewhere", "-f", self.key],
                       check=True)
        with open(self.key + ".pub") as f:
            self.public_key = f.read().strip()

    def follow(self, server):
        """Pins the host key at the server's port."""
        self.port = server.ssh_port
        with open(self.known_hosts, "w") as f:
            f.write("[127.0.0.1]:%d %s\n" % (self.port, self.host_public_key))

    def authorize(self, data, name="SYSOP"):
        with open(os.path.join(data.path, "authorized_keys"), "a") as f:
            f.write("# the sysop's laptop\n")
            f.write('kesto-user="%s" %s\n' % (name, self.public_key))

    def args(self, user, *options):
        return ["-F", "/dev/null", "-p", str(self.port), "-o", "UserKnownHostsFile=" + self.known_hosts,
                "-o", "StrictHostKeyChecking=yes", "-o", "BatchMode=no", *options, user + "@127.0.0.1"]

    def spawn(self, user, *options, timeout=15, env=None):
        return pexpect.spawn("ssh", self.args(user, *options), timeout=timeout, encoding="latin-1",
                             dimensions=(24, 80), env=env)

    def with_key(self, user="SYSOP", timeout=15, **kwargs):
        return pexpect.spawn("ssh", self.args(user, "-i", self.key, "-o", "IdentitiesOnly=yes", "-o",
                                              "PreferredAuthentications=publickey"),
                             timeout=timeout, dimensions=(24, 80), **kwargs)

    def with_password(self, user="SYSOP", password=k.SYSOP_PASSWORD, env=None):
        c = self.spawn(user, "-o", "PubkeyAuthentication=no", "-o", "PreferredAuthentications=password",
                       "-o", "NumberOfPasswordPrompts=1", env=env)
        c.expect("password: ")
        c.sendline(password)
        return c
