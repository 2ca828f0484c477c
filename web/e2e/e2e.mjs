// The browser build end to end: Debian's chromium (headless, WebGL 2 on SwiftShader) on the site of
// build-web/ served on 127.0.0.1. Each run starts with a fresh profile: the tutorial on a first visit,
// solved by the swipes its hands show; the menu with the demo catalogue's categories; the first
// picture opened and solved; a reload that keeps it finished (IndexedDB). Once with a mouse in a
// 540x960 window, once as a phone (360x640 at 1.5 device pixels, touch events). Then a bonus link.
// usage: node web/e2e/e2e.mjs SITE_FOLDER SHOTS_FOLDER
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import * as game from './game_page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, shots] = process.argv.slice(2);
// A day inside the demo catalogue's span, every game from tutorial 0's orientation.
const QUERY = '?today=20270105&seed=1&tutorial-index=0';
const LIBRARY_TAB = 'MainMenu/PnlBottom/BottomMenu/Library';
const LIST = 'MainMenu/List/Content/';
const CATEGORY_BAR = 'MainMenu/TopPanel/CategoryBar/Content/';

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function playThrough(browser, base, device, folder) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  try {
    await page.emulate(device);
    const g = new game.GamePage(page, device.viewport.hasTouch);
    await page.goto(base + QUERY);
    // The three tutorial pictures: horizontal, vertical, diagonal (the desktop script's swipes).
    const swipes = [[100, 480, 5, 0, 80], [270, 130, 0, 5, 140], [480, 780, -5, -5, 84]];
    for (const [i, [x, y, dx, dy, n]] of swipes.entries()) {
      await g.waitFor('Guide/Hands');
      await g.waitUncovered();
      await g.sleep(300);
      if (i === 0) {
        const dump = await g.dump();
        check(game.find(dump, 'Guide/Panel/Text'), 'the first visit opens the tutorial with its guide');
        check(await g.middleIsLit(), 'the tutorial cloud fills the middle');
        await g.shot(path.join(folder, 'tutorial.png'));
      }
      await g.swipe(x, y, dx, dy, n);
      await g.tap('Next');
      await g.sleep(300);
    }
    const menu = await g.waitFor(LIBRARY_TAB);
    await g.sleep(500);
    const dump = await g.dump();
    const first = game.find(dump, CATEGORY_BAR + 'Category0/Label');
    check(first && first.text === 'Animals', 'the first category is Animals: ' + JSON.stringify(first));
    check(game.find(dump, LIST + 'Cell0/Question'), 'the first picture is not finished yet');
    check(!game.find(dump, 'TutorialScreen'), 'the tutorial is over');
    await g.shot(path.join(folder, 'menu.png'));
    check(menu, 'the menu');

    await g.tap(LIST + 'Cell0');
    await g.waitFor('TopBar/Help');
    await g.sleep(800);
    await g.shot(path.join(folder, 'game.png'));
    await g.swipe(100, 480, 5, 0, 80);
    await g.waitFor('Finished/Next');
    const title = game.find(await g.dump(), 'Finished/Message/Title');
    check(title && title.text === 'Well done!', 'the finished panel: ' + JSON.stringify(title));
    check(await g.middleIsLit(), 'the solved picture fills the middle');
    await g.shot(path.join(folder, 'finished.png'));
    await g.tap('Finished/Next');
    await g.waitFor(LIBRARY_TAB);
    await g.waitStored();

    await page.reload();
    await g.waitFor(LIBRARY_TAB);
    await g.sleep(500);
    const again = await g.dump();
    check(!game.find(again, 'TutorialScreen'), 'a reload goes straight to the menu');
    check(game.find(again, LIST + 'Cell0/Thumb'), 'after the reload the first picture shows finished');
    check(!game.find(again, LIST + 'Cell0/Question'), 'no placeholder on the finished picture');
    await g.shot(path.join(folder, 'reload.png'));
  } catch (error) {
    await page.screenshot({ path: path.join(folder, 'failure.png') }).catch(() => {});
    error.message += '\npage log:\n' + log.slice(-30).join('\n');
    throw error;
  } finally {
    await context.close();
  }
}

// A page address with ?bonus=NAME&id=N claims the bonus list as the desktop's links do.
async function claimBonus(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  try {
    await page.setViewport({ width: 540, height: 960 });
    const g = new game.GamePage(page, false);
    await page.goto(base + '?today=20270105&set=TUT_COMPLETED_KEY=1&bonus=winter-gift&id=20261224');
    await g.waitFor(LIBRARY_TAB);
    const deadline = Date.now() + 30000;
    while (Date.now() < deadline && !log.some((l) => l.includes('claimed with id 20261224, 3 pictures')))
      await g.sleep(100);
    check(log.some((l) => l.includes('claimed with id 20261224, 3 pictures')), 'the bonus list was claimed:\n' +
      log.slice(-20).join('\n'));
  } finally {
    await context.close();
  }
}

async function main() {
  const server = spawn('python3', [path.join(here, '..', 'serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => resolve(String(d).trim()));
    server.once('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await game.launch();
  const runs = [
    ['desktop', { viewport: { width: 540, height: 960, deviceScaleFactor: 1 }, userAgent: '' }],
    ['phone', { viewport: { width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true },
      userAgent: '' }],
  ];
  let passed = 0, failed = 0;
  for (const [name, device] of runs) {
    const folder = path.join(shots, name);
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    const started = Date.now();
    try {
      if (!device.userAgent) device.userAgent = await browser.userAgent();
      await playThrough(browser, base, device, folder);
      passed++;
      console.log(`web e2e ${name}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    } catch (error) {
      failed++;
      console.log(`web e2e ${name}: FAILED: ${error.message}`);
    }
  }
  try {
    await claimBonus(browser, base);
    passed++;
    console.log('web e2e bonus link: passed');
  } catch (error) {
    failed++;
    console.log(`web e2e bonus link: FAILED: ${error.message}`);
  }
  await browser.close();
  server.kill();
  console.log(`web-e2e: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
