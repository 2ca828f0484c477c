// The game's page as a test drives it: the UI tree read from the program (as --dump-ui writes it),
// taps and swipes in the game's pointer pixels (origin bottom left) sent as real mouse or touch events.
import puppeteer from 'puppeteer-core';

const WAIT_MS = 60000;
// A swipe's step: about a frame of the page, as a finger moves.
const STEP_MS = 16;

export function launch(extra = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', ...extra],
  });
}

// The element whose name path ends with `name` (whole names), the topmost when several do.
export function find(dump, name) {
  const elements = (dump && dump.elements) || [];
  for (let i = elements.length - 1; i >= 0; i--) {
    const p = elements[i].path;
    if (p === name || p.endsWith('/' + name)) return elements[i];
  }
  return null;
}

function centre(element) {
  const [x, y, w, h] = element.rect;
  return [x + w / 2, y + h / 2];
}

// Whether a tap at the element's centre reaches it: nothing that takes touches lies over it there.
function tappable(dump, element) {
  if (element.opacity < 0.99 || !element.interactive) return false;
  const [cx, cy] = centre(element);
  const elements = dump.elements;
  for (let i = elements.length - 1; i >= 0; i--) {
    const e = elements[i];
    if (e === element) return true;
    if (e.path.startsWith(element.path + '/')) continue;
    const [x, y, w, h] = e.rect;
    if (e.blocksTouches && cx >= x && cx <= x + w && cy >= y && cy <= y + h) return false;
  }
  return true;
}

export class GamePage {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
  }

  sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  async dump() {
    return this.page.evaluate(() => {
      if (!window.Module || !Module.calledRun || !Module._shardlume_ui_dump) return null;
      return JSON.parse(Module.UTF8ToString(Module._shardlume_ui_dump()));
    });
  }

  // Waits until the element shows (and, unless told, takes a tap).
  async waitFor(name, { tappable: needsTap = true, timeout = WAIT_MS, poll = 100 } = {}) {
    const deadline = Date.now() + timeout;
    let dump = null;
    while (Date.now() < deadline) {
      dump = await this.dump();
      const element = find(dump, name);
      if (element && (!needsTap || tappable(dump, element))) return element;
      await this.sleep(poll);
    }
    const shown = ((dump && dump.elements) || []).map((e) => e.path).slice(-15).join(', ');
    throw new Error(`waited ${timeout / 1000} s for ${name}; the screen shows ${shown}`);
  }

  // Game pixels (origin bottom left) to the page's CSS pixels.
  async toPage(x, y) {
    const size = await this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cw: r.width, ch: r.height, left: r.left, top: r.top };
    });
    return [size.left + (x * size.cw) / size.w, size.top + ((size.h - y) * size.ch) / size.h];
  }

  // Taps the element, again while it stays (a button may not take taps while it shows itself yet).
  async tap(name) {
    for (let attempt = 0; attempt < 5; attempt++) {
      const element = await this.waitFor(name);
      const [x, y] = await this.toPage(...centre(element));
      if (this.touch) await this.page.touchscreen.tap(x, y);
      else await this.page.mouse.click(x, y);
      const deadline = Date.now() + 3000;
      while (Date.now() < deadline) {
        const still = find(await this.dump(), name);
        if (!still || still.opacity < 0.99) return;
        await this.sleep(100);
      }
    }
    throw new Error(`${name} stayed after five taps`);
  }

  // Until no transition has covered the screen for a while (a swipe under a cover would not reach
  // the game; a screen's cover starts clear before it fades in).
  async waitUncovered(timeout = WAIT_MS) {
    const deadline = Date.now() + timeout;
    let clearSince = Date.now();
    while (Date.now() < deadline) {
      const cover = find(await this.dump(), 'Cover');
      if (cover && cover.opacity > 0) clearSince = Date.now();
      else if (Date.now() - clearSince >= 1000) return;
      await this.sleep(50);
    }
    throw new Error('the screen stayed covered');
  }

  // A drag of `n` steps of (dx, dy) game pixels from (x, y), a step a frame's time, then the release.
  async swipe(x, y, dx, dy, n) {
    await this.waitUncovered();
    const [ox, oy] = await this.toPage(0, 0);
    const [ux, uy] = await this.toPage(1, 1);
    const at = async (i) => [ox + (x + dx * i) * (ux - ox), oy + (y + dy * i) * (uy - oy)];
    const [sx, sy] = await at(0);
    if (this.touch) await this.page.touchscreen.touchStart(sx, sy);
    else {
      await this.page.mouse.move(sx, sy);
      await this.page.mouse.down();
    }
    for (let i = 1; i <= n; i++) {
      const [px, py] = await at(i);
      if (this.touch) await this.page.touchscreen.touchMove(px, py);
      else await this.page.mouse.move(px, py);
      await this.sleep(STEP_MS);
    }
    if (this.touch) await this.page.touchscreen.touchEnd();
    else await this.page.mouse.up();
  }

  // Until every change of the data folder is in IndexedDB.
  async waitStored() {
    await this.page.waitForFunction(() => Module.shardlumeStores > 0 && Module.shardlumeStored(), { timeout: WAIT_MS });
  }

  // Whether the middle of the canvas shows a picture rather than the dark background: a third of the
  // pixels of its middle fifth are lit.
  async middleIsLit() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const w = Math.round(c.width / 5), h = Math.round(c.height / 5);
      const pixels = g.getImageData(2 * w, 2 * h, w, h).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4)
        if (!(pixels[i] < 30 && pixels[i + 1] < 30 && pixels[i + 2] < 40)) lit++;
      return lit * 3 >= w * h;
    });
  }

  shot(file) {
    return this.page.screenshot({ path: file });
  }
}
