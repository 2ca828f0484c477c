// The browser build's figures, medians of RUNS (default 5) in headless chromium on 127.0.0.1:
// - the bytes transferred for the page and the program (gzip, as served by web/serve.py), and for
//   everything up to an interactive menu (the catalogue's feeds and thumbnails with them);
// - the time from navigation to an interactive menu (a returning player: tutorial done, fresh cache);
// - the frame time of the 21,844-piece picture, here and in the desktop build under Xvfb, in one run.
// usage: node web/e2e/figures.mjs SITE_FOLDER [DESKTOP_BINARY ASSETS_FOLDER]
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as game from './game_page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, desktop, assets] = process.argv.slice(2);
const RUNS = Number(process.env.RUNS || 5);
const BIG = 'catalogue/pictures/landscapes/hills-summit.svg';
const PROGRAM = ['index.html', 'shardlume.js', 'shardlume.wasm', 'shardlume.data'];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function menuRun(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const bytes = { program: 0, all: 0 };
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  const urls = new Map();
  client.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  client.on('Network.loadingFinished', (e) => {
    const name = (urls.get(e.requestId) || '').replace(base, '').split('?')[0] || 'index.html';
    bytes.all += e.encodedDataLength;
    if (PROGRAM.includes(name)) bytes.program += e.encodedDataLength;
  });
  const g = new game.GamePage(page, false);
  const started = Date.now();
  await page.goto(base + '?today=20270105&set=TUT_COMPLETED_KEY=1');
  await g.waitFor('MainMenu/PnlBottom/BottomMenu/Library', { poll: 10 });
  const seconds = (Date.now() - started) / 1000;
  bytes.atMenu = bytes.all;
  await context.close();
  return { seconds, bytes };
}

async function browserFrames(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  await page.goto(base + '?seed=1&puzzle=' + BIG);
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 120000 });
  // The import and the first frames of the cloud, then frames as the page draws them.
  await new Promise((r) => setTimeout(r, 8000));
  const intervals = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (times.length < 181) requestAnimationFrame(step);
      else resolve(times.slice(1).map((v, i) => v - times[i]));
    };
    requestAnimationFrame(step);
  }));
  await page.close();
  return median(intervals);
}

// The desktop build's frame: the wall time of a run of N more frames, per frame.
function desktopFrame() {
  const picture = path.join(site, BIG);
  const run = (frames) => {
    const started = process.hrtime.bigint();
    execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1024x1024x24', desktop, '--puzzle', picture, '--size', '540x960',
      '--frames', String(frames), '--seed', '1'], { env: { ...process.env, SHARDLUME_ASSETS: assets,
      SDL_AUDIODRIVER: 'dummy', vblank_mode: '0' }, stdio: 'ignore' });
    return Number(process.hrtime.bigint() - started) / 1e6;
  };
  return (run(400) - run(100)) / 300;
}

async function main() {
  const server = spawn('python3', [path.join(here, '..', 'serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
  const browser = await game.launch();
  const menus = [];
  for (let i = 0; i < RUNS; i++) menus.push(await menuRun(browser, base));
  const paced = [];
  for (let i = 0; i < RUNS; i++) paced.push(await browserFrames(browser, base));
  await browser.close();
  // Frames as fast as the page can draw them, not at the display's rate.
  const unpaced = await game.launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
  const frames = [];
  for (let i = 0; i < RUNS; i++) frames.push(await browserFrames(unpaced, base));
  await unpaced.close();
  server.kill();
  const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
  console.log(`page and program transferred (gzip): ${mb(median(menus.map((m) => m.bytes.program)))}`);
  console.log(`everything up to the interactive menu: ${mb(median(menus.map((m) => m.bytes.atMenu)))}`);
  console.log(`navigation to an interactive menu: ${median(menus.map((m) => m.seconds)).toFixed(2)} s ` +
    `(runs: ${menus.map((m) => m.seconds.toFixed(2)).join(', ')})`);
  console.log(`21,844-piece picture, browser frame at the display's rate: ${median(paced).toFixed(1)} ms ` +
    `(runs: ${paced.map((f) => f.toFixed(1)).join(', ')})`);
  console.log(`21,844-piece picture, browser frame unpaced: ${median(frames).toFixed(1)} ms ` +
    `(runs: ${frames.map((f) => f.toFixed(1)).join(', ')})`);
  if (desktop) {
    const desk = [];
    for (let i = 0; i < RUNS; i++) desk.push(desktopFrame());
    console.log(`21,844-piece picture, desktop frame: ${median(desk).toFixed(1)} ms ` +
      `(runs: ${desk.map((f) => f.toFixed(1)).join(', ')})`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
