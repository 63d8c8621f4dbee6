// The game played with real touches in headless Chromium: a touch screen's events through the
// page into the game, checked on the page's trace.
"use strict";
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const { openBrowser } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const { traced, tap, drag, sleep, shown, openTitle } = require("./play.js");

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser.close();
});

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
  const { page, title } = await openTitle(browser);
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
