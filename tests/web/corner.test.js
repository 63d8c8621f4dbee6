// The grown-ups' corner in the page with real touches at tablet shapes: through the pencil and
// the gate, a road drawn (a stroke in the grass seen broken and taken back), tried to its Finish
// and kept; the kept road still there after a killed browser and in an offline start.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { openBrowser, openLastingBrowser } = require("./browser.js");
const {
  kTouchScreen,
  traced,
  tap,
  drag,
  sleep,
  shown,
  openTitle,
  titleStands,
} = require("./play.js");

// The corner's canvas: the board at 0.72, its lower-left corner at (20, 196) of the view.
const onCanvas = ([x, y]) => ({ x: 20 + 0.72 * x, y: 768 - (196 + 0.72 * y) });
// The board's layer stands 9 units below the view.
const onBoard = ([x, y]) => ({ x, y: 777 - y });
const kMain = [
  [150, 200],
  [850, 200],
];
const kInGrass = [
  [500, 300],
  [500, 600],
];
const kBranch = [
  [500, 200],
  [500, 400],
  [700, 600],
];
const kToFinish = [
  [150, 200],
  [500, 200],
  [500, 400],
  [700, 600],
];
const kUndo = { x: 832, y: 368 };
const kTry = { x: 832, y: 492 };
const kKeep = { x: 944, y: 492 };

/// Where a point of the 1024 x 768 view lies on a page of `screen`'s CSS size.
function onPage(screen, at) {
  const scale = Math.min(screen.width / 1024, screen.height / 768);
  const left = (screen.width - 1024 * scale) / 2;
  const top = (screen.height - 768 * scale) / 2;
  return { x: left + at.x * scale, y: top + at.y * scale };
}

/// `path` (design points) as one touch move every 5 units, mapped by `toView` onto the page.
function way(screen, path, toView) {
  const points = [];
  for (let k = 1; k < path.length; ++k) {
    const [ax, ay] = path[k - 1];
    const [bx, by] = path[k];
    const steps = Math.ceil(Math.hypot(bx - ax, by - ay) / 5);
    for (let s = k === 1 ? 0 : 1; s <= steps; ++s) {
      const t = s / steps;
      points.push(onPage(screen, toView([ax + t * (bx - ax), ay + t * (by - ay)])));
    }
  }
  return points;
}

const tapView = (page, screen, at) => {
  const p = onPage(screen, at);
  return tap(page, p.x, p.y);
};

/// Play on the title, then Next until page `page` of the level select is in the middle.
async function toLevelPage(page, screen, title, pageNumber) {
  await tapView(page, screen, { x: 509, y: 498 });
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  await sleep(800);
  for (let shownPage = 1; shownPage < pageNumber; ++shownPage) {
    await tapView(page, screen, { x: 1011, y: 384 });
    await sleep(900);
  }
  return select;
}

/// The gate's sum and keys read off the running scene, as a grown-up reads the screen.
async function gateOf(page) {
  const overlay = (await page.evaluate(() => window.ftDump())).children.find((node) =>
    node.children.some((child) => child.picture === "CornerPencil.png"),
  );
  assert.ok(overlay, "the gate shows the pencil");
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
  return { total: first + second, keys };
}

/// From the title through the pencil and the gate into the corner; its scene's trace index.
async function openCorner(page, screen, title) {
  const select = await toLevelPage(page, screen, title, 11);
  await tapView(page, screen, { x: 512, y: 358 });
  await page.waitForFunction(() => window.ftDump().children.length > 1, { polling: 50 });
  const gate = await gateOf(page);
  for (const digit of String(gate.total)) {
    await tapView(page, screen, gate.keys[digit]);
    await sleep(150);
  }
  return traced(page, /^[\d.]+ scene GrownUpsCorner$/, select);
}

/// Draws the road, sees the stroke in the grass broken and mended, tries it to the Finish and
/// keeps it.
async function drawTryAndKeep(page, screen, corner) {
  await drag(page, way(screen, kMain, onCanvas));
  await drag(page, way(screen, kInGrass, onCanvas));
  const broken = await traced(page, /^[\d.]+ log road faults: StartsInGrass$/, corner);
  await tapView(page, screen, kUndo);
  await traced(page, /^[\d.]+ log road faults: none$/, broken);
  await drag(page, way(screen, kBranch, onCanvas));
  await tapView(page, screen, kTry);
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, corner);
  await sleep(500);
  await drag(page, way(screen, kToFinish, onBoard));
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
  const back = await traced(page, /^[\d.]+ scene GrownUpsCorner$/, board);
  await sleep(300);
  await tapView(page, screen, kKeep);
  await traced(page, /^[\d.]+ log roads: kept in place 1$/, back);
  await page.waitForFunction(() => Module.ftSaving === false, { polling: 50, timeout: 30000 });
}

/// The level select's 11th page shows the kept road's panel, and it plays to the Finish.
async function playKeptRoad(page, screen, title) {
  const select = await toLevelPage(page, screen, title, 11);
  assert.equal((await shown(page, "KeptRoadFrame.png")).length, 1, "the kept road's panel");
  await tapView(page, screen, { x: 512, y: 358 });
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, select);
  await sleep(500);
  await drag(page, way(screen, kToFinish, onBoard));
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
}

async function keptOffline(page) {
  await page.waitForFunction(
    async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration && registration.active && registration.active.state === "activated";
    },
    { timeout: 60000, polling: 100 },
  );
}

const kLandscape = { ...kTouchScreen, deviceScaleFactor: 2 };
const kPortrait = { ...kTouchScreen, width: 768, height: 1024, deviceScaleFactor: 2 };

test("a road drawn with touches in landscape is kept, outlasts a killed browser and plays offline", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page, title } = await openTitle(lasting, "?trace", kLandscape);
    await keptOffline(page);
    const corner = await openCorner(page, kLandscape, title);
    await drawTryAndKeep(page, kLandscape, corner);

    await lasting.relaunch({ kill: true });
    const again = await openTitle(lasting, "?trace", kLandscape);
    await playKeptRoad(again.page, kLandscape, again.title);

    await lasting.stopServer();
    await lasting.relaunch();
    const offline = await openTitle(lasting, "?trace", kLandscape);
    await playKeptRoad(offline.page, kLandscape, offline.title);
  } finally {
    await lasting.close();
  }
});

test("a road drawn with touches on an upright tablet lands under the finger and is kept", async () => {
  const browser = await openBrowser();
  try {
    const { page, title } = await openTitle(browser, "?trace", kPortrait);
    const corner = await openCorner(page, kPortrait, title);
    await drawTryAndKeep(page, kPortrait, corner);
    await page.reload();
    const reloaded = await traced(page, /^[\d.]+ scene Mainscreen$/);
    await titleStands(page);
    await playKeptRoad(page, kPortrait, reloaded);
  } finally {
    await browser.close();
  }
});
