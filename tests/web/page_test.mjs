// The page in a headless browser: the whole dialogue on the sample log, the
// download of percek.txt, Ctrl-C, a missing log, and a smaller window.
//   node page_test.mjs SITE_DIR GOLDEN_DIR
// A failing case saves a screenshot beside the site.
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { join, extname } from 'node:path';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [site, golden] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = createServer((request, response) => {
  const path = join(site, request.url === '/' ? 'index.html' : request.url.split('?')[0]);
  if (!existsSync(path)) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { 'Content-Type': types[extname(path)] || 'text/plain' });
  response.end(readFileSync(path));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const browserPath = ['chromium', 'chromium-browser', 'google-chrome']
  .map((name) => { try { return execFileSync('which', [name]).toString().trim(); } catch { return ''; } })
  .find((path) => path);
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args });

const screen = (page) => page.evaluate(() => window.telefonszamlaPage.screen());
const exitCode = (page) => page.evaluate(() => window.telefonszamlaPage.exitCode);
async function until(page, test, what) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const text = await screen(page);
    if (await test(text, page)) return text;
    if (Date.now() > deadline) throw new Error(`never ${what}; the screen:\n${text}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
async function open(width = 1000, height = 800) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.goto(url);
  return page;
}
async function startWithSample(page) {
  await page.click('#sample');
  await page.waitForFunction(() => document.getElementById('chosen').textContent.includes('sample'));
  await page.click('#start');
  await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
}
async function answer(page, ...lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}

const expectedScreen = [
  'Adjon meg egy telefonszámot!: 3912345678', 'A telefonszám mobil',
  'Adja meg a hívás kezdetének idejét!', 'óra: 10', 'perc: 0', 'mperc: 0',
  'Adja meg a hívás végének idôpontjának idejét!', 'óra: 10', 'perc: 1', 'mperc: 1',
  'A számlázott percek száma: 2', 'A csúcsidôs hívások száma: 14',
  'A csúcsidôn kívüli hívások száma: 6', 'A mobil számos hívások számlázott percei: 68',
  'A vezetékes hívások számlázott percei:185', 'A csúcsdíjas hívásokért fizetendô : 7469.57',
].join('\n');

const cases = {
  async 'the whole dialogue on the sample, and percek.txt'(page) {
    await startWithSample(page);
    await answer(page, '3912345678', '10', '0', '0', '10', '1', '1');
    const shown = await until(page, (s) => s.includes('7469.57'), 'showed the summary');
    if (shown !== expectedScreen) throw new Error(`the screen:\n${shown}\nwanted:\n${expectedScreen}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.telefonszamlaPage.exitCode !== null);
    if (await exitCode(page) !== 0) throw new Error(`exit code ${await exitCode(page)}`);
    const minutes = await page.evaluate(async () => {
      const link = document.getElementById('download');
      return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
    });
    const wanted = Array.from(readFileSync(join(golden, 'sample_percek.txt')));
    if (JSON.stringify(minutes) !== JSON.stringify(wanted)) throw new Error('another percek.txt');
  },
  async 'Ctrl-C at a prompt ends the run with 255 and ^C'(page) {
    await startWithSample(page);
    await answer(page, '0612345678');
    await page.keyboard.type('12');
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.telefonszamlaPage.exitCode !== null);
    if (await exitCode(page) !== 255) throw new Error(`exit code ${await exitCode(page)}`);
    const lines = (await screen(page)).split('\n');
    if (lines[3] !== 'óra: 12^C') throw new Error(`the screen:\n${lines.join('\n')}`);
  },
  async 'a log that is not there is error 2'(page) {
    await page.click('#start');
    await until(page, (s) => s.includes('Adjon meg'), 'asked for the number');
    await answer(page, '0612345678', '10', '0', '0', '10', '1', '1');
    await page.waitForFunction(() => window.telefonszamlaPage.exitCode !== null);
    if (await exitCode(page) !== 2) throw new Error(`exit code ${await exitCode(page)}`);
    const outcome = await page.$eval('#outcome', (element) => element.textContent);
    if (!outcome.includes('Runtime error 002 at 0002:0012.')) throw new Error(outcome);
  },
  async 'a smaller window keeps the line being typed in view'(page) {
    await startWithSample(page);
    await answer(page, '3912345678', '10', '0', '0', '10');
    await until(page, (s) => s.trimEnd().endsWith('perc:'), 'asked for the minute');
    await page.setViewport({ width: 500, height: 150 });
    await until(page, (s) => s.split('\n').length < 25 && s.trimEnd().endsWith('perc:'),
      'kept the prompt in view');
    await page.setViewport({ width: 1000, height: 800 });
    await until(page, (s) => s.split('\n').length === 9 && s.trimEnd().endsWith('perc:'),
      'brought the rows back');
  },
};

let failed = 0;
for (const [name, run] of Object.entries(cases)) {
  const page = await open();
  try {
    await run(page);
    console.log(`ok   ${name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${name}: ${error.message}`);
    await page.screenshot({ path: join(site, `failed-${Object.keys(cases).indexOf(name)}.png`) });
  }
  await page.close();
}
await browser.close();
server.close();
console.log(`${Object.keys(cases).length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
