// The game played with real touches in headless Chromium: a touch screen's events through the
// page into the game, checked on the page's trace.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const { traced, tap, drag, sleep, shown, openTitle, openLevelOne } = require("./play.js");

const tests = browserForTests();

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
  const { page, title } = await openTitle(tests.browser);
  const board = await openLevelOne(page, title);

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
  assert.deepEqual(
    page.ftLog.filter((line) => /page error/.test(line)),
    [],
  );
  await page.close();
});

/// The longest trail the game has logged since trace line `from`.
async function trailLength(page, from) {
  const lines = await page.evaluate(() => window.ftTrace.slice());
  const steps = lines
    .slice(from)
    .map((line) => line.match(/ log currentStep (\d+)$/))
    .filter(Boolean)
    .map((match) => Number(match[1]));
  return Math.max(0, ...steps);
}

test("a second finger is not followed, and a cancelled touch ends so the next one traces on", async () => {
  const { page, title } = await openTitle(tests.browser);
  const board = await openLevelOne(page, title);
  const way = fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12);
  const touch = await page.createCDPSession();
  const send = (type, points) =>
    touch.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const first = (i, id = 1) => ({ x: way[i].x, y: way[i].y, id });
  // The second finger rests on the settings gear and moves over the board.
  const second = (i) => ({ x: 47 + i, y: 58 + i, id: 2 });

  await send("touchStart", [first(0)]);
  await send("touchStart", [first(0), second(0)]);
  const half = Math.floor(way.length / 2);
  for (let i = 1; i < half; ++i) await send("touchMove", [first(i), second(i % 40)]);
  await send("touchCancel", []);
  const laid = await trailLength(page, board);
  assert.ok(laid > 5, `the first finger laid ${laid} footprints`);
  const lines = await page.evaluate(() => window.ftTrace.slice());
  assert.deepEqual(
    lines.slice(board).filter((line) => / effect play click\.mp3$/.test(line)),
    [],
    "the gear under the second finger was not tapped",
  );

  // A new touch (a new identifier) from where the trail stands goes on.
  await send("touchStart", [first(half - 1, 3)]);
  for (let i = half; i < way.length; ++i) await send("touchMove", [first(i, 3)]);
  await send("touchEnd", []);
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
  assert.ok((await trailLength(page, board)) > laid);
  await page.close();
});
