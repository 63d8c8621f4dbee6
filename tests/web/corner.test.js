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
  drag,
  sleep,
  shown,
  openTitle,
  titleStands,
  keptOffline,
} = require("./play.js");
const {
  onCanvas,
  onBoard,
  way,
  tapView,
  toLevelPage,
  openCorner,
  kUndo,
  kTry,
  kKeep,
} = require("./corner.js");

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
  const select = await toLevelPage(page, screen, title, 11, "KeptRoadFrame.png");
  assert.equal((await shown(page, "KeptRoadFrame.png")).length, 1, "the kept road's panel");
  await tapView(page, screen, { x: 512, y: 358 });
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, select);
  await sleep(500);
  await drag(page, way(screen, kToFinish, onBoard));
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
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
