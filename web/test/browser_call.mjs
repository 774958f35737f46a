// A call from a real browser: Debian's chromium, headless, driven by
// playwright-core. Usage: node browser_call.mjs URL CHROMIUM SCREENSHOT_DIR
// with the sysop's and the system password in KESTO_SYSOP_PASSWORD and
// KESTO_SYSTEM_PASSWORD. Prints each step; exits 1 on the first failure.
import { chromium } from "playwright-core";

const [url, executablePath, shots] = process.argv.slice(2);
const sysopPassword = process.env.KESTO_SYSOP_PASSWORD;
const systemPassword = process.env.KESTO_SYSTEM_PASSWORD;

const browser = await chromium.launch({
  executablePath,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
let failed = false;
try {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));

  // The screen's text, as the DOM renderer shows it.
  const screen = () => page.evaluate(() => {
    const buffer = window.kesto.term.buffer.active;
    const lines = [];
    for (let y = 0; y < window.kesto.term.rows; ++y) lines.push(buffer.getLine(buffer.viewportY + y).translateToString(true));
    return lines.join("\n");
  });
  const waitFor = async (text, what) => {
    const deadline = Date.now() + 20000;
    while (Date.now() < deadline) {
      if ((await screen()).includes(text)) return;
      await page.waitForTimeout(50);
    }
    throw new Error(`${what}: no ${JSON.stringify(text)} on the screen:\n${await screen()}`);
  };
  const size = () => page.evaluate(() => [window.kesto.term.cols, window.kesto.term.rows]);
  const waitForPrompt = async (what) => {
    const deadline = Date.now() + 20000;
    while (!(await screen()).trimEnd().endsWith("C:\\BBS >")) {
      if (Date.now() > deadline) throw new Error(`${what}: no prompt:\n${await screen()}`);
      await page.waitForTimeout(50);
    }
  };
  // The editor's bottom bar follows the caller's screen: the row it stands
  // on and its width.
  const editorBar = async (shot) => {
    await page.keyboard.type("edit readme.txt");
    await page.keyboard.press("Enter");
    await waitFor("Line:", "the editor");
    const rows = (await screen()).split("\n");
    const row = rows.findIndex((r) => r.includes("Line:"));
    const bar = [row, rows[row].length];
    await page.screenshot({ path: `${shots}/${shot}` });
    await page.keyboard.press("Escape");
    await waitFor("(Yes/No/Resume)?", "the editor's question");
    await page.keyboard.type("n");
    await waitForPrompt("after the editor");
    return bar;
  };

  await page.goto(url);
  await waitFor("Name:", "the logon");
  const [columns, rows] = await size();
  console.log(`screen ${columns}x${rows}`);
  if (columns !== 80 || rows !== 25) throw new Error(`the screen is ${columns}x${rows}, not 80x25`);
  const rowsInPage = await page.locator(".xterm-rows > div").count();
  if (rowsInPage !== 25) throw new Error(`the DOM renderer shows ${rowsInPage} rows`);

  await page.keyboard.type("sysop");
  await page.keyboard.press("Enter");
  await waitFor("Password:", "the password");
  await page.keyboard.type(sysopPassword);
  await page.keyboard.press("Enter");
  await waitFor("Choice:", "the menu");
  await page.keyboard.type("S");
  await waitFor("System password:", "the system password");
  await page.keyboard.type(systemPassword);
  await page.keyboard.press("Enter");
  await waitFor("C:\\BBS >", "the shell");
  console.log("logged on");

  await page.keyboard.type("dirx");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Enter");
  await waitFor("bytes free", "DIR");
  console.log("DIR typed with a Backspace listed the folder");
  await page.screenshot({ path: `${shots}/web-shell.png` });

  // A wider window gives a wider screen, and the caller's line follows it:
  // the editor's bar is as wide as the screen before and after.
  const narrowBar = await editorBar("web-editor.png");
  if (narrowBar.join() !== "24,80") throw new Error(`the editor's bar at 80x25 is ${narrowBar}`);
  await page.setViewportSize({ width: 1600, height: 768 });
  const deadline = Date.now() + 5000;
  let wide = await size();
  while (wide[0] <= 80 && Date.now() < deadline) {
    await page.waitForTimeout(50);
    wide = await size();
  }
  console.log(`resized to ${wide[0]}x${wide[1]}`);
  if (wide[0] <= 80) throw new Error("the screen did not grow with the window");
  const wideBar = await editorBar("web-editor-wide.png");
  if (wideBar.join() !== [wide[1] - 1, wide[0]].join()) {
    throw new Error(`the editor's bar at ${wide[0]}x${wide[1]} is ${wideBar}`);
  }
  console.log(`the editor's bar followed: ${narrowBar[1]} columns, then ${wideBar[1]}`);

  await page.keyboard.type("exit");
  await page.keyboard.press("Enter");
  await waitFor("Choice:", "the menu again");

  // The remote console: F1 shows its help, PgDn the next group of lines.
  await page.keyboard.type("C");
  await waitFor("System password:", "the console's system password");
  await page.keyboard.type(systemPassword);
  await page.keyboard.press("Enter");
  await waitFor("F1=Help", "the console");
  await page.keyboard.press("F1");
  await waitFor("Esc: Exit Remote Console", "the console's help after F1");
  console.log("console: F1 showed the help");
  await page.screenshot({ path: `${shots}/web-console.png` });
  await page.keyboard.press("F1");
  const grid = async () => (await screen()).split("\n").slice(2, 12).join("\n");
  const before = await grid();
  await page.keyboard.press("PageDown");
  const pageDeadline = Date.now() + 5000;
  while ((await grid()) === before && Date.now() < pageDeadline) await page.waitForTimeout(50);
  if ((await grid()) === before) throw new Error(`PgDn did not change the grid:\n${await screen()}`);
  console.log("console: PgDn showed the next group of lines");
  await page.screenshot({ path: `${shots}/web-console-pgdn.png` });
  await page.keyboard.press("Escape");
  await waitFor("Choice:", "the menu after the console");
  await page.keyboard.type("G");
  await waitFor("Goodbye.", "the log-off");
  await page.waitForFunction(() => window.kesto.socket.readyState === WebSocket.CLOSED, null, { timeout: 10000 });
  console.log("logged off; the socket is closed");
  await page.screenshot({ path: `${shots}/web-logoff.png` });

  const foreign = requests.filter((r) => !r.startsWith(new URL(url).origin));
  if (foreign.length) throw new Error(`the page asked another host: ${foreign.join(", ")}`);
} catch (error) {
  console.error(error.message);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
