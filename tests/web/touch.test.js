// The game played with real touches in headless Chromium: a touch screen's events through the
// page into the game, checked on the page's trace.
"use strict";
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const { openBrowser } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser.close();
});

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

/// Traces level 1 from the Start to the goal, then waits for the popup's stars; the index of
/// the stars' trace line.
async function completeLevelOne(page, from) {
  const trail = trailInView(levelOneGuidePoints(), 1, 80, 50);
  // A quarter of a footprint's box a move, as the game follows a finger.
  await drag(page, fingerWay(trail, 12));
  const goal = await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, from);
  const stars = await traced(page, /^[\d.]+ effect play star\.mp3$/, goal, 10000);
  // The popup slides in before it takes taps.
  await sleep(1500);
  return stars;
}

test("touches go from the title through Play and level 1's road to the three-star popup, Restart and Next", async () => {
  const page = await browser.open("?trace", kTouchScreen);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  // The title pops up first; Play takes taps once it stands (as in the README's tour).
  await sleep(2700);
  await tap(page, 509, 498);
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  await sleep(800);
  // The middle panel of the first page is level 1.
  await tap(page, 512, 358);
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, select);
  await sleep(500);

  const stars = await completeLevelOne(page, board);
  for (const star of ["Star_1.png", "Star_2.png", "Star_3.png"]) {
    const [sprite] = await shown(page, star);
    assert.ok(sprite && sprite.scaleX > 0 && sprite.visible, `${star} has popped`);
  }

  const [restart] = await shown(page, "Restartbutton.png");
  await tap(page, restart.view.x, restart.view.y);
  const again = await traced(page, /^[\d.]+ scene PlayArea1$/, stars);
  await sleep(500);
  assert.equal((await shown(page, "Level1road.png")).length, 1);
  assert.deepEqual(await shown(page, "Restartbutton.png"), []);

  await completeLevelOne(page, again);
  const [next] = await shown(page, "NextbuttonP.png");
  await tap(page, next.view.x, next.view.y);
  await traced(page, /^[\d.]+ scene PlayArea1$/, again + 1);
  await sleep(300);
  assert.equal((await shown(page, "Level2road.png")).length, 1);
  assert.deepEqual(page.ftLog.filter((line) => /page error/.test(line)), []);
  await page.close();
});
