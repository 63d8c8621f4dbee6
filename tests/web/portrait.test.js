// Opened with the tablet upright, the page lays the game out in landscape, letterboxed whole in
// the title meadow's green: every screen's buttons lie on the screen and take touches there, at
// pixel ratios 1 and 2. Turned to landscape afterwards, the game fills the screen and plays on.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const { kTouchScreen, traced, tap, drag, shown, letterbox, turn } = require("./play.js");

/// The bars' colour: the meadow of the title's background.
const kMeadow = [126, 217, 87];

const holder = browserForTests();

/// Where the page shows the view point `view` (pixels of the 1024 x 768 view) letterboxed in
/// `box`; fails when that is off the screen or on a bar.
function onScreen(page, box, view) {
  const { width, height } = page.viewport();
  const at = { x: box.left + view.x * box.scale, y: box.top + view.y * box.scale };
  const inView =
    at.x >= box.left && at.x <= width - box.left && at.y >= box.top && at.y <= height - box.top;
  assert.ok(
    at.x >= 0 && at.y >= 0 && at.x < width && at.y < height && inView,
    `(${at.x}, ${at.y}) is not on the view of the ${width} x ${height} screen`,
  );
  return at;
}

/// The node showing `picture`, placed as shown() places it, once every [picture, state] of
/// `ready` holds on the running scene (state: the dump's keys and the values they must have).
async function whenReady(page, picture, ready = [[picture, {}]]) {
  await page.waitForFunction(
    (ready) => {
      const find = (node, picture) =>
        node.picture === picture ? node : node.children.map((c) => find(c, picture)).find(Boolean);
      const scene = window.ftDump();
      return ready.every(([picture, state]) => {
        const node = find(scene, picture);
        return node && Object.entries(state).every(([key, value]) => node[key] === value);
      });
    },
    { polling: 50, timeout: 20000 },
    ready,
  );
  const [node] = await shown(page, picture);
  return node;
}

const traceLength = (page) => page.evaluate(() => window.ftTrace.length);

/// Taps where the page shows `node` and waits for the trace line `pattern` it brings.
async function tapAndTrace(page, box, node, pattern) {
  const from = await traceLength(page);
  const at = onScreen(page, box, node.view);
  await tap(page, at.x, at.y);
  return traced(page, pattern, from);
}

/// The colours of the page's screen at CSS points.
async function coloursAt(page, points) {
  const { width, height, deviceScaleFactor } = page.viewport();
  const shot = await page.screenshot({
    type: "png",
    clip: { x: 0, y: 0, width, height, scale: 1 / deviceScaleFactor },
  });
  return page.evaluate(
    async (bytes, points, width) => {
      const picture = await createImageBitmap(
        new Blob([new Uint8Array(bytes)], { type: "image/png" }),
      );
      const canvas = new OffscreenCanvas(picture.width, picture.height);
      const context = canvas.getContext("2d");
      context.drawImage(picture, 0, 0);
      const ratio = picture.width / width;
      return points.map(({ x, y }) =>
        Array.from(
          context.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data.slice(0, 3),
        ),
      );
    },
    Array.from(shot),
    points,
    width,
  );
}

const isMeadow = (colour) => colour.every((c, i) => Math.abs(c - kMeadow[i]) <= 3);
const isSky = ([r, , b]) => b > r + 40;

/// Level 1 played from the title: Play, the level's panel, the finger along the road to the
/// Finish; the trace index of the popup's sound.
async function playLevelOne(page, box) {
  await tapAndTrace(page, box, await whenReady(page, "PlayBg.png"), /^[\d.]+ scene LevelScreen$/);
  const panel = await whenReady(page, "Level1panel.png", [["Level1panel.png", { actions: 0 }]]);
  const board = await tapAndTrace(page, box, panel, /^[\d.]+ scene PlayArea1$/);
  const way = fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12);
  await drag(
    page,
    way.map((point) => onScreen(page, box, point)),
  );
  return traced(page, /^[\d.]+ effect play successstar\.mp3$/, board);
}

for (const deviceScaleFactor of [1, 2]) {
  test(`opened upright at pixel ratio ${deviceScaleFactor}, every screen is on the screen and plays; turned, it fills the screen and plays on`, async () => {
    const page = await holder.browser.open("?trace", {
      ...kTouchScreen,
      width: 768,
      height: 1024,
      deviceScaleFactor,
    });
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    // The loading cover has faded away.
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById("loading")).opacity === "0",
      { polling: 50 },
    );
    const upright = letterbox(768, 1024);
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById("canvas").width,
        document.getElementById("canvas").height,
      ]),
      [768 * deviceScaleFactor, 1024 * deviceScaleFactor],
    );
    const [above, below, sky] = await coloursAt(page, [
      { x: 384, y: 100 },
      { x: 384, y: 1000 },
      { x: 5, y: upright.top + 5 },
    ]);
    assert.ok(isMeadow(above) && isMeadow(below), `the bars are ${above} and ${below}`);
    assert.ok(isSky(sky), `the view's top-left corner is ${sky}`);

    await playLevelOne(page, upright);
    await tapAndTrace(
      page,
      upright,
      await whenReady(page, "Pop_level.png"),
      /^[\d.]+ scene LevelScreen$/,
    );
    // Levels 2 to 10, then the grown-ups' corner's page (a fresh profile keeps no roads).
    for (let shown = 2; shown <= 11; ++shown) {
      const next = await whenReady(page, "Nextbutton.png", [
        ["Nextbutton.png", { actions: 0, opacity: 255 }],
        ["Previousbutton.png", { actions: 0 }],
      ]);
      await tapAndTrace(page, upright, next, /^[\d.]+ effect play click\.mp3$/);
    }
    // The last panel comes to the middle and Next dims.
    await whenReady(page, "CornerPanel.png", [
      ["CornerPanel.png", { actions: 0, x: 512 }],
      ["Nextbutton.png", { actions: 0, opacity: 150 }],
    ]);

    await turn(page, 1024, 768, deviceScaleFactor);
    const turned = letterbox(1024, 768);
    assert.deepEqual(turned, { scale: 1, left: 0, top: 0 });
    await tapAndTrace(page, turned, await whenReady(page, "Home.png"), /^[\d.]+ scene Mainscreen$/);
    const corners = await coloursAt(page, [
      { x: 3, y: 3 },
      { x: 1020, y: 3 },
    ]);
    assert.ok(
      corners.every(isSky),
      `no bars once turned: the top corners are ${corners.join(" and ")}`,
    );
    await playLevelOne(page, turned);
    const popupNext = await whenReady(page, "NextbuttonP.png");
    const from = await traceLength(page);
    await tapAndTrace(page, turned, popupNext, /^[\d.]+ scene PlayArea1$/);
    assert.ok(
      (await page.evaluate(() => window.ftTrace.slice()))
        .slice(from)
        .some((line) => / effect play click\.mp3$/.test(line)),
    );
    await page.close();
  });
}
