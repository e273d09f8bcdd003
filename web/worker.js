// One run of the program, away from the page's own thread, so that a long
// call log never freezes the page. The page sends the terminal's size, the
// typed bytes, the break and resizes; the worker sends back the program's
// output, and at the end its exit code and percek.txt.
//   to the worker:   {start: {log, oldMinutes, columns, rows}}, {keys: [bytes]},
//                    {size: {columns, rows}}, {break: true}
//   from the worker: {output: Uint8Array}, {end: {code, failure, minutes, written}}
'use strict';

importScripts('telefonszamla.js');

// How a wait for keys ends, by the names the program's web platform reads.
const Wait = { Ready: 'ready', Timeout: 'timeout', Interrupted: 'interrupted' };
// The planted percek.txt of the run before carries this time, so that the
// end can tell whether the run wrote it.
const PlantedTime = 0;

let module = null;
let failure = null;  // the failure line, when the program gives one
let columns = 80;
let rows = 25;
const keys = [];
let waiting = null;

function wake(result) {
  if (!waiting) return;
  const resolve = waiting;
  waiting = null;
  resolve(result);
}

let pending = [];
function flushOutput() {
  if (pending.length === 0) return;
  const bytes = Uint8Array.from(pending);
  pending = [];
  self.postMessage({ output: bytes }, [bytes.buffer]);
}
function output(byte) {
  if (byte === null) return;
  pending.push(byte);
  if (pending.length === 1) queueMicrotask(flushOutput);
}

const bridge = {
  terminal: true,
  columns: () => columns,
  rows: () => rows,
  waitForKeys: (timeoutMs) => new Promise((resolve) => {
    flushOutput();
    if (keys.length > 0) { resolve(Wait.Ready); return; }
    waiting = resolve;
    if (timeoutMs >= 0) {
      setTimeout(() => { if (waiting === resolve) { waiting = null; resolve(Wait.Timeout); } },
        timeoutMs);
    }
  }),
  takeKeys: (heap, out, room) => {
    const count = Math.min(room, keys.length);
    for (let i = 0; i < count; i++) heap[out + i] = keys.shift();
    return count;
  },
  dropKeys: () => { keys.length = 0; },
  wake: () => wake(Wait.Interrupted),
  failure: (line) => { failure = line; },
};

function finish(code) {
  flushOutput();
  let minutes = null;
  let written = false;
  try {
    minutes = module.FS.readFile('percek.txt');
    written = module.FS.stat('percek.txt').mtime.getTime() !== PlantedTime;
  } catch (e) {
    minutes = null;
  }
  self.postMessage({ end: { code, failure, minutes, written } });
}

// The end of a run leaves the program by an exception of emscripten's own,
// which is no error of the page.
self.addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
});
self.addEventListener('error', (event) => {
  if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
});

async function start({ log, oldMinutes, columns: c, rows: r }) {
  columns = c;
  rows = r;
  module = await Telefonszamla({
    telefonszamla: bridge,
    noInitialRun: true,
    preRun: [(m) => {
      m.FS.init(() => null, output, output);
      if (log) m.FS.writeFile('hivasok.txt', log);
      if (oldMinutes) {
        m.FS.writeFile('percek.txt', oldMinutes);
        m.FS.utime('percek.txt', PlantedTime, PlantedTime);
      }
    }],
    onExit: finish,
  });
  try {
    module.callMain([]);
  } catch (e) {
    if (!e || e.name !== 'ExitStatus') throw e;
  }
}

self.onmessage = ({ data }) => {
  if (data.start) {
    start(data.start);
  } else if (data.keys) {
    for (const byte of data.keys) keys.push(byte);
    wake(Wait.Ready);
  } else if (data.size) {
    columns = data.size.columns;
    rows = data.size.rows;
    if (module) module._telefonszamla_resize();
  } else if (data.break) {
    if (module) module._telefonszamla_break();
  }
};
