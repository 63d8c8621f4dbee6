// The page when the browser takes the WebGL context away and gives it back (a tablet short of
// memory): the game goes on, draws again as before, and takes touches; the pictures come back
// from their files, as no copy of their pixels is kept.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { differingShare } = require("./compare.js");
const { kTouchScreen, traced, tap, sleep, openTitle } = require("./play.js");

const tests = browserForTests();

const kLost = /^[\d.]+ log drawing: the WebGL context was lost/;
const kBack = /^[\d.]+ log drawing: the WebGL context is back, pictures uploaded again$/;

/// Takes the context away, lets `meanwhile` play, and gives it back; the trace index of the
/// line saying so.
async function loseContext(page, from, meanwhile) {
  await page.evaluate(() => {
    window.ftLoseContext = document
      .getElementById("canvas")
      .getContext("webgl2")
      .getExtension("WEBGL_lose_context");
    window.ftLoseContext.loseContext();
  });
  const lost = await traced(page, kLost, from);
  await meanwhile(page, lost);
  await page.evaluate(() => window.ftLoseContext.restoreContext());
  const back = await traced(page, kBack, lost);
  // A frame or two drawn on the new context.
  await sleep(100);
  return back;
}

/// The title in a tab of its own, then the level select opened by a tap on Play.
async function levelSelect(page, title) {
  await tap(page, 509, 498);
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  // The panels slide in.
  await sleep(1500);
  return select;
}

/// Waits until Play rests: its backdrop between its hops (at full size, at home, as for three
/// seconds after each) and the button between its pulses.
async function playAtRest(page) {
  await page.waitForFunction(
    () => {
      const find = (node, picture) =>
        node.picture === picture
          ? node
          : node.children.map((child) => find(child, picture)).find(Boolean);
      const scene = window.ftDump();
      const backdrop = find(scene, "PlayBg.png");
      const button = find(scene, "Play.png");
      return (
        Boolean(backdrop && button) &&
        backdrop.scaleX === 1 &&
        Math.abs(backdrop.y - 270.19) < 0.01 &&
        button.scaleY === 1
      );
    },
    { polling: 50, timeout: 20000 },
  );
}

const kCases = [
  {
    name: "on the title, the title draws again as before",
    // What the player saw just before the loss; the title sways, so it is given back at once.
    expected: async (page) => {
      await playAtRest(page);
      return page.screenshot();
    },
    meanwhile: async () => {},
    // The title sways on while the context is away, the longer the busier the machine; a
    // picture not drawn again (the background is the whole view) differs far more.
    tolerance: 0.08,
  },
  {
    name: "while the level select is built, its pictures are drawn once the context is back",
    // The same screen reached in a tab that kept its context.
    expected: async () => {
      const { page, title } = await openTitle(tests.browser);
      await levelSelect(page, title);
      const picture = await page.screenshot();
      await page.close();
      return picture;
    },
    meanwhile: levelSelect,
    tolerance: 0.05,
  },
];

for (const { name, expected, meanwhile, tolerance } of kCases) {
  test(`a lost WebGL context ${name}, and touches still play`, async () => {
    const { page, title } = await openTitle(tests.browser);
    const before = await expected(page);
    const back = await loseContext(page, title, meanwhile);
    const shownAgain = await page.screenshot();
    const share = await differingShare(page, shownAgain, before, 16);
    assert.ok(share <= tolerance, `${(share * 100).toFixed(2)} % of pixels differ by more than 16`);

    const lines = await page.evaluate(() => window.ftTrace.slice());
    assert.equal(lines.filter((line) => kLost.test(line)).length, 1, lines.join("\n"));
    assert.equal(lines.filter((line) => kBack.test(line)).length, 1, lines.join("\n"));
    // Still playing: Play on the title, or a level's panel on the level select.
    const onSelect = lines.some((line) => / scene LevelScreen$/.test(line));
    await tap(page, onSelect ? 512 : 509, onSelect ? 358 : 498);
    await traced(page, onSelect ? /^[\d.]+ scene PlayArea1$/ : /^[\d.]+ scene LevelScreen$/, back);
    assert.deepEqual(
      page.ftLog.filter((line) => /page error/.test(line)),
      [],
    );
    await page.close();
  });
}

/// The colour of the view pixel at `x`, `y` (CSS pixels) in a screenshot.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return page.evaluate(async (bytes) => {
    const bitmap = await createImageBitmap(
      new Blob([new Uint8Array(bytes)], { type: "image/png" }),
    );
    const context = new OffscreenCanvas(1, 1).getContext("2d");
    context.drawImage(bitmap, 0, 0);
    return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, Array.from(png));
}

test("after a lost WebGL context a picture comes back from its file as the file is then", async () => {
  const { page, title } = await openTitle(tests.browser);
  const sky = await pixelAt(page, 10, 10);
  const plain = [200, 40, 160];
  await loseContext(page, title, async () => {
    // While the context is away, the title's background file becomes a plain one of its size.
    await page.evaluate(async (plain) => {
      const file = "/assets/Mainscreenbackground.png";
      const old = await createImageBitmap(
        new Blob([Module.FS.readFile(file)], { type: "image/png" }),
      );
      const canvas = new OffscreenCanvas(old.width, old.height);
      const context = canvas.getContext("2d");
      context.fillStyle = `rgb(${plain.join(",")})`;
      context.fillRect(0, 0, old.width, old.height);
      const blob = await canvas.convertToBlob({ type: "image/png" });
      Module.FS.writeFile(file, new Uint8Array(await blob.arrayBuffer()));
    }, plain);
  });
  // A copy kept from before would bring the sky back.
  const near = (colour) => colour.every((level, i) => Math.abs(level - plain[i]) <= 2);
  let shown = await pixelAt(page, 10, 10);
  for (let frames = 0; !near(shown) && frames < 100; ++frames) shown = await pixelAt(page, 10, 10);
  assert.ok(near(shown), `the corner shows ${shown}, the sky was ${sky}`);
  assert.deepEqual(
    page.ftLog.filter((line) => /page error/.test(line)),
    [],
  );
  await page.close();
});

test("a context lost before the start: the game starts, a picture says it cannot draw, and once the context is back it draws and plays", async () => {
  const page = await tests.browser.browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  // The first WebGL2 context the page makes is lost as it is made.
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
      const context = getContext.apply(this, args);
      if (context && args[0] === "webgl2" && !window.ftLoseContext) {
        window.ftLoseContext = context.getExtension("WEBGL_lose_context");
        window.ftLoseContext.loseContext();
      }
      return context;
    };
  });
  await page.setViewport(kTouchScreen);
  await page.goto(`${tests.browser.origin}/?trace`);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  const words = await page.waitForSelector("#cannot-draw", { visible: true });
  assert.match(await words.evaluate((cover) => cover.textContent), /cannot draw/);

  const lost = await traced(page, kLost);
  await page.evaluate(() => window.ftLoseContext.restoreContext());
  const back = await traced(page, kBack, lost);
  await page.waitForSelector("#cannot-draw", { hidden: true });
  // The title pops up meanwhile; once it stands, it is the title a tab with its context shows.
  await traced(page, /^[\d.]+ scene Mainscreen$/, title);
  const settled = await openTitle(tests.browser);
  const expected = await settled.page.screenshot();
  await settled.page.close();
  const share = await differingShare(page, await page.screenshot(), expected, 16);
  assert.ok(share <= 0.25, `${(share * 100).toFixed(2)} % of pixels differ by more than 16`);

  const lines = await page.evaluate(() => window.ftTrace.slice());
  assert.equal(lines.filter((line) => kLost.test(line)).length, 1, lines.join("\n"));
  await tap(page, 509, 498);
  await traced(page, /^[\d.]+ scene LevelScreen$/, back);
  assert.deepEqual(errors, []);
  await page.close();
});
