// The page: a terminal, a call log to run on, and one run of the program at
// a time, in a worker made anew for each start (worker.js). The program's
// terminal is this page's: its keys reach the program's wait for keys, its
// output the terminal.
'use strict';

const encoder = new TextEncoder();
const MaxColumns = 80;
const MaxRows = 25;
const term = new Terminal({ cols: MaxColumns, rows: MaxRows, screenReaderMode: true,
  convertEol: false });
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
const box = document.getElementById('terminal');
term.open(box);
// The program has no use for Tab (it types nothing there): Tab and
// Shift-Tab move the focus on and back, out of the terminal and into it,
// as on the rest of the page.
term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');

const sampleName = 'the sample log';
let log = null;            // the chosen call log: {name, bytes}; the sample when none
let oldMinutes = null;     // percek.txt of the run before, as a file left in the folder:
                           // {bytes, from}
let worker = null;         // the run under way
let runLog = null;         // the name of the log the run under way reads
let shownAny = false;      // the terminal shows a run's output

const element = (id) => document.getElementById(id);

// The terminal's cells, in CSS pixels: from the renderer, once it has drawn.
function cellSize() {
  const dimensions = term._core && term._core._renderService &&
    term._core._renderService.dimensions;
  const cell = dimensions && dimensions.css && dimensions.css.cell;
  return cell && cell.width > 0 ? cell : null;
}

// 80 columns always: the program's lines are written for them, and a page
// narrower than that scrolls sideways rather than wrap them. 25 rows
// whenever the window has room, fewer only when it has not. The box is as
// tall as the window allows, whatever the terminal's own size, so fitting
// never feeds on itself.
function fitTerminal() {
  const cell = cellSize();
  if (cell) {
    // The whole terminal in view once scrolled to, with a little margin.
    const room = window.innerHeight - 16;
    box.style.height = `${Math.max(5, Math.min(MaxRows, Math.floor(room / cell.height)))
      * cell.height}px`;
  }
  const proposed = fit.proposeDimensions();
  if (!proposed || !Number.isFinite(proposed.cols) || !Number.isFinite(proposed.rows)) return;
  const cols = MaxColumns;
  const rows = Math.max(5, Math.min(MaxRows, proposed.rows));
  if (cols === term.cols && rows === term.rows) return;
  term.resize(cols, rows);
  if (worker) worker.postMessage({ size: { columns: cols, rows } });
}
window.addEventListener('resize', fitTerminal);

// Every way a browser delivers typed text reaches the program once: keys
// and compositions through the terminal component, and text that comes as
// input with no key (dictation, on-screen keyboards, some input methods),
// which the component passes over in its screen-reader mode, straight from
// its text area. A key's own input event comes after the component has
// typed the key, in the same turn of the page's events: the flag says so
// until that turn is over (a key such as Enter has no input event of its
// own, and the text that comes next with no key must not meet the flag).
let typedSinceKey = false;
let typedTurn = null;
function type(data) {
  typedSinceKey = true;
  clearTimeout(typedTurn);
  typedTurn = setTimeout(() => { typedSinceKey = false; }, 0);
  if (!worker) {
    if (data.includes('\r')) start();
    return;
  }
  if (data === '\x03') {  // Ctrl-C is the break, as on a terminal
    stop();
    return;
  }
  worker.postMessage({ keys: Array.from(encoder.encode(data)) });
}
term.onData(type);
window.addEventListener('keydown', () => { typedSinceKey = false; }, true);
window.addEventListener('input', (event) => {
  const typed = typedSinceKey;
  typedSinceKey = false;
  if (event.target !== term.textarea || typed || !event.data || event.isComposing ||
      event.inputType !== 'insertText') return;
  type(event.data);
  typedSinceKey = false;
  term.textarea.value = '';
});

// What the next run reads, and what the offered percek.txt came from.
function showChoice() {
  element('chosen').textContent = `The next run reads ${log ? log.name : sampleName}` +
    (log ? '.' : ' (choose a file, or drop one on the page, for another).');
}

function offerMinutes(outcome, minutes, written) {
  if (written) oldMinutes = { bytes: minutes, from: runLog };
  if (!oldMinutes) return;
  const link = document.createElement('a');
  link.id = 'download';
  link.href = URL.createObjectURL(new Blob([oldMinutes.bytes], { type: 'text/plain' }));
  link.download = 'percek.txt';
  link.textContent = written ? 'Download percek.txt'
    : `Download the earlier percek.txt (from a run on ${oldMinutes.from})`;
  const note = document.createElement('span');
  note.id = 'download-note';
  if (written) {
    note.textContent = `, written by this run on ${runLog}.`;
    outcome.append(' ', link, note);
  } else {
    note.textContent = ' This run did not write percek.txt: the file left from the run before stays. ';
    outcome.append(note, link);
  }
}

function finish({ code, failure, minutes, written }) {
  const outcome = element('outcome');
  outcome.textContent = `The program ended with exit code ${code}` +
    (failure ? `: ${failure}` : '.');
  offerMinutes(outcome, minutes, written);
  window.telefonszamlaPage.exitCode = code;
  worker.terminate();
  worker = null;
  element('start').disabled = false;
  element('stop').disabled = true;
  showReady();
  outcome.scrollIntoView({ block: 'nearest' });
}

// The break, as Ctrl-C on a terminal: for keyboards that have no Ctrl key.
function stop() {
  if (worker) worker.postMessage({ break: true });
}

function showReady() {
  term.write(`${shownAny ? '\r\n' : ''}\x1b[2mPress Enter here, or Start, to run on ${log ? log.name : sampleName}.` +
    '\x1b[0m');
}

async function start() {
  if (worker) return;
  element('start').disabled = true;
  element('stop').disabled = false;
  element('outcome').textContent = 'Running...';
  window.telefonszamlaPage.exitCode = null;
  shownAny = false;
  term.reset();
  fitTerminal();
  box.scrollIntoView({ block: 'nearest' });
  term.focus();
  worker = new Worker('worker.js');
  const chosen = log || { name: sampleName,
    bytes: new Uint8Array(await (await fetch('hivasok.txt')).arrayBuffer()) };
  runLog = chosen.name;
  worker.onmessage = ({ data }) => {
    if (data.output) {
      shownAny = true;
      term.write(data.output);
    } else if (data.end) {
      finish(data.end);
    }
  };
  worker.postMessage({ start: { log: chosen.bytes, oldMinutes: oldMinutes && oldMinutes.bytes,
    columns: term.cols, rows: term.rows } });
}

async function choose(file) {
  log = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  showChoice();
  term.focus();
}

element('start').addEventListener('click', start);
element('stop').addEventListener('click', () => {
  stop();
  term.focus();
});
element('log').addEventListener('change', async (event) => {
  if (event.target.files[0]) await choose(event.target.files[0]);
});
element('sample').addEventListener('click', () => {
  log = null;
  element('log').value = '';
  showChoice();
  term.focus();
});
// A log dropped anywhere on the page is taken as a chosen one.
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (file) await choose(file);
});

// Offline: the page's few files are kept by a service worker.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

// For whoever drives the page (its tests): the terminal's text and size.
window.telefonszamlaPage = {
  exitCode: null,
  size: () => ({ columns: term.cols, rows: term.rows }),
  screenReader: (on) => { term.options.screenReaderMode = on; },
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
showChoice();
fitTerminal();
showReady();
// The renderer knows its cells only once it has drawn.
requestAnimationFrame(fitTerminal);
