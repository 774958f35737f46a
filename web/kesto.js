// The board's terminal: xterm.js on a WebSocket to this host. Binary messages
// carry the line's bytes both ways; a text message "size COLUMNS ROWS" tells
// the host the screen's size, at connect and after every resize.
"use strict";

(function () {
  // The PC's 16 colours, in the order of the ANSI colour numbers.
  const palette = {
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
  };
  const columns = 80;
  const rows = 25;

  const status = document.getElementById("status");
  const screen = document.getElementById("screen");
  const term = new Terminal({
    cols: columns,
    rows: rows,
    fontFamily: '"PC", monospace',
    fontSize: 16,
    theme: palette,
    drawBoldTextInBrightColors: true,
    fontWeight: "normal",
    fontWeightBold: "normal",
    customGlyphs: true,
    scrollback: 0,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(screen);

  // At first the largest font that shows 80x25 in the window; after that
  // the grid follows the window at that size, so a wider window gives the
  // caller a wider line.
  function fitBoard() {
    for (let size = 40; size >= 8; --size) {
      term.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      if (proposed && proposed.cols >= columns && proposed.rows >= rows) break;
    }
    term.resize(columns, rows);
  }

  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(scheme + "//" + location.host + "/ws");
  socket.binaryType = "arraybuffer";
  const encoder = new TextEncoder();

  function sendSize() {
    if (socket.readyState === WebSocket.OPEN) socket.send("size " + term.cols + " " + term.rows);
  }

  socket.onopen = function () {
    status.textContent = "Connected.";
    sendSize();
    term.focus();
  };
  socket.onmessage = function (event) {
    if (event.data instanceof ArrayBuffer) term.write(new Uint8Array(event.data));
  };
  socket.onclose = function () {
    status.textContent = "The call has ended. Reload the page to call again.";
  };
  term.onData(function (data) {
    if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(data));
  });
  term.onResize(sendSize);

  window.addEventListener("resize", function () { fit.fit(); });
  document.fonts.load('16px "PC"').finally(fitBoard);
  window.kesto = { term: term, socket: socket };
})();
