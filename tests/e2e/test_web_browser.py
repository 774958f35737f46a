"""A call from a real browser: Debian's chromium driven by playwright-core
(web/test/browser_call.mjs). Skipped, with the reason, when chromium, node
or the page's npm packages are not on this machine (scripts/install-deps
installs them). The screenshots stay in KESTO_SCREENSHOTS (default: the
build's test folder)."""
import os
import shutil
import subprocess
import unittest

import kesto_e2e as k

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "web", "test", "browser_call.mjs")
CHROMIUM = os.environ.get("KESTO_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
NODE = shutil.which("node")
DRIVER = os.path.join(ROOT, "web", "node_modules", "playwright-core")


def missing():
    if not CHROMIUM:
        return "no chromium on PATH (scripts/install-deps installs Debian's)"
    if not NODE:
        return "no node on PATH"
    if not os.path.isdir(DRIVER):
        return "no web/node_modules/playwright-core (scripts/install-deps runs npm ci)"
    return None


@unittest.skipIf(missing(), missing())
class BrowserTest(unittest.TestCase):
    def test_a_call_from_chromium(self):
        data = k.DataDir()
        # The SYSOP's record at auto, so that the window gives his screen size.
        data.screen_at_auto()
        server = k.Server(data, web=True)
        shots = os.environ.get("KESTO_SCREENSHOTS", os.getcwd())
        os.makedirs(shots, exist_ok=True)
        try:
            env = dict(os.environ, KESTO_SYSOP_PASSWORD=k.SYSOP_PASSWORD,
                       KESTO_SYSTEM_PASSWORD=k.SYSTEM_PASSWORD)
            result = subprocess.run([NODE, SCRIPT, "http://127.0.0.1:%d/" % server.web_port, CHROMIUM, shots],
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    timeout=240)
            print(result.stdout)
            self.assertEqual(result.returncode, 0, result.stdout)
        finally:
            server.stop()
            data.remove()


if __name__ == "__main__":
    unittest.main()
