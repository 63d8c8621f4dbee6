// A tablet as a child holds it, in headless Chromium at 1024 x 768 CSS pixels and pixel ratio 2:
// a palm resting on the screen while another finger traces, moves the browser merges while the
// page is busy, and the browser's Back going to the game. Each checked on what the game did.
"use strict";
const assert = require("node:assert/strict");
const http = require("node:http");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const { traced, tap, shown } = require("./play.js");

const tests = browserForTests();
const kTablet = { width: 1024, height: 768, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
/// Grass at the board's lower right corner, where a hand rests.
const kPalm = { x: 1000, y: 700, id: 9, radiusX: 30, radiusY: 30 };

/// Taps (x, y) until `happened(timeout)` sees what the tap does: a screen or a dialog takes taps
/// only once it has come up, which a loaded machine makes late. What `happened` answers.
async function tapUntilIt(page, x, y, happened) {
  for (let attempt = 0; attempt < 40; ++attempt) {
    await tap(page, x, y);
    try {
      return await happened(2000);
    } catch (error) {
      if (!/Waiting failed|timeout/i.test(error.message)) throw error;
    }
  }
  throw new Error(`tapping ${x}, ${y} never did what it should`);
}

/// Taps (x, y) until the trace after line `from` says `pattern`; that line's index.
const tapUntil = (page, x, y, pattern, from) =>
  tapUntilIt(page, x, y, (timeout) => traced(page, pattern, from, timeout));

/// A new tab on level 1's board, opened from the title with taps; its trace index.
async function openLevelOne(query = "?trace") {
  const page = await tests.browser.open(query, kTablet);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  const select = await tapUntil(page, 509, 498, /^[\d.]+ scene LevelScreen$/, title);
  const board = await tapUntil(page, 512, 358, /^[\d.]+ scene PlayArea1$/, select);
  return { page, board };
}

/// Touches through the browser's own input path, several fingers at once: each call gives every
/// finger on the screen.
async function touchScreen(page) {
  const session = await page.createCDPSession();
  return (type, touchPoints) => session.send("Input.dispatchTouchEvent", { type, touchPoints });
}

test("a palm resting first, then a finger that traces level 1 to its goal", async () => {
  const { page, board } = await openLevelOne();
  const send = await touchScreen(page);
  const way = fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12);
  const finger = (i) => ({ x: way[i].x, y: way[i].y, id: 1 });
  await send("touchStart", [kPalm]);
  await send("touchMove", [{ ...kPalm, x: kPalm.x - 2 }]);
  await send("touchStart", [kPalm, finger(0)]);
  for (let i = 1; i < way.length; ++i) await send("touchMove", [kPalm, finger(i)]);
  await send("touchEnd", [kPalm]);
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
  await send("touchEnd", []);
  assert.deepEqual(
    page.ftLog.filter((line) => /page error/.test(line)),
    [],
  );
  await page.close();
});

/// A server whose one answer waits until release(): a page that asks it synchronously keeps
/// its main thread busy until then, however long the test takes.
async function holdingServer() {
  let arrived;
  const asked = new Promise((resolve) => {
    arrived = resolve;
  });
  let answer;
  const server = http.createServer((request, response) => {
    answer = () => response.end("ok");
    response.writeHead(200, { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" });
    arrived();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/hold`,
    asked,
    release: () => answer(),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/// The trail's footprints on the board of a scene dump: the board's own footprint pictures at
/// the trail's depth.
function trailFootprints(node) {
  if (node.type === "PlayArea1") {
    return node.children.filter((c) => c.picture === "footstepswhite22.png" && c.z === 10).length;
  }
  return (node.children || []).reduce((sum, child) => sum + trailFootprints(child), 0);
}

test("moves the browser merges while the page is busy reach the trail, every point in order", async () => {
  const { page, board } = await openLevelOne();
  const session = await page.createCDPSession();
  const send = (type, touchPoints) =>
    session.send("Input.dispatchTouchEvent", { type, touchPoints });
  // Level 1's first straight, from the Start down to slot 32, then back up to slot 3.
  const points = levelOneGuidePoints();
  const down = fingerWay(
    [1, 32].map((slot) => ({ x: points.get(slot).x, y: 777 - points.get(slot).y })),
    12,
  );
  const upTo = 777 - points.get(3).y;
  const back = down
    .slice()
    .reverse()
    .filter((point) => point.y > upTo);
  await page.evaluate(() => {
    window.mergedMoves = [];
    document.getElementById("canvas").addEventListener("pointermove", (event) => {
      window.mergedMoves.push(event.getCoalescedEvents().length);
    });
  });
  await send("touchStart", [{ ...down[0], id: 1 }]);
  const holding = await holdingServer();
  const busy = page.evaluate((url) => {
    const request = new XMLHttpRequest();
    request.open("GET", url, false);
    request.send();
  }, holding.url);
  await holding.asked;
  // The moves are answered once the page has heard them; the browser takes commands in order,
  // so when one it answers itself comes back, every move is on its way to the page.
  const moved = [...down.slice(1), ...back].map((point) =>
    send("touchMove", [{ ...point, id: 1 }]),
  );
  await session.send("Page.getNavigationHistory");
  holding.release();
  await busy;
  await Promise.all(moved);
  await holding.close();
  await send("touchEnd", []);

  const moves = down.length - 1 + back.length;
  const merged = await page.evaluate(() => window.mergedMoves.slice());
  assert.ok(
    merged.length < moves && Math.max(...merged) > 1,
    `the browser merged ${moves} moves into ${merged.length} events (${merged})`,
  );
  // Down to slot 32: ten footprints; the way back up takes back those below slot 3.
  const bottom = await traced(page, /^[\d.]+ log currentStep 11$/, board);
  // Eleven footprints stood at the bottom; the way back up to slot 3 took back at least three.
  const laid = trailFootprints(await page.evaluate(() => window.ftDump()));
  assert.ok(laid <= 8, `${laid} footprints stand after the way back up (trace line ${bottom})`);
  await page.close();
});

/// True while the page's own history entry is the one shown.
const holdsBack = (page) =>
  page.evaluate(() => Boolean(history.state && history.state.footprintTrails));

test("the browser's Back on the title shows the exit dialog and keeps the page; elsewhere it is the game's Back", async () => {
  const page = await tests.browser.open("?trace", kTablet);
  const address = page.url();
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await page.waitForFunction(() => history.state && history.state.footprintTrails);
  await page.evaluate(() => {
    window.stillThisPage = true;
  });
  // The browser's own Back: to the entry before the page's own.
  const session = await page.createCDPSession();
  const { currentIndex, entries } = await session.send("Page.getNavigationHistory");
  assert.ok(currentIndex >= 1, "the page keeps an entry of its own");
  await session.send("Page.navigateToHistoryEntry", { entryId: entries[currentIndex - 1].id });
  await traced(page, /^[\d.]+ host showExitDialog \(\)V called$/, title);
  const [no] = await shown(page, "HostNo.png");
  assert.ok(no, "the exit dialog shows");
  assert.equal(page.url(), address);
  assert.equal(await page.evaluate(() => window.stillThisPage), true);
  await page.waitForFunction(() => history.state && history.state.footprintTrails);

  // Back again answers no, as the Back key does.
  const dialogs = (await page.evaluate(() => window.ftTrace.slice())).length;
  await page.evaluate(() => history.back());
  await page.waitForFunction(
    () =>
      !window
        .ftDump()
        .children.some((node) => node.children.some((child) => child.picture === "HostNo.png")),
  );
  await page.waitForFunction(() => history.state && history.state.footprintTrails);

  // On the level select Back goes to the title, as the game's Back does there.
  const select = await tapUntil(page, 509, 498, /^[\d.]+ scene LevelScreen$/, dialogs);
  await page.evaluate(() => history.back());
  await traced(page, /^[\d.]+ scene Mainscreen$/, select);
  assert.equal(await page.evaluate(() => window.stillThisPage), true);

  // Yes ends the game and gives the page's entry back, so the next Back leaves.
  const again = (await page.evaluate(() => window.ftTrace.slice())).length;
  await page.evaluate(() => history.back());
  await traced(page, /^[\d.]+ host showExitDialog \(\)V called$/, again);
  const [yes] = await shown(page, "HostYes.png");
  await tapUntilIt(page, yes.view.x, yes.view.y, (timeout) =>
    page.waitForSelector("#play-again img", { visible: true, timeout }),
  );
  await page.waitForFunction(() => !(history.state && history.state.footprintTrails));
  assert.equal(await holdsBack(page), false);
  await page.close();
});
