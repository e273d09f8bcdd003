// The page: a terminal, a call log to run on, and one run of the program at
// a time, made anew for each start. The program's terminal is this page's:
// its keys reach the program's wait for keys, its output the terminal.
'use strict';

const encoder = new TextEncoder();
const term = new Terminal({ cols: 80, rows: 25, screenReaderMode: true, convertEol: false });
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
term.open(document.getElementById('terminal'));

let log = null;            // the chosen call log's bytes, or none
let oldMinutes = null;     // percek.txt of the run before, as a file left in the folder
let module = null;         // the run under way
const keys = [];           // bytes typed and not yet taken
let waiting = null;        // the resolver of a wait for keys

// 80 x 25, unless the window is smaller.
function fitTerminal() {
  const proposed = fit.proposeDimensions();
  const cols = Math.max(20, Math.min(80, proposed ? proposed.cols : 80));
  const rows = Math.max(5, Math.min(25, proposed ? proposed.rows : 25));
  if (cols !== term.cols || rows !== term.rows) {
    term.resize(cols, rows);
    if (module) module._telefonszamla_resize();
  }
}
window.addEventListener('resize', fitTerminal);

function wake(result) {
  if (waiting) {
    const resolve = waiting;
    waiting = null;
    resolve(result);
  }
}

term.onData((data) => {
  if (!module) return;
  if (data === '\x03') {  // Ctrl-C is the break, as on a terminal
    module._telefonszamla_break();
    return;
  }
  for (const byte of encoder.encode(data)) keys.push(byte);
  wake(1);
});

// What the program's web platform asks of the page.
const bridge = {
  terminal: true,
  columns: () => term.cols,
  rows: () => term.rows,
  waitForKeys: (timeoutMs) => new Promise((resolve) => {
    if (keys.length > 0) { resolve(1); return; }
    waiting = resolve;
    if (timeoutMs >= 0) setTimeout(() => { if (waiting === resolve) { waiting = null; resolve(0); } }, timeoutMs);
  }),
  takeKeys: (heap, out, room) => {
    const count = Math.min(room, keys.length);
    for (let i = 0; i < count; i++) heap[out + i] = keys.shift();
    return count;
  },
  dropKeys: () => { keys.length = 0; },
  wake: () => wake(2),
};

// Output goes to the terminal as it comes; the text is kept for the outcome.
let shown = [];
let pending = [];
function flushOutput() {
  if (pending.length === 0) return;
  const bytes = Uint8Array.from(pending);
  pending = [];
  shown.push(bytes);
  term.write(bytes);
}

function output(byte) {
  if (byte === null) return;
  pending.push(byte);
  if (pending.length === 1) queueMicrotask(flushOutput);
}

function finish(code) {
  flushOutput();
  const text = new TextDecoder().decode(new Uint8Array(shown.flatMap((b) => Array.from(b))));
  const failure = text.match(/Runtime error \d{3} at [0-9A-F]{4}:[0-9A-F]{4}\./g);
  const outcome = document.getElementById('outcome');
  outcome.textContent = `The program ended with exit code ${code}` +
    (failure ? `: ${failure[failure.length - 1]}` : '.') + ' ';
  let minutes = null;
  try { minutes = module.FS.readFile('percek.txt'); } catch (e) { minutes = null; }
  if (minutes) {
    oldMinutes = minutes;
    const link = document.createElement('a');
    link.id = 'download';
    link.href = URL.createObjectURL(new Blob([minutes], { type: 'text/plain' }));
    link.download = 'percek.txt';
    link.textContent = 'Download percek.txt';
    outcome.appendChild(link);
  }
  window.telefonszamlaPage.exitCode = code;
  module = null;
  document.getElementById('start').disabled = false;
}

async function start() {
  document.getElementById('start').disabled = true;
  document.getElementById('outcome').textContent = '';
  window.telefonszamlaPage.exitCode = null;
  keys.length = 0;
  shown = [];
  term.reset();
  fitTerminal();
  term.focus();
  module = await Telefonszamla({
    telefonszamla: bridge,
    noInitialRun: true,
    preRun: [(m) => {
      m.FS.init(() => null, output, output);
      if (log) m.FS.writeFile('hivasok.txt', log);
      if (oldMinutes) m.FS.writeFile('percek.txt', oldMinutes);
    }],
    onExit: (code) => finish(code),
  });
  try {
    module.callMain([]);
  } catch (e) {
    // The end of the run is told by onExit.
  }
}

document.getElementById('start').addEventListener('click', start);
document.getElementById('log').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  log = new Uint8Array(await file.arrayBuffer());
  document.getElementById('chosen').textContent = `Chosen: ${file.name}`;
});
document.getElementById('sample').addEventListener('click', async () => {
  log = new Uint8Array(await (await fetch('hivasok.txt')).arrayBuffer());
  document.getElementById('chosen').textContent = 'Chosen: the sample log';
});

// For whoever drives the page (its tests): the terminal's text.
window.telefonszamlaPage = {
  exitCode: null,
  screen: () => {
    const lines = [];
    const buffer = term.buffer.active;
    for (let i = 0; i < term.rows; i++) {
      const line = buffer.getLine(buffer.viewportY + i);
      lines.push(line ? line.translateToString(true) : '');
    }
    return lines.join('\n').replace(/\n+$/, '');
  },
};
fitTerminal();
