// Playing the page as a player does: touches on a touch screen, checked on the page's trace and
// its running scene.
"use strict";
const assert = require("node:assert/strict");

/// A tablet's screen of the view's size.
const kTouchScreen = { width: 1024, height: 768, hasTouch: true, isMobile: true };

/// Waits until a trace line after the first `from` lines matches `pattern`; returns its index.
async function traced(page, pattern, from = 0, timeout = 20000) {
  const handle = await page.waitForFunction(
    (source, from) => {
      const expression = new RegExp(source);
      const index = window.ftTrace.findIndex((line, i) => i >= from && expression.test(line));
      return index >= 0 ? index + 1 : 0;
    },
    { timeout, polling: 50 },
    pattern.source,
    from,
  );
  return (await handle.jsonValue()) - 1;
}

async function tap(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await page.touchscreen.touchEnd();
}

/// Draws a finger along `way`, one touch move a point.
async function drag(page, way) {
  await page.touchscreen.touchStart(way[0].x, way[0].y);
  for (const point of way.slice(1)) await page.touchscreen.touchMove(point.x, point.y);
  await page.touchscreen.touchEnd();
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// The nodes of the page's running scene showing `picture`, each with its place on the view
/// (its parents neither turned nor scaled, as the game's screens are).
async function shown(page, picture) {
  const found = [];
  const walk = (node, x, y, plain) => {
    const at = { x: x + node.x, y: y + node.y };
    if (node.picture === picture) {
      assert.ok(plain, `${picture} stands in a turned or scaled parent`);
      found.push({ ...node, view: { x: at.x, y: 768 - at.y } });
    }
    const flat = node.scaleX === 1 && node.scaleY === 1 && node.rotation === 0;
    for (const child of node.children) walk(child, at.x, at.y, plain && flat);
  };
  walk(await page.evaluate(() => window.ftDump()), 0, 0, true);
  return found;
}

/// In the page: whether the title has popped up and stands, which the game shows by drawing it
/// whole (opacity 255, once its entrance is over).
function titleStandsInPage() {
  const find = (node) =>
    node.picture === "Title.png" ? node : node.children.map(find).find(Boolean);
  const scene = window.ftDump && window.ftDump();
  const title = scene && find(scene);
  return Boolean(title) && title.opacity === 255;
}

/// Waits until the title screen stands, its entrance over.
async function titleStands(page) {
  await page.waitForFunction(titleStandsInPage, { polling: 50, timeout: 20000 });
}

/// A new tab of `browser` at `query` on `screen`, on the page's title screen once its buttons
/// take taps (the title pops up first, as in the README's tour); with the trace line index of
/// the title scene.
async function openTitle(browser, query = "?trace", screen = kTouchScreen) {
  const page = await browser.open(query, screen);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await titleStands(page);
  return { page, title };
}

/// The board of `level`, opened from the title with taps (Play, Next until the level's panel is
/// in the middle, the panel); the trace index of its scene line.
async function openLevel(page, title, level) {
  await tap(page, 509, 498);
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  await sleep(800);
  for (let shown = 1; shown < level; ++shown) {
    // The arrow takes the next tap once its press and the panels' slide are over.
    await tap(page, 1011, 384);
    await sleep(900);
  }
  await tap(page, 512, 358);
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, select);
  await sleep(500);
  return board;
}

const openLevelOne = (page, title) => openLevel(page, title, 1);

/// Waits until the page shows `picture` with no action running on it or above it (a button that
/// hops in has landed); returns it as shown() does.
async function resting(page, picture) {
  await page.waitForFunction(
    (picture) => {
      const still = (node) => node.actions === 0;
      const find = (node, path) =>
        node.picture === picture
          ? path.concat(node)
          : node.children.reduce((found, child) => found || find(child, path.concat(node)), null);
      const path = find(window.ftDump(), []);
      return Boolean(path && path.every(still));
    },
    { polling: 50 },
    picture,
  );
  const [node] = await shown(page, picture);
  return node;
}

/// Taps the settings gear on the board whose scene is trace line `from` and waits until the
/// unfolded row has landed (the Level button lands last); returns the Share button as shown()
/// does.
async function unfoldSettings(page, from) {
  await tap(page, 47, 58);
  await traced(page, /^[\d.]+ effect play click\.mp3$/, from);
  await resting(page, "Level.png");
  return resting(page, "Share.png");
}

/// The gate shown on the page with `picture` on it (the share gate's by default), read off its
/// running scene as a grown-up reads the screen: its sum and where its keys (by digit), clear key
/// and cross stand on the view.
async function gateOf(page, picture = "HostSend.png") {
  const overlay = (await page.evaluate(() => window.ftDump())).children.find((node) =>
    node.children.some((child) => child.picture === picture),
  );
  assert.ok(overlay, "the gate is shown");
  const glyphs = overlay.children
    .filter((child) => /^Host(Digit\d|Plus)\.png$/.test(child.picture))
    .sort((a, b) => a.x - b.x)
    .map((child) => (child.picture === "HostPlus.png" ? "+" : child.picture[9]));
  const [first, second] = glyphs.join("").split("+").map(Number);
  const keys = {};
  for (const key of await shown(page, "HostKey.png")) {
    const digit = key.children.find((child) => /^HostDigit\d\.png$/.test(child.picture));
    keys[digit.picture[9]] = key.view;
  }
  assert.equal(Object.keys(keys).length, 10, "the gate has a key for every digit");
  const [clear] = await shown(page, "HostClear.png");
  const [cross] = await shown(page, "HostNo.png");
  return { first, second, total: first + second, keys, clear: clear.view, cross: cross.view };
}

/// What the gate's slot shows: the digits typed so far.
async function typedOn(page) {
  const [slot] = await shown(page, "HostAnswer.png");
  return slot
    ? slot.children
        .filter((child) => /^HostDigit\d\.png$/.test(child.picture))
        .sort((a, b) => a.x - b.x)
        .map((child) => child.picture[9])
        .join("")
    : "";
}

/// Taps `at` on the gate and waits until its slot shows `expected` (null: until it has closed).
async function pressAt(page, at, expected) {
  await tap(page, at.x, at.y);
  await page.waitForFunction(
    (expected) => {
      const overlay = window
        .ftDump()
        .children.find((node) => node.children.some((child) => child.picture === "HostAnswer.png"));
      if (!overlay) return expected === null;
      const slot = overlay.children.find((child) => child.picture === "HostAnswer.png");
      const typed = slot.children
        .filter((child) => /^HostDigit\d\.png$/.test(child.picture))
        .sort((a, b) => a.x - b.x)
        .map((child) => child.picture[9])
        .join("");
      return typed === expected;
    },
    { polling: 50 },
    expected,
  );
}

/// Taps the key of `digit`, as pressAt does.
const press = (page, gate, digit, expected) => pressAt(page, gate.keys[digit], expected);

/// Types `value` as two digits on the gate's keys; the gate has closed when it returns.
async function typeOn(page, gate, value) {
  const digits = String(value).padStart(2, "0");
  await press(page, gate, digits[0], digits[0]);
  await press(page, gate, digits[1], null);
}

/// Waits until the page's service worker has precached the build and is active.
async function keptOffline(page) {
  await page.waitForFunction(
    async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration && registration.active && registration.active.state === "activated";
    },
    { timeout: 60000, polling: 100 },
  );
}

/// Where the 1024 x 768 view lies in a page of `width` x `height` CSS pixels.
function letterbox(width, height) {
  const scale = Math.min(width / 1024, height / 768);
  return { scale, left: (width - 1024 * scale) / 2, top: (height - 768 * scale) / 2 };
}

/// The page turned to `width` x `height`, once the canvas has followed and drawn two frames at
/// its new size.
async function turn(page, width, height, deviceScaleFactor) {
  await page.setViewport({ ...kTouchScreen, width, height, deviceScaleFactor });
  await page.waitForFunction(
    (w, h) =>
      document.getElementById("canvas").width === w &&
      document.getElementById("canvas").height === h,
    { polling: 50 },
    width * deviceScaleFactor,
    height * deviceScaleFactor,
  );
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
}

module.exports = {
  keptOffline,
  kTouchScreen,
  traced,
  tap,
  drag,
  sleep,
  shown,
  openTitle,
  openLevel,
  openLevelOne,
  resting,
  unfoldSettings,
  gateOf,
  typedOn,
  pressAt,
  press,
  typeOn,
  letterbox,
  turn,
  titleStands,
  titleStandsInPage,
};
