// The grown-ups' corner played on the page as a grown-up does: the view's places of its canvas,
// the board and its buttons on a page of any shape, and the way in through the pencil and the gate.
"use strict";
const assert = require("node:assert/strict");
const { traced, tap, sleep, shown } = require("./play.js");

// The corner's canvas: the board at 0.72, its lower-left corner at (20, 196) of the view.
const onCanvas = ([x, y]) => ({ x: 20 + 0.72 * x, y: 768 - (196 + 0.72 * y) });
// The board's layer stands 9 units below the view.
const onBoard = ([x, y]) => ({ x, y: 777 - y });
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
async function cornerGateOf(page) {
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
  const gate = await cornerGateOf(page);
  for (const digit of String(gate.total)) {
    await tapView(page, screen, gate.keys[digit]);
    await sleep(150);
  }
  return traced(page, /^[\d.]+ scene GrownUpsCorner$/, select);
}


module.exports = {
  onCanvas,
  onBoard,
  onPage,
  way,
  tapView,
  toLevelPage,
  cornerGateOf,
  openCorner,
  kUndo,
  kTry,
  kKeep,
};
