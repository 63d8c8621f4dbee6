// A level's road as a finger would follow it, read from the game's own level tables.
"use strict";
const fs = require("fs");
const path = require("path");
const { repository } = require("./browser.js");

/// The board stands this many units low, so a guide point at board y is at view y 777 - y on a
/// 1024 x 768 view.
const kBoardTop = 777;

/// A level's guide points, slot to board point, from its table in game/LevelGuidePoints.cpp.
function guidePointsOfLevel(level) {
  const file = "LevelGuidePoints.cpp";
  const source = fs.readFileSync(path.join(repository, "game", file), "utf8");
  const table = source.match(
    new RegExp(`kLevel${level}GuidePoints\\[\\] = \\{([\\s\\S]*?)\\n\\};`),
  );
  if (!table) throw new Error(`no level ${level} table in game/${file}`);
  const points = new Map();
  for (const [, slot, x, y] of table[1].matchAll(/\{(\d+), ([\d.]+)f, ([\d.]+)f, \d+\}/g)) {
    points.set(Number(slot), { x: Number(x), y: Number(y) });
  }
  return points;
}

const levelOneGuidePoints = () => guidePointsOfLevel(1);

/// Every level's goal slot, from its definition in game/LevelDef.cpp.
function levelGoals() {
  const source = fs.readFileSync(path.join(repository, "game", "LevelDef.cpp"), "utf8");
  const goals = [...source.matchAll(/\{(\d+),\s*sketchedGuidePoints\(\d+\),\s*(\d+),/g)].map(
    ([, , goal]) => Number(goal),
  );
  if (goals.length !== 10)
    throw new Error(`${goals.length} level definitions in game/LevelDef.cpp`);
  return goals;
}

/// The fewest guide points from slot `start` to slot `goal`, each closer than `reach` to the
/// one before, in view pixels.
function trailInView(points, start, goal, reach) {
  const before = new Map([[start, null]]);
  const queue = [start];
  while (queue.length && !before.has(goal)) {
    const slot = queue.shift();
    const at = points.get(slot);
    for (const [next, point] of points) {
      if (before.has(next) || Math.hypot(point.x - at.x, point.y - at.y) >= reach) continue;
      before.set(next, slot);
      queue.push(next);
    }
  }
  if (!before.has(goal)) throw new Error(`no trail from slot ${start} to ${goal}`);
  const trail = [];
  for (let slot = goal; slot !== null; slot = before.get(slot)) trail.unshift(points.get(slot));
  return trail.map((point) => ({ x: point.x, y: kBoardTop - point.y }));
}

/// Points along `trail` no more than `step` apart, as a finger drawn along it passes them.
function fingerWay(trail, step) {
  const way = [trail[0]];
  for (let i = 1; i < trail.length; ++i) {
    const from = trail[i - 1];
    const to = trail[i];
    const steps = Math.max(1, Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / step));
    for (let k = 1; k <= steps; ++k) {
      way.push({
        x: from.x + ((to.x - from.x) * k) / steps,
        y: from.y + ((to.y - from.y) * k) / steps,
      });
    }
  }
  return way;
}

module.exports = { guidePointsOfLevel, levelOneGuidePoints, levelGoals, trailInView, fingerWay };
