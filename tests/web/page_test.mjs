// The page in a headless browser, as a first-time visitor meets it: the whole
// dialogue on the sample and its percek.txt, Ctrl-C, a log of the visitor's
// own (chosen and dropped), the terminal's size as the window changes, text
// that comes as input rather than keys on a desktop and on a phone, the
// page's explanations, a run with no network, and a long log that does not
// freeze the page. No case may leave an error in the page's console.
//   node page_test.mjs SITE_DIR GOLDEN_DIR
// A failing case saves a screenshot beside the site.
import { createServer } from 'node:http';
import { readFileSync, existsSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { join, extname } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [site, golden] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
let answering = true;  // false: the server is gone, as with no network
const sockets = new Set();
const server = createServer((request, response) => {
  if (!answering) { request.socket.destroy(); return; }
  const path = join(site, request.url === '/' ? 'index.html' : request.url.split('?')[0]);
  if (!existsSync(path)) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { 'Content-Type': types[extname(path)] || 'text/plain' });
  response.end(readFileSync(path));
});
server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;
const scratch = mkdtempSync(join(tmpdir(), 'telefonszamla-page-'));

const browserPath = ['chromium', 'chromium-browser', 'google-chrome']
  .map((name) => { try { return execFileSync('which', [name]).toString().trim(); } catch { return ''; } })
  .find((path) => path);
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args });

const screen = (page) => page.evaluate(() => window.telefonszamlaPage.screen());
const size = (page) => page.evaluate(() => window.telefonszamlaPage.size());
const exitCode = (page) => page.evaluate(() => window.telefonszamlaPage.exitCode);
const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(page, test, what, limit = 20000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const shown = await screen(page);
    if (await test(shown, page)) return shown;
    if (Date.now() > deadline) throw new Error(`never ${what}; the screen:\n${shown}`);
    await pause(50);
  }
}
// Every page notes what went wrong in it: console errors, uncaught errors,
// and requests for files that are not there.
async function open(width = 1000, height = 700, options = {}) {
  const context = options.context || browser.defaultBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => page.problems.push(`uncaught: ${error.message}`));
  page.on('response', (response) => {
    if (response.status() >= 400) page.problems.push(`${response.status()}: ${response.url()}`);
  });
  await page.setViewport({ width, height, ...options.viewport });
  await page.goto(url);
  await page.waitForFunction(() => window.telefonszamlaPage !== undefined);
  return page;
}
// A run on a log of the visitor's own, chosen with the file chooser, up to
// its first prompt.
async function startWithLog(page, name, bytes) {
  const input = await page.$('#log');
  await input.uploadFile(logFile(name, bytes));
  await page.waitForFunction((chosen) => document.getElementById('chosen').textContent.includes(chosen),
    { timeout: 60000 }, name);
  await page.click('#start');
  await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
}
async function startWithSample(page) {
  await page.click('#sample');
  await page.click('#start');
  await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
}
async function answer(page, ...lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}
async function ended(page) {
  await page.waitForFunction(() => window.telefonszamlaPage.exitCode !== null, { timeout: 60000 });
  return exitCode(page);
}
async function downloaded(page) {
  return page.evaluate(async () => {
    const link = document.getElementById('download');
    return link ? Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())) : null;
  });
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}
const sameBytes = (a, b) => JSON.stringify(Array.from(a)) === JSON.stringify(Array.from(b));
const dialogue = ['3912345678', '10', '0', '0', '10', '1', '1'];
const sampleMinutes = readFileSync(join(golden, 'sample_percek.txt'));

const expectedScreen = [
  'Adjon meg egy telefonszámot!: 3912345678', 'A telefonszám mobil',
  'Adja meg a hívás kezdetének idejét!', 'óra: 10', 'perc: 0', 'mperc: 0',
  'Adja meg a hívás végének idôpontjának idejét!', 'óra: 10', 'perc: 1', 'mperc: 1',
  'A számlázott percek száma: 2', 'A csúcsidôs hívások száma: 14',
  'A csúcsidôn kívüli hívások száma: 6', 'A mobil számos hívások számlázott percei: 68',
  'A vezetékes hívások számlázott percei:185', 'A csúcsdíjas hívásokért fizetendô : 7469.57',
].join('\n');

// A log of the visitor's own, as a file on the disk.
function logFile(name, bytes) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

const cases = {
  async 'Start with no log chosen runs the sample, says so, and offers its percek.txt'(page) {
    expect((await text(page, '#chosen')).includes('the sample log'), await text(page, '#chosen'));
    await page.click('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    await answer(page, ...dialogue);
    const shown = await until(page, (s) => s.includes('7469.57'), 'showed the summary');
    expect(shown === expectedScreen, `the screen:\n${shown}\nwanted:\n${expectedScreen}`);
    await page.keyboard.press('Enter');
    expect(await ended(page) === 0, `exit code ${await exitCode(page)}`);
    expect(sameBytes(await downloaded(page), sampleMinutes), 'another percek.txt');
    const outcome = (await text(page, '#outcome')).replace(/\s+/g, ' ').trim();
    expect(outcome === 'The program ended with exit code 0. Download percek.txt, written by this '
      + 'run on the sample log.', outcome);
  },
  async 'Enter in the terminal starts a run, as Start does'(page) {
    await until(page, (s) => s.includes('Press Enter here'), 'said how to start');
    await page.click('#terminal');
    await page.keyboard.press('Enter');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
  },
  async 'Ctrl-C ends the run with 255 and ^C, and the earlier percek.txt is named as such'(page) {
    await startWithSample(page);
    await answer(page, ...dialogue, '');
    expect(await ended(page) === 0, 'the first run failed');
    await page.click('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    await answer(page, '0612345678');
    await page.keyboard.type('12');
    // The break once the typed hour is shown: the break drops keys typed
    // ahead, and a loaded machine may not have taken them yet.
    await until(page, (s) => s.split('\n')[3] === 'óra: 12', 'typed the hour');
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    expect(await ended(page) === 255, `exit code ${await exitCode(page)}`);
    const lines = (await screen(page)).split('\n');
    expect(lines[3] === 'óra: 12^C', `the screen:\n${lines.join('\n')}`);
    const outcome = await text(page, '#outcome');
    expect(outcome.includes('did not write percek.txt') && outcome.includes('earlier percek.txt'),
      outcome);
    expect(sameBytes(await downloaded(page), sampleMinutes), 'not the earlier percek.txt');
  },
  async 'on a phone, Stop ends the run as Ctrl-C does, with the terminal and the outcome in view'(page) {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await startWithSample(page);
    await answer(page, ...dialogue, '');
    expect(await ended(page) === 0, 'the first run failed');
    const tap = async (selector) => {
      const r = await page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      });
      await page.touchscreen.tap(r.x, r.y);
    };
    const inView = (selector) => page.$eval(selector, (element) => {
      const box = element.getBoundingClientRect();
      return box.top >= 0 && box.top < window.innerHeight;
    });
    await tap('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    expect(await inView('#terminal'), 'the terminal is not in view once the run starts');
    // No line of the program is wrapped by the page: 80 columns, scrolled.
    expect(await page.$eval('#terminal', (element) => element.scrollWidth > element.clientWidth),
      'the terminal does not scroll sideways on a phone');
    expect((await size(page)).columns === 80, JSON.stringify(await size(page)));
    await page.evaluate(() => document.getElementById('stop').scrollIntoView());
    await tap('#stop');
    expect(await ended(page) === 255, `exit code ${await exitCode(page)}`);
    expect((await screen(page)).split('\n')[0].endsWith('^C'), await screen(page));
    const outcome = await text(page, '#outcome');
    expect(outcome.includes('earlier percek.txt'), outcome);
    expect(await inView('#outcome'), 'the outcome is not in view once the run ends');
    expect(await page.$eval('#stop', (element) => element.disabled), 'Stop stays on with no run');
  },
  async 'a chosen log with a bad record ends with 106 and its failure line'(page) {
    await startWithLog(page, 'bad.txt', '6 59 59 7 2 10\r\n0612345678\r\n7 0 x 7 0 0\r\n');
    await answer(page, ...dialogue);
    expect(await ended(page) === 106, `exit code ${await exitCode(page)}`);
    const outcome = await text(page, '#outcome');
    expect(outcome.includes('Runtime error 106 at 0002:006E.'), outcome);
    // The sample again, and the chooser no longer names the file.
    await page.click('#sample');
    expect(await page.$eval('#log', (element) => element.value) === '', 'the chooser kept its file');
    expect((await text(page, '#chosen')).includes('the sample log'), await text(page, '#chosen'));
  },
  async 'a log dropped on the page is taken like a chosen one'(page) {
    // A window where the long text of the sample took a line more than a
    // short one beside the buttons.
    await page.setViewport({ width: 800, height: 800 });
    await pause(200);
    const top = () => page.$eval('#terminal', (element) => element.getBoundingClientRect().top);
    const before = await top();
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['7 0 0 7 0 30\r\n0612345678\r\n'], 'dropped.txt'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
        cancelable: true }));
    });
    await page.waitForFunction(() => document.getElementById('chosen').textContent.includes('dropped.txt'));
    // The line that says what the next run reads changed its length, and
    // nothing below it moved.
    expect(await top() === before, `the terminal moved from ${before} to ${await top()}`);
    await page.click('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    await answer(page, ...dialogue, '');
    expect(await ended(page) === 0, `exit code ${await exitCode(page)}`);
    expect(sameBytes(await downloaded(page), Buffer.from('1 0612345678\r\n')),
      'another percek.txt');
  },
  async 'the terminal keeps 80 x 25 while the window has room, and follows it'(page) {
    const sizes = [];
    sizes.push(await size(page));
    await page.evaluate(() => { for (let i = 0; i < 12; i++) window.dispatchEvent(new Event('resize')); });
    sizes.push(await size(page));
    await startWithSample(page);
    sizes.push(await size(page));
    for (const [width, height] of [[400, 800], [1000, 700], [1000, 300], [1000, 700]]) {
      await page.setViewport({ width, height });
      await pause(200);
      sizes.push({ width, height, ...(await size(page)) });
    }
    const [loaded, repeated, started, phone, back, low, again] = sizes;
    const full = (s) => s.columns === 80 && s.rows === 25;
    expect(full(loaded) && full(repeated) && full(started) && full(back) && full(again),
      JSON.stringify(sizes));
    // A phone's page keeps the 80 columns and scrolls sideways.
    expect(phone.columns === 80, JSON.stringify(phone));
    expect(low.rows < 25 && low.columns === 80, JSON.stringify(low));
    // At 1000 x 300 the whole terminal fits in the window.
    await page.setViewport({ width: 1000, height: 300 });
    await pause(200);
    const box = await page.$eval('#terminal .xterm-screen', (element) => element.getBoundingClientRect().height);
    expect(box <= 300, `a terminal ${box} px high in a window of 300`);
  },
  async 'text that comes as input, not keys, is typed once, with and without the screen reader'(page) {
    const session = await page.createCDPSession();
    for (const screenReader of [true, false]) {
      await page.evaluate((on) => window.telefonszamlaPage.screenReader(on), screenReader);
      await page.click('#start');
      await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
      // Each path in turn, once what came before is shown: the terminal
      // component finishes a composition a moment after its end.
      const typed = (text, how) => until(page, (s) => s.split('\n')[0].endsWith(`: ${text}`),
        `typed ${text} by ${how} (screen reader ${screenReader})`);
      await session.send('Input.insertText', { text: '39á' });
      await typed('39á', 'input');
      await session.send('Input.imeSetComposition', { text: 'x', selectionStart: 1, selectionEnd: 1 });
      await session.send('Input.insertText', { text: '12' });
      await typed('39á12', 'a composition');
      await page.keyboard.type('3');
      await typed('39á123', 'a key');
      const first = (await screen(page)).split('\n')[0];
      expect(first === 'Adjon meg egy telefonszámot!: 39á123', first);
      // Text that comes with no key right after a key (Enter, then
      // dictation) is typed too.
      await page.keyboard.press('Enter');
      await until(page, (s) => s.split('\n')[3] === 'óra: ', `asked for the hour (screen reader ${screenReader})`);
      await session.send('Input.insertText', { text: '10' });
      await until(page, (s) => s.split('\n')[3] === 'óra: 10',
        `typed 10 by input after Enter (screen reader ${screenReader})`);
      await page.keyboard.down('Control');
      await page.keyboard.press('c');
      await page.keyboard.up('Control');
      expect(await ended(page) === 255, 'the run did not end');
    }
  },
  async 'on a phone, a tap on the terminal brings up its keyboard, and input is typed'(page) {
    await page.setViewport({ width: 400, height: 800, isMobile: true, hasTouch: true });
    await page.click('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    await page.evaluate(() => document.activeElement.blur());
    const box = await page.$eval('#terminal .xterm-screen', (element) => {
      const r = element.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    await page.touchscreen.tap(box.x, box.y);
    expect(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')),
      'the tap left the keyboard away');
    const session = await page.createCDPSession();
    await session.send('Input.insertText', { text: '0612' });
    await until(page, (s) => s.startsWith('Adjon meg egy telefonsz') && s.includes('0612'), 'typed');
  },
  async 'the page explains itself, in English, with the program\'s screen marked Hungarian'(page) {
    expect(await page.$eval('html', (element) => element.lang) === 'en', 'the page is not English');
    expect(await page.$eval('#terminal', (element) => element.lang) === 'hu', 'the screen is not Hungarian');
    const help = await text(page, '#help');
    for (const word of ['óra', 'hour', 'perc', 'minute', 'mperc', 'second', 'exit code',
      'Runtime error', 'call log']) {
      expect(help.includes(word), `the explanations lack "${word}"`);
    }
    const sample = await page.evaluate(async () =>
      (await (await fetch(document.getElementById('sample-view').href)).text()));
    expect(sample.startsWith('6 59 59 7 2 10'), 'the sample is not one click away');
    expect(await page.$eval('#sample-download', (element) => element.download) === 'hivasok.txt',
      'the sample cannot be downloaded');
    const manifest = await page.evaluate(async () =>
      (await (await fetch(document.querySelector('link[rel=manifest]').href)).json()));
    expect(manifest.name === 'telefonszamla' && manifest.icons.length > 0, 'no web manifest');
    // Every site a run in the page can stop at is explained, and the
    // README, which tells them all, is one click away.
    for (const site of ['0001:0075', '0001:0094', '0001:00B3', '0001:00E2', '0001:0101',
      '0001:0120', '0002:004A', '0002:005C', '0002:006E', '0002:0080', '0002:0092', '0002:00A4']) {
      expect(help.includes(site), `the explanations lack the site ${site}`);
    }
    const readme = await page.evaluate(async () =>
      (await (await fetch(document.getElementById('readme').href)).text()));
    expect(readme.includes('0002:004A') && readme.includes('## Exit codes'), 'the README is not one click away');
  },
  async 'a field out of range stops the run at a site the page explains'(page) {
    await startWithLog(page, 'minute.txt', '7 61 0 7 2 10\r\n0612345678\r\n');
    await answer(page, ...dialogue);
    expect(await ended(page) === 106, `exit code ${await exitCode(page)}`);
    const shown = await screen(page);
    expect(shown.includes('Runtime error 106 at 0002:005C.'), shown);
    const row = await page.$$eval('#failure-sites td', (cells) =>
      cells.map((cell) => cell.textContent.replace(/\s+/g, ' ')).join(' | '));
    expect(row.includes('0002:005C') && row.includes('start hour, minute and second'), row);
  },
  async 'Tab moves the focus out of the terminal and back, and the terminal shows its focus'(page) {
    await startWithSample(page);
    const inTerminal = () => page.evaluate(() =>
      document.activeElement.classList.contains('xterm-helper-textarea'));
    const ring = () => page.$eval('#terminal', (element) => getComputedStyle(element).outlineStyle);
    expect(await inTerminal(), 'a run does not start in the terminal');
    expect(await ring() !== 'none', 'the terminal shows no focus ring');
    await page.keyboard.press('Tab');
    expect(!(await inTerminal()), 'Tab stayed in the terminal');
    expect(await ring() === 'none', 'the ring stays once the focus has left');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    expect(await inTerminal(), 'Shift-Tab did not come back into the terminal');
    // The run still reads what is typed there, and Tab typed nothing.
    await answer(page, '3912345678');
    await until(page, (s) => s.split('\n')[0].endsWith(': 3912345678'), 'typed the number');
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    expect(await ended(page) === 255, `exit code ${await exitCode(page)}`);
  },
  async 'the page\'s policy refuses a request to another origin'(page) {
    // The sample's run above works under the same policy.
    const refused = await page.evaluate(() => new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation',
        (event) => resolve(event.effectiveDirective), { once: true });
      fetch('http://127.0.0.2:9/').catch(() => {});
      setTimeout(() => resolve('no violation'), 5000);
    }));
    expect(refused === 'connect-src', `a request to another origin: ${refused}`);
    page.problems = page.problems.filter((problem) => !problem.includes('Content Security Policy'));
  },
  async 'once loaded, the page runs the sample with no network'(page) {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    answering = false;
    for (const socket of sockets) socket.destroy();
    try {
      await page.reload();
      await page.waitForFunction(() => window.telefonszamlaPage !== undefined);
      page.problems.length = 0;  // the reload's own refused requests
      await startWithSample(page);
      await answer(page, ...dialogue);
      await until(page, (s) => s.includes('7469.57'), 'showed the summary offline');
    } finally {
      answering = true;
    }
    page.problems = page.problems.filter((problem) => !problem.includes('ERR_'));
  },
  async 'a long log does not freeze the page'(page) {
    // 5,000,000 records, 135 MB, each with a blank before its first field,
    // so that they are read item by item rather than many at once: reading
    // them takes far longer than any pause the page may make, however fast
    // the machine, so a page that froze for them would show it.
    const record = Buffer.from(' 7 0 0 7 0 30\r\n0612345678\r\n');
    const count = 5_000_000;
    const log = Buffer.alloc(record.length * count);
    for (let i = 0; i < count; i++) record.copy(log, i * record.length);
    await startWithLog(page, 'long.txt', log);
    await answer(page, ...dialogue.slice(0, -1));
    await page.keyboard.type(dialogue[dialogue.length - 1]);
    // The page's own thread keeps ticking while the log is read.
    await page.evaluate(() => {
      window.longestGap = 0;
      let last = performance.now();
      window.ticker = setInterval(() => {
        const now = performance.now();
        window.longestGap = Math.max(window.longestGap, now - last);
        last = now;
      }, 10);
    });
    const started = Date.now();
    await page.keyboard.press('Enter');
    await until(page, (s) => s.includes('fizetendô'), 'showed the summary', 120000);
    const took = Date.now() - started;
    const gap = await page.evaluate(() => { clearInterval(window.ticker); return window.longestGap; });
    expect(took > 500, `the log took only ${took} ms: too short to show a freeze`);
    expect(gap < 250, `the page froze for ${gap.toFixed(0)} ms while the log took ${took} ms`);
  },
};

let failed = 0;
for (const [name, run] of Object.entries(cases)) {
  const context = await browser.createBrowserContext();
  const page = await open(1000, 700, { context });
  try {
    await run(page);
    expect(page.problems.length === 0, `the page's console: ${page.problems.join('; ')}`);
    console.log(`ok   ${name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${name}: ${error.message}`);
    await page.screenshot({ path: join(site, `failed-${Object.keys(cases).indexOf(name)}.png`) });
  }
  await context.close();
}
await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
console.log(`${Object.keys(cases).length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
