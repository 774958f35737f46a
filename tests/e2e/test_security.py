"""What a hostile caller meets: private files, the host's text function."""
import os
import stat
import unittest

import kesto_e2e as k


class PrivateFilesTest(unittest.TestCase):
    def setUp(self):
        self.data = k.DataDir()

    def tearDown(self):
        self.data.remove()

    def test_data_directory_configuration_and_log_are_the_owners_only(self):
        k.run(self.data, "C:\\BBS /S", b"exit\r")
        for name, mode in [("", 0o700), ("kesto.toml", 0o600), ("kesto.log", 0o600),
                           ("userlog.pwd", 0o600)]:
            with self.subTest(name=name or "data directory"):
                path = os.path.join(self.data.path, name)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode)

    def test_host_text_function_shows_the_help_and_the_text_folder_only(self):
        os.makedirs(os.path.join(self.data.path, "text"))
        with open(os.path.join(self.data.path, "text", "NEWS.TXT"), "w") as f:
            f.write("board news\r\n")
        os.symlink(os.path.join(self.data.path, "userlog.pwd"),
                   os.path.join(self.data.path, "text", "LINK.TXT"))
        with open(os.path.join(self.data.path, "kesto.log"), "a") as f:
            f.write("2026-12-22 10:00:00 host    a line of the log\n")
        hidden = b"$argon2id$"
        rows = [
            ("the help file", "", b"KESTO", True),
            ("the help file by name", "kesto.hlp", b"KESTO", True),
            ("a text folder file", "NEWS.TXT", b"board news", True),
            ("the password hashes", "userlog.pwd", hidden, False),
            ("the userlog", "userlog.dat", b"SYSOP", False),
            ("the configuration", "kesto.toml", b"[server]", False),
            ("the log", "kesto.log", b"a line of the log", False),
            ("a link in the text folder", "LINK.TXT", hidden, False),
        ]
        for name, parameter, text, shown in rows:
            with self.subTest(name=name):
                result = k.run(self.data, "C:\\BBS /D", ("dovorn 1 %s\rexit\r" % parameter).encode())
                output = result.stdout.split(b"dovorn 1", 1)[1]
                self.assertEqual(text in output, shown, output[:300])


if __name__ == "__main__":
    unittest.main()
