// The grown-ups' corner played on the page as a grown-up does: the view's places of its canvas,
// the board and its buttons on a page of any shape, and the way in through the pencil and the gate.
"use strict";
const { traced, tap, sleep, resting, gateOf, typedOn } = require("./play.js");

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

/// Waits until both arrows of the level select have landed: a slide is over.
async function arrowsRest(page) {
  await resting(page, "Nextbutton.png");
  await resting(page, "Previousbutton.png");
}

/// Play on the title, then Next until page `pageNumber` of the level select, the one showing
/// `middle`, has landed in the middle; the trace index of the level select's scene.
async function toLevelPage(page, screen, title, pageNumber, middle) {
  await tapView(page, screen, { x: 509, y: 498 });
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  let heard = select;
  for (let shownPage = 1; shownPage < pageNumber; ++shownPage) {
    await arrowsRest(page);
    await tapView(page, screen, { x: 1011, y: 384 });
    heard = await traced(page, /^[\d.]+ effect play click\.mp3$/, heard);
  }
  await arrowsRest(page);
  await resting(page, middle);
  return select;
}

/// From the title through the pencil and the gate into the corner (no road kept yet, so the
/// pencil's page is the 11th); its scene's trace index.
async function openCorner(page, screen, title) {
  const select = await toLevelPage(page, screen, title, 11, "CornerPanel.png");
  await tapView(page, screen, { x: 512, y: 358 });
  await page.waitForFunction(() => window.ftDump().children.length > 1, { polling: 50 });
  const gate = await gateOf(page, "CornerPencil.png");
  const digits = String(gate.total);
  await tapView(page, screen, gate.keys[digits[0]]);
  // The second key counts only once the slot shows the first.
  while ((await typedOn(page)) !== digits[0]) await sleep(50);
  await tapView(page, screen, gate.keys[digits[1]]);
  return traced(page, /^[\d.]+ scene GrownUpsCorner$/, select);
}

module.exports = {
  onCanvas,
  onBoard,
  onPage,
  way,
  tapView,
  toLevelPage,
  openCorner,
  kUndo,
  kTry,
  kKeep,
};
